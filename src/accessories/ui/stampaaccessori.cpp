#include "accessories/ui/stampaaccessori.h"

#include "core/aparte.h"
#include "core/controllipdf.h"
#include "core/guasti.h"
#include "core/modulomain.h"
#include "core/testi.h"
#include "platform/files.h"
#include "platform/ui/twips.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>

FrmStampaAccessori::FrmStampaAccessori(QWidget* parent) : FrmStampaAccessoriBase(parent)
{
    setObjectName(QStringLiteral("frmStampaAccessori"));
    // No close button: the run hides the window when it is done.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    LAttendere = new QLabel(QStringLiteral("ATTENDERE"), this);
    LAttendere->setObjectName(QStringLiteral("LAttendere"));
    LAttendere->setAlignment(Qt::AlignCenter);
    QFont grassetto = LAttendere->font();
    grassetto.setBold(true);
    LAttendere->setFont(grassetto);
    LMsg = new QLabel(QStringLiteral("Preparazione dati in corso..."), this);
    LMsg->setObjectName(QStringLiteral("LMsg"));
    LMsg->setAlignment(Qt::AlignCenter);
    PB1 = new QProgressBar(this);
    PB1->setObjectName(QStringLiteral("PB1"));
    PB1->setRange(0, 100);
    PB1->setValue(0);
    PB1->setTextVisible(false);
    ProvaTesto = new QLabel(this);
    ProvaTesto->setObjectName(QStringLiteral("ProvaTesto"));
    ProvaTesto->hide();

    twips::colloca(this, {
                             {"LAttendere", 0, 225, 6525, 255},
                             {"LMsg", 0, 510, 6525, 255},
                             {"PB1", 187, 855, 6150, 330},
                         });
    setFixedSize(twips::px(6525), twips::px(1350));

    run_.impostaAvanzamento(this);
    Form_Load();
}

void FrmStampaAccessori::Form_Load() { setWindowTitle(TestoRisorsa(5)); }

void FrmStampaAccessori::mostraModale()
{
    daEseguire_ = true;
    finestre::eseguiModale(this);
}

void FrmStampaAccessori::showEvent(QShowEvent* e)
{
    FrmStampaAccessoriBase::showEvent(e);
    // The run starts once the window is on screen and painted, so that its texts show
    // meanwhile.
    if (daEseguire_) {
        daEseguire_ = false;
        avviaQuandoEsposta([this] { Form_Activate(); });
    }
}

void FrmStampaAccessori::closeEvent(QCloseEvent* e) { e->ignore(); }

void FrmStampaAccessori::Form_Activate()
{
    repaint();
    // The earlier document, deleted by the command, is kept for this run until it ends:
    // put back if it fails or the program is ended half-way.
    controllipdf::iniziaScrittura(files::below(QStringLiteral("\\STAMPE\\VedozedadaG.pdf")));
    run_.SQL = SQL;
    run_.CatalogueType = CatalogueType;
    const accessori::EsitoStampa esito = run_.GeneraCatalogo();
    aparte::riprendiInput();
    if (esito == accessori::EsitoStampa::Scritto) {
        // Removing the earlier document (tens of megabytes) and starting the reader (a
        // fork of this process) take a tenth of a second: on a thread, while the events
        // run and the user's input still waits.
        const QString documento = run_.FilePDF;
        aparte::esegui([&documento] { controllipdf::scartaPrecedenteEApri(documento); }, [this] { eventi(); });
        aparte::riprendiInput();
        nascondiFineCorsa();
        return;
    }
    // The earlier document, set aside before the run, takes its name back.
    controllipdf::ripristinaDocumento(run_.FilePDF);
    nascondiFineCorsa();
    if (!run_.guastoFile().none()) {
        guasti::segnala(PercorsoDB, run_.guastoFile());
        return;
    }
    if (esito != accessori::EsitoStampa::NessunTipo) {
        QMessageBox box(QMessageBox::Warning, TestoRisorsa(5),
                        QStringLiteral("Le catalogue n'a pas pu être élaboré : %1.").arg(run_.errore()),
                        QMessageBox::Ok, parentWidget());
        box.setObjectName(QStringLiteral("ErroreStampaAccessori"));
        finestre::eseguiModale(&box);
    }
}

void FrmStampaAccessori::messaggio(const QString& testo)
{
    LMsg->setText(testo);
    LMsg->repaint();
}

void FrmStampaAccessori::massimo(int valore)
{
    PB1->setMaximum(valore < 1 ? 1 : valore);
    PB1->setValue(0);
}

// The run's events: what the user does meanwhile waits for its end.
void FrmStampaAccessori::eventi() { aparte::eventiSenzaInput(); }

void FrmStampaAccessori::passo()
{
    if (PB1->value() < PB1->maximum()) {
        PB1->setValue(PB1->value() + 1);
        PB1->repaint();
    }
}
