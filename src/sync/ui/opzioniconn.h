#pragma once
// `OpzioniConn`: the proxy through which the program reaches the data service and the
// update page. "APPLIQUER" stores host and port in the settings row as typed and puts
// them at once on the transfer controls of the login and of the synchronisation.
//
// Controls (objectName = member name): Label1, Label2 (captions), NomeProxy (host;
// empty = direct connection), PortaProxy (port, free text; empty = none), PApplica
// (store and apply; enabled only after an edit), PChiudi (close).

#include "core/ui/finestre.h"

class QLabel;
class QLineEdit;
class QPushButton;

class OpzioniConn : public FinestraModale {
    Q_OBJECT
public:
    explicit OpzioniConn(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* NomeProxy = nullptr;
    QLineEdit* PortaProxy = nullptr;
    QPushButton* PApplica = nullptr;
    QPushButton* PChiudi = nullptr;

    // Every opening shows the stored settings first.
    void mostraModale() override;

    void Form_Activate();
    void PApplica_Click();
    void PChiudi_Click();
};
