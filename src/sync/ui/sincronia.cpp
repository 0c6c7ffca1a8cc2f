#include "sync/ui/sincronia.h"

#include "core/testi.h"
#include "core/ui/principale.h"
#include "platform/ui/twips.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

Sincronia::Sincronia(QWidget* parent) : FinestraModale(parent)
{
    setObjectName(QStringLiteral("Sincronia"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_run = new sinc::Sincronizzazione(this, this);

    PAggiornamento = new QPushButton(this);
    PAggiornamento->setObjectName(QStringLiteral("PAggiornamento"));
    PChiudi = new QPushButton(this);
    PChiudi->setObjectName(QStringLiteral("PChiudi"));
    BoxMessaggi = new QLabel(this);
    BoxMessaggi->setObjectName(QStringLiteral("BoxMessaggi"));
    BoxMessaggi->setAlignment(Qt::AlignCenter);
    BoxMessaggi->setFrameShape(QFrame::Panel);
    BoxMessaggi->setFrameShadow(QFrame::Sunken);
    PBAgg = new QProgressBar(this);
    PBAgg->setObjectName(QStringLiteral("PBAgg"));
    PBAgg->setTextVisible(false);
    PBAgg->setRange(0, 100);

    twips::colloca(this, {
                             {"BoxMessaggi", 120, 120, 5850, 375},
                             {"PBAgg", 120, 600, 5850, 300},
                             {"PAggiornamento", 120, 1080, 2775, 420},
                             {"PChiudi", 3195, 1080, 2775, 420},
                         });
    setFixedSize(twips::px(6090), twips::px(1650));

    connect(PAggiornamento, &QPushButton::clicked, this, &Sincronia::PAggiornamento_Click);
    connect(PChiudi, &QPushButton::clicked, this, &Sincronia::PChiudi_Click);

    // Load: captions, then the stored proxy on both transfer controls.
    setWindowTitle(TestoRisorsa(77));
    PAggiornamento->setText(TestoRisorsa(77));
    PChiudi->setText(TestoRisorsa(14));
    m_run->ApplicaProxy();
}

void Sincronia::PAggiornamento_Click() { m_run->Avvia(); }

void Sincronia::PChiudi_Click() { m_run->Chiudi(); }

void Sincronia::showEvent(QShowEvent* e)
{
    FinestraModale::showEvent(e);
    if (!e->spontaneous()) {
        m_run->Activate();
        // Every showing starts at the start button, as the first did: a window shown
        // again would otherwise keep the focus on the button that hid it (FERMER), and
        // Enter would close it instead of starting the run.
        PAggiornamento->setFocus(Qt::OtherFocusReason);
    }
}

void Sincronia::hideEvent(QHideEvent* e)
{
    FinestraModale::hideEvent(e);
    if (!e->spontaneous())
        m_run->Deactivate();
}

void Sincronia::closeEvent(QCloseEvent* e)
{
    // The title bar's close is the close button: the run is reset, the window hidden
    // (never destroyed; its state stays for the next showing).
    e->ignore();
    PChiudi_Click();
}

void Sincronia::messaggioStato(const QString& testo) { BoxMessaggi->setText(testo); }

void Sincronia::progresso(int valore)
{
    if (valore > PBAgg->maximum())
        PBAgg->setMaximum(valore);
    PBAgg->setValue(valore);
}

void Sincronia::progressoMassimo(int massimo) { PBAgg->setMaximum(massimo > 0 ? massimo : 1); }

void Sincronia::abilitaAvvio(bool abilitato) { PAggiornamento->setEnabled(abilitato); }

void Sincronia::ricaricaPrincipale()
{
    if (Principale* p = Principale::istanza())
        p->MDIForm_Load();
}

void Sincronia::RigeneraCatalogo()
{
    FrmComparativi2Base* c = finestre::comparativi2();
    if (!c)
        return;
    // A generation rewrites RISRICERCA: the search windows must not show a stale result.
    if (Principale* p = Principale::istanza())
        p->NascondiRicerche();
    c->Carb = 0;
    c->QuerySQL = consegne::catalogoQuerySQL();
    c->QuerySQL2 = consegne::catalogoQuerySQL2();
    c->QuerySQL_Trans = consegne::catalogoQuerySQL_Trans();
    c->NomePDF = QStringLiteral("CatalogoZT.PDF");
    hide();
    c->Activate();
}
