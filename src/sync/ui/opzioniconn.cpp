#include "sync/ui/opzioniconn.h"

#include "core/modulomain.h"
#include "core/seams.h"
#include "core/testi.h"
#include "core/ui/twips.h"
#include "platform/engine.h"
#include "sync/impostazioni.h"
#include "sync/ui/psw.h"
#include "sync/ui/sincronia.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString valoreOpzione(const char* campo)
{
    if (!rsOpzioni || !rsOpzioni->isOpen() || rsOpzioni->eof() || rsOpzioni->bof()
        || rsOpzioni->fieldIndex(QString::fromLatin1(campo)) < 0)
        return QString();
    const QVariant v = rsOpzioni->value(QString::fromLatin1(campo));
    return v.isNull() ? QString() : v.toString();
}

} // namespace

OpzioniConn::OpzioniConn(QWidget* parent) : FinestraModale(parent)
{
    setObjectName(QString::fromLatin1(finestre::OpzioniConn));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    NomeProxy = new QLineEdit(this);
    NomeProxy->setObjectName(QStringLiteral("NomeProxy"));
    PortaProxy = new QLineEdit(this);
    PortaProxy->setObjectName(QStringLiteral("PortaProxy"));
    PApplica = new QPushButton(this);
    PApplica->setObjectName(QStringLiteral("PApplica"));
    PApplica->setAutoDefault(false);
    PChiudi = new QPushButton(this);
    PChiudi->setObjectName(QStringLiteral("PChiudi"));
    PChiudi->setAutoDefault(false);
    Label1->setBuddy(NomeProxy);
    Label2->setBuddy(PortaProxy);

    twips::colloca(this, {
                             {"Label1", 120, 150, 2055, 285},
                             {"NomeProxy", 2295, 120, 2535, 315},
                             {"Label2", 120, 630, 2055, 285},
                             {"PortaProxy", 2295, 600, 1095, 315},
                             {"PApplica", 120, 1140, 2295, 420},
                             {"PChiudi", 2535, 1140, 2295, 420},
                         });
    setFixedSize(twips::px(4950), twips::px(1695));
    setTabOrder(NomeProxy, PortaProxy);
    setTabOrder(PortaProxy, PApplica);
    setTabOrder(PApplica, PChiudi);

    // Every change of a box, by the user or by code, enables PApplica.
    connect(NomeProxy, &QLineEdit::textChanged, PApplica, [this] { PApplica->setEnabled(true); });
    connect(PortaProxy, &QLineEdit::textChanged, PApplica, [this] { PApplica->setEnabled(true); });
    connect(PApplica, &QPushButton::clicked, this, &OpzioniConn::PApplica_Click);
    connect(PChiudi, &QPushButton::clicked, this, &OpzioniConn::PChiudi_Click);

    // Load: captions.
    setWindowTitle(TestoRisorsa(36));
    Label1->setText(TestoRisorsa(37));
    Label2->setText(TestoRisorsa(38));
    PApplica->setText(TestoRisorsa(39));
    PChiudi->setText(TestoRisorsa(14));
}

void OpzioniConn::mostraModale()
{
    Form_Activate();
    NomeProxy->setFocus();
    finestre::eseguiModale(this);
}

void OpzioniConn::Form_Activate()
{
    NomeProxy->setText(valoreOpzione("NOMEPROXY"));
    PortaProxy->setText(valoreOpzione("PORTAPROXY"));
    // Filling the boxes enabled it.
    PApplica->setEnabled(false);
}

void OpzioniConn::PApplica_Click()
{
    const QString nome = NomeProxy->text();
    const QString porta = PortaProxy->text();
    // Stored as typed; a port without a host is dropped.
    sinc::salvaProxy(nome, porta);
    // Host and port go to the transfer controls at once, as the next start would set
    // them (whether or not the row could be saved).
    const QString proxy = sinc::testoProxy(nome, nome.isEmpty() ? QString() : porta);
    if (auto* psw = qobject_cast<PSW*>(finestre::modale(QString::fromLatin1(finestre::PSW))))
        sinc::applicaProxy(psw->accesso()->InetHTTP, proxy);
    if (auto* s = qobject_cast<Sincronia*>(finestre::modale(QString::fromLatin1(finestre::Sincronia)))) {
        sinc::applicaProxy(s->sincronizzazione()->InetHTTP, proxy);
        sinc::applicaProxy(s->sincronizzazione()->InetFtp, proxy);
    }
    PApplica->setEnabled(false);
    seams::messaggi().messaggio(40);
}

void OpzioniConn::PChiudi_Click() { hide(); }
