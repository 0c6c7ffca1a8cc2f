/*
 * Lets the user edit the stored proxy and puts a change into effect without a restart. Each
 * programmatic showing reloads both fields from the settings, so edits that were never applied are
 * dropped. Applying runs in a fixed order: check the lengths, store, read the stored value back,
 * then pass it to the login and synchronisation windows. A failure in the first two steps returns
 * early, leaving the transfer controls as they were.
 */
#include "sync/ui/opzioniconn.h"

#include "core/guasti.h"
#include "core/modulomain.h"
#include "core/seams.h"
#include "core/testi.h"
#include "platform/ui/twips.h"
#include "sync/impostazioni.h"
#include "sync/protocollo.h"
#include "sync/ui/psw.h"
#include "sync/ui/sincronia.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {
// Ours: a value longer than its settings field.
constexpr int TestoValoreTroppoLungo = 1010;
} // namespace

OpzioniConn::OpzioniConn(QWidget* parent) : FinestraModale(parent)
{
    setObjectName(QStringLiteral("OpzioniConn"));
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
    PChiudi = new QPushButton(this);
    PChiudi->setObjectName(QStringLiteral("PChiudi"));

    twips::colloca(this, {
                             {"Label1", 120, 180, 2055, 285},
                             {"NomeProxy", 2280, 150, 2415, 315},
                             {"Label2", 120, 630, 2055, 285},
                             {"PortaProxy", 2280, 600, 1095, 315},
                             {"PApplica", 120, 1140, 2220, 405},
                             {"PChiudi", 2475, 1140, 2220, 405},
                         });
    setFixedSize(twips::px(4815), twips::px(1680));

    // textChanged also fires for setText, so filling the fields from code enables the button just
    // as typing does.
    connect(NomeProxy, &QLineEdit::textChanged, this, [this] { PApplica->setEnabled(true); });
    connect(PortaProxy, &QLineEdit::textChanged, this, [this] { PApplica->setEnabled(true); });
    connect(PApplica, &QPushButton::clicked, this, &OpzioniConn::PApplica_Click);
    connect(PChiudi, &QPushButton::clicked, this, &OpzioniConn::PChiudi_Click);

    // Load: captions.
    setWindowTitle(TestoRisorsa(36));
    Label1->setText(TestoRisorsa(37));
    Label2->setText(TestoRisorsa(38));
    PApplica->setText(TestoRisorsa(39));
    PChiudi->setText(TestoRisorsa(14));
}

void OpzioniConn::showEvent(QShowEvent* e)
{
    FinestraModale::showEvent(e);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; reloading then would overwrite what is being typed.
    if (!e->spontaneous())
        Activate();
}

void OpzioniConn::Activate()
{
    const auto [nome, porta] = sinc::proxyImpostazioni();
    NomeProxy->setText(nome);
    PortaProxy->setText(porta);
    // Must follow both setText calls: their textChanged signals may just have enabled the button.
    PApplica->setEnabled(false);
}

void OpzioniConn::PApplica_Click()
{
    const QString nome = NomeProxy->text().trimmed();
    // An empty host stores an empty port too: a blank host with port 8080 is saved as two empty
    // values.
    const QString porta = nome.isEmpty() ? QString() : PortaProxy->text();
    // A value longer than its field is refused, and said, before anything is stored or
    // applied: the settings row would not take it.
    const struct {
        // Refers to the locals above, which outlive the array.
        const QString& testo;
        const char* campo;
        // Same text numbers as the captions of Label1 and Label2, so the warning names the field
        // as the dialog shows it.
        int etichetta;
    } valori[] = {{nome, "NOMEPROXY", 37}, {porta, "PORTAPROXY", 38}};
    for (const auto& v : valori) {
        const int massimo = sinc::misuraCampo(v.campo);
        // Counts code points, not UTF-16 units: a character outside the basic plane counts as 1,
        // though QString::size() gives 2. A massimo of 0 or less skips the check.
        if (massimo > 0 && v.testo.toUcs4().size() > massimo) {
            seams::messaggi().avviso(TestoValoreTroppoLungo,
                                     {QStringLiteral("|1"), TestoRisorsa(v.etichetta), QStringLiteral("|2"), massimo},
                                     seams::Icona::Attenzione);
            return;
        }
    }
    // Nor is a change said to apply after a restart when it was not stored.
    if (const db::Esito<void> memorizzato = sinc::memorizzaProxy(nome, porta); !memorizzato.ok()) {
        // Returning here leaves PApplica enabled, so the same values can be tried again.
        guasti::segnala(PercorsoDB, memorizzato.fault());
        return;
    }
    // Applied at once, host and port, to every transfer control of the program.
    const QString proxy = sinc::proxyMemorizzato();
    // The comma joins the two assignments into one statement, keeping both under the if. The cast
    // gives null for a null pointer or another window type.
    if (auto* p = qobject_cast<PSW*>(finestre::modale(QString::fromLatin1(finestre::PSW))))
        p->InetHTTP->Proxy = proxy,
        p->InetHTTP->AccessType = proxy.isEmpty() ? transfer::icDirect : transfer::icNamedProxy;
    if (auto* s = qobject_cast<Sincronia*>(finestre::modale(QString::fromLatin1(finestre::Sincronia))))
        s->sincronizzazione()->ApplicaProxy();
    PApplica->setEnabled(false);
    seams::messaggi().messaggio(40);
}
