#pragma once
// `PSW`: the data-service login. The user name and password typed are sent to the
// service's login page; when it accepts them (a reply beginning with "1") the user name
// and a protected form of the password are stored in the settings row, the dialog
// hides and the synchronisation window opens.
//
// A login the settings row cannot hold (a user name longer than its field) is said and
// not kept; the synchronisation window still opens this time.
//
// Controls (objectName = member name): Label1, Label2, Label3, UID, PWD (shown as "*"),
// PConferma, PChiudi; the transfer control InetHTTP.
//
// The stored password is never the password nor a reversible form of it: the program
// only tests that it is set (see sinc::protezionePassword in sync/impostazioni.h). Closing the dialog cancels a
// login still outstanding, so a late acceptance stores and opens nothing.

#include "core/ui/finestre.h"
#include "platform/transfer.h"

class QLabel;
class QLineEdit;
class QPushButton;

class PSW : public FinestraModale {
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
    transfer::Trasferimento* InetHTTP = nullptr;

    bool InVerifica = false; // a login request is outstanding
    // The login request's time-out, in seconds.
    int TempoLimite = 180;

    void PConferma_Click();
    void PChiudi_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override { PChiudi_Click(); }

private:
    void statoHttp(int stato);
    // Stores an accepted login in the settings row, or says why it cannot.
    void conservaLogin();
};
