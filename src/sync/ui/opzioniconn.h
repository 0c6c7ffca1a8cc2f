#pragma once
// `OpzioniConn`: the proxy through which the program reaches the data service and the
// update page. The host and port typed are stored in the settings row (NOMEPROXY,
// PORTAPROXY) and applied at once to every transfer control of the program: host and
// port together ("host:port", or the host alone when no port is typed); an empty host
// means a direct connection and drops the port.
//
// Controls (objectName = member name): Label1, Label2, NomeProxy, PortaProxy, PApplica
// (enabled only after an edit), PChiudi.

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

    void Activate();
    void PApplica_Click();
    void PChiudi_Click() { hide(); }

protected:
    void showEvent(QShowEvent* e) override;
};
