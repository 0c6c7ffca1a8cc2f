#pragma once
// `PSW`: the data-service login. Its confirm button sends the user name and password
// to the login page (sinc::Accesso); an accepted login is stored and the dialog gives
// way to the synchronisation window.
//
// Controls (objectName = member name): Label1, Label2, Label3 (captions), UID (user
// name), PWD (password, every character shown as "*"), PConferma (confirm), PChiudi
// (close). The transfer control InetHTTP belongs to the login (`accesso()`).
//
// The boxes keep their text between showings. Closing the dialog (its button, the
// title bar, Escape) drops a login request still outstanding.

#include "core/ui/finestre.h"
#include "sync/accesso.h"

class QLabel;
class QLineEdit;
class QPushButton;

class PSW : public FinestraModale, private sinc::VistaAccesso {
    Q_OBJECT
public:
    explicit PSW(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* UID = nullptr;
    QLineEdit* PWD = nullptr;
    QPushButton* PConferma = nullptr;
    QPushButton* PChiudi = nullptr;

    sinc::Accesso* accesso() const { return m_accesso; }

    void PConferma_Click();
    void PChiudi_Click();

    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void accettato() override;

    sinc::Accesso* m_accesso = nullptr;
};
