#include "personal_list/ui/generabindellini.h"

#include "core/aparte.h"
#include "core/controllipdf.h"
#include "core/guasti.h"
#include "core/modulomain.h"
#include "core/seams.h"
#include "core/testi.h"
#include "personal_list/margini.h"
#include "personal_list/ui/comparativi.h"
#include "personal_list/ui/etichette.h"
#include "personal_list/ui/listapers.h"
#include "personal_list/ui/margini.h"
#include "platform/ui/twips.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

GeneraBindellini::GeneraBindellini(QWidget* parent) : FinestraModale(parent)
{
    setObjectName(QStringLiteral("GeneraBindellini"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    LAttendere = new QLabel(this);
    LAttendere->setObjectName(QStringLiteral("LAttendere"));
    LAttendere->setAlignment(Qt::AlignCenter);
    QFont grassetto = LAttendere->font();
    grassetto.setBold(true);
    LAttendere->setFont(grassetto);
    PB1 = new QProgressBar(this);
    PB1->setObjectName(QStringLiteral("PB1"));
    PB1->setTextVisible(false);
    ProvaTesto = new QLabel(this);
    ProvaTesto->setObjectName(QStringLiteral("ProvaTesto"));
    ProvaTesto->hide();
    ImgF = new QLabel(this);
    ImgF->setObjectName(QStringLiteral("ImgF"));
    ImgF->hide();
    ImgP = new QLabel(this);
    ImgP->setObjectName(QStringLiteral("ImgP"));
    ImgP->hide();
    PCrea = new QPushButton(this);
    PCrea->setObjectName(QStringLiteral("PCrea"));
    PCrea->hide();
    connect(PCrea, &QPushButton::clicked, this, &GeneraBindellini::PCrea_Click);

    twips::colloca(this, {
                             {"LAttendere", 0, 300, 5175, 255},
                             {"PB1", 187, 720, 4800, 330},
                         });
    setFixedSize(twips::px(5175), twips::px(1350));

    run_.impostaAvanzamento(this);
    Form_Load();
}

void GeneraBindellini::Form_Load()
{
    setWindowTitle(TestoRisorsa(12));
    LAttendere->setText(TestoRisorsa(11));
    PB1->setMinimum(0);
}

void GeneraBindellini::mostraModale()
{
    daEseguire_ = true;
    finestre::eseguiModale(this);
}

void GeneraBindellini::showEvent(QShowEvent* e)
{
    FinestraModale::showEvent(e);
    // The run starts once the window is on screen and painted, so that the please-wait
    // text shows.
    if (daEseguire_) {
        daEseguire_ = false;
        avviaQuandoEsposta([this] { Form_Activate(); });
    }
}

void GeneraBindellini::hideEvent(QHideEvent* e)
{
    PB1->setValue(0);
    FinestraModale::hideEvent(e);
}

void GeneraBindellini::Form_Activate()
{
    // The run opens its own connection, on the thread that reads the label rows.
    PB1->setValue(0);
    repaint();

    if (auto* margini = qobject_cast<Margini*>(finestre::modale(QString::fromLatin1(etichette::Margini))))
        run_.ImpostaMargini(margini->MargineSx->text(), margini->MargineSup->text());

    PCrea_Click();
}

void GeneraBindellini::PCrea_Click()
{
    run_.NCmp = NCmp;
    QStringList ditte;
    if (auto* scelta = qobject_cast<Comparativi*>(finestre::modale(QString::fromLatin1(listapers::Comparativi))))
        ditte = scelta->ditteScelte();

    // The earlier sheet, deleted by the margins dialog, is kept for this run until it
    // ends: put back if it fails or the program is ended half-way.
    const QString documento = listapers::percorsoBindellini();
    controllipdf::iniziaScrittura(documento);
    // The window's events run meanwhile; what the user does waits for the run's end.
    inCorsa_ = true;
    const listapers::EsitoBindellini esito = run_.Genera(ditte);
    inCorsa_ = false;
    aparte::riprendiInput();
    if (esito == listapers::EsitoBindellini::MotoreFermo) {
        // No sheet, no message: the window stays until the user closes it.
        controllipdf::ripristinaDocumento(documento);
        return;
    }
    nascondiFineCorsa();
    // Only a finished sheet is opened. Otherwise the earlier one, moved aside before
    // this run, is put back, and the user is told what failed.
    switch (esito) {
    case listapers::EsitoBindellini::Scritto:
        // Removing the earlier sheet (tens of megabytes) and starting the reader (a fork
        // of this process) take a tenth of a second: on a thread, while the events run
        // and the user's input still waits.
        aparte::esegui([&documento] { controllipdf::scartaPrecedenteEApri(documento); }, [this] { eventi(); });
        aparte::riprendiInput();
        break;
    case listapers::EsitoBindellini::DatiIlleggibili:
        controllipdf::ripristinaDocumento(documento);
        guasti::segnala(PercorsoDB, run_.ErroreDati);
        break;
    default:
        controllipdf::ripristinaDocumento(documento);
        seams::messaggi().avviso(1008, {QStringLiteral("|1"), QDir::toNativeSeparators(documento)},
                                 seams::Icona::Errore);
        break;
    }
}

void GeneraBindellini::impostaMassimo(int massimo)
{
    PB1->setMaximum(massimo < 0 ? 0 : massimo);
    PB1->setValue(0);
}

void GeneraBindellini::passo()
{
    // Painted at the run's next events.
    if (PB1->value() < PB1->maximum())
        PB1->setValue(PB1->value() + 1);
}

void GeneraBindellini::eventi() { aparte::eventiSenzaInput(); }

void GeneraBindellini::reject()
{
    if (!inCorsa_)
        FinestraModale::reject();
}

void GeneraBindellini::closeEvent(QCloseEvent* e)
{
    // Hidden only by the run's end; afterwards (a kit that did not start) the user
    // closes it.
    if (inCorsa_)
        e->ignore();
    else
        FinestraModale::closeEvent(e);
}
