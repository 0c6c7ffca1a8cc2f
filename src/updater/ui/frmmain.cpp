/*
 * Runs an update from one window in three phases: ask the server for the manifest, download the
 * files it lists, install them. FaseAggiornamento and winsock_.IndiceFile together hold the
 * position, and EseguiFase picks the step from them. Each finished transfer reaches completato,
 * which moves the position on and calls EseguiFase again; failures reach fallito. The paths that
 * end the program go through termina, whose finito_ flag stops signals still in the queue from
 * starting more work.
 */
#include "updater/ui/frmmain.h"

#include "core/seams.h"
#include "platform/files.h"
#include "platform/files_gruppo.h"
#include "platform/ui/modale.h"
#include "platform/ui/twips.h"
#include "updater/avanzamento.h"
#include "updater/avvio.h"
#include "updater/avvisi.h"
#include "updater/installazione.h"
#include "updater/testi.h"
#include "updater/ui/frmmessage.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace updater {

FrmMain::FrmMain(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmMain"));
    LMsg = new QLabel(this);
    LMsg->setObjectName(QStringLiteral("LMsg"));
    LMsg->setAlignment(Qt::AlignCenter);
    PicStatus = new QLabel(this);
    PicStatus->setObjectName(QStringLiteral("PicStatus"));
    PBar = new QLabel(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    PUpdate = new QPushButton(this);
    PUpdate->setObjectName(QStringLiteral("PUpdate"));
    PAnnulla = new QPushButton(this);
    PAnnulla->setObjectName(QStringLiteral("PAnnulla"));
    PChiudi = new QPushButton(this);
    PChiudi->setObjectName(QStringLiteral("PChiudi"));
    setFixedSize(twips::px(4650), twips::px(1305));
    // The children are named here by their object names, so these must be set first and match.
    twips::colloca(this, {{"LMsg", 450, 75, 3750, 180},
                          {"PicStatus", 60, 390, 4530, 315},
                          {"PBar", 45, 15, 405, 195},
                          {"PUpdate", 60, 885, 1440, 300},
                          {"PAnnulla", 1605, 885, 1440, 300},
                          {"PChiudi", 3150, 885, 1440, 300}});
    PAnnulla->setEnabled(false);
    // Has to follow the layout, as the blank picture takes the size PicStatus has at this moment.
    pulisciStato();

    connect(PUpdate, &QPushButton::clicked, this, &FrmMain::PUpdate_Click);
    connect(PAnnulla, &QPushButton::clicked, this, &FrmMain::PAnnulla_Click);
    connect(PChiudi, &QPushButton::clicked, this, &FrmMain::PChiudi_Click);
    // Entry 2 is filled by the phase that opened the connection; entry 1 is already on show while
    // connecting.
    connect(&winsock_, &ClienteHttp::connesso, this, [this] { LMsg->setText(TestiStato.value(2)); });
    connect(&winsock_, &ClienteHttp::occupatoCambiato, this, &FrmMain::aggiornaPulsanti);
    connect(&winsock_, &ClienteHttp::avanzamento, this, &FrmMain::avanzamento);
    // The next step runs from the event loop, not inside the connection's callback.
    connect(&winsock_, &ClienteHttp::completato, this, &FrmMain::completato, Qt::QueuedConnection);
    connect(&winsock_, &ClienteHttp::fallito, this, &FrmMain::fallito, Qt::QueuedConnection);
}

FrmMain::~FrmMain() = default;

FrmMessage* FrmMain::frmMessage()
{
    // Created on first use and then kept; as a child of this window it is deleted with it.
    if (!frmMessage_)
        frmMessage_ = new FrmMessage(this);
    return frmMessage_;
}

void FrmMain::Form_Load()
{
    QString versione = QCoreApplication::applicationVersion();
    if (versione.isEmpty())
        versione = QStringLiteral("1.0.0");
    setWindowTitle(QStringLiteral("VOSTREL - Software Update Ver. ") + versione);
    PUpdate->setText(TestoUpdate(11));
    PAnnulla->setText(TestoUpdate(12));
    PChiudi->setText(TestoUpdate(13));
    LMsg->clear();
    // An automatic run starts within Form_Load, with no click, so its button is hidden.
    if (Automatico) {
        PUpdate->hide();
        PUpdate_Click();
    }
}

void FrmMain::PUpdate_Click()
{
    // Another updater at work on the folder owns Temp/ (the program's start took the
    // folder already; a run started otherwise takes it here).
    if (!PrendiCartella()) {
        avvisi().messaggio(TestoUpdate(25), IconaAvviso::Stop, TestoUpdate(1));
        return;
    }
    // The Temp folder holds the copies an unfinished install needs for its undo.
    if (GiornaleInSospeso()) {
        avvisi().messaggio(TestoUpdate(24), IconaAvviso::Stop, TestoUpdate(1));
        return;
    }
    SvuotaTemp();
    files::makePath(PercorsoTemp);
    // Phase 1 with index 0 is the one pair that makes EseguiFase send the question.
    FaseAggiornamento = 1;
    winsock_.IndiceFile = 0;
    EseguiFase();
}

void FrmMain::EseguiFase()
{
    // One transfer at a time: a call during a transfer does nothing, and completato calls again
    // when it ends.
    if (winsock_.Occupato() || finito_)
        return;
    switch (FaseAggiornamento) {
    case 1:
        if (winsock_.IndiceFile == 0)
            fase1();
        break;
    case 2:
        // Index 0 marks the start of the phase, when the manifest is still to be read; from 1 on
        // it is the number of the file to fetch.
        if (winsock_.IndiceFile == 0)
            fase2Manifesto();
        else
            fase2File();
        break;
    case 3:
        fase3();
        break;
    // Phase 0, set by PAnnulla_Click, ends here and starts nothing.
    default:
        break;
    }
}

void FrmMain::connetti()
{
    // The connection settings are read afresh for each transfer. The caller must have filled
    // winsock_.richiesta before this, since Connetti comes last.
    Destinazione d;
    d.indirizzo = IndirizzoConnessione;
    d.porta = PortaConnessione;
    d.nomeHost = NomeHost;
    d.tramiteProxy = TramiteProxy;
    d.portaServer = PortaServer;
    winsock_.setDestinazione(d);
    winsock_.setCartella(PercorsoTemp);
    winsock_.Connetti();
}

void FrmMain::fase1()
{
    winsock_.IndiceFile = 1;
    ElencoFile.Clear();
    // Stands for the page's reply: its one transfer ends phase 1.
    ElencoFile.Add(QStringLiteral("Update.asp"), QStringLiteral("ASP"), 0, dataZero(), QString(),
                   QStringLiteral("<AppPath>\\Temp\\"));
    // This one object serves each transfer in turn, so what a phase does not set keeps its earlier
    // value. The later phases rely on that.
    Richiesta& r = winsock_.richiesta;
    r.Metodo = QStringLiteral("POST");
    r.NomeServer = NomeHost;
    r.Pagina = PaginaAggiornamento;
    // fase2Manifesto reads the reply back through FileManifesto, so both must name the same file.
    r.NomeFile = QStringLiteral("Update.txt");
    r.Dati = DatiModulo(NomeApplicazione, ReliseApplicazione);
    r.Intervallo.clear();
    r.SenzaRipresa = true;
    r.Tentativi = 100;
    r.MostraAvanzamento = false;
    TestiStato[1] = TestoUpdate(16);
    TestiStato[2] = TestoUpdate(15);
    LMsg->setText(TestiStato[1]);
    connetti();
}

void FrmMain::fase2Manifesto()
{
    // Replaces the single entry fase1 had put in the list. An empty list stands for "no update",
    // and also for a reply that is missing or is not a manifest.
    LeggiFileUpdate(PercorsoTemp + FileManifesto, ElencoFile, Manifesto);
    if (ElencoFile.Count() == 0) {
        avvisi().messaggio(TestoUpdate(18), IconaAvviso::Esclamazione, TestoUpdate(1));
        if (InRigaComando(QStringLiteral("/C")))
            seams::avviatore().avviaProgramma(ProgrammaPrincipale(), {}, files::programFolder());
        termina();
        return;
    }
    hide();
    pulisciStato();
    FrmMessage* m = frmMessage();
    m->X = false;
    m->Form_Activate();
    finestre::eseguiModale(m);
    // The modal box ran its own event loop, so termina may have been called in the meantime;
    // finito_ then keeps the download from starting.
    if (!m->X || finito_)
        return;
    winsock_.IndiceFile = 1;
    // A size that cannot be read leaves the earlier total in place and does not stop the download.
    if (const auto n = numeroIntero(Manifesto.DimensioneAggiornamento))
        winsock_.DimensioneTotale = *n;
    // The list is not empty here, so there is a first entry.
    FileClass* primo = ElencoFile.Item(1);
    // NomeServer and Dati are not set: they keep the values of fase1, which is how a download
    // repeats the form data.
    Richiesta& r = winsock_.richiesta;
    r.Metodo = QStringLiteral("GET");
    r.Pagina = primo->Source;
    r.NomeFile = primo->FileName;
    r.Intervallo.clear();
    r.SenzaRipresa = false;
    r.Tentativi = 100;
    r.MostraAvanzamento = true;
    TestiStato[1] = TestoUpdate(16);
    TestiStato[2] = TestoUpdate(17);
    LMsg->setText(TestiStato[1]);
    connetti();
}

void FrmMain::fase2File()
{
    FileClass* f = ElencoFile.Item(winsock_.IndiceFile);
    if (!f)
        return;
    // Only what differs from file to file is set; method, attempts and progress display stay as
    // fase2Manifesto left them.
    Richiesta& r = winsock_.richiesta;
    r.Pagina = f->Source;
    r.NomeFile = f->FileName;
    r.Intervallo.clear();
    LMsg->setText(TestiStato.value(1));
    connetti();
}

void FrmMain::fase3()
{
    using Tipo = EsitoInstallazione::Tipo;
    // Never under a running catalogue: cancelled, nothing is installed and the
    // downloads wait in Temp for the next run.
    if (!PrendiCartellaPerInstallare()) {
        termina();
        return;
    }
    // Has to stay between taking and leaving the folder, as no catalogue may run on it during the
    // install.
    const EsitoInstallazione esito = InstallaAggiornamento(kEspansioneMassima);
    // The main program may start on the folder again.
    LasciaCartellaPerInstallare();
    // Cancelled while a catalogue of another folder held a file of the update: as above.
    if (esito.tipo == Tipo::InUso) {
        termina();
        return;
    }
    const bool riuscito = esito.tipo == Tipo::Installato;
    avvisi().messaggio(TestoEsito(esito), riuscito ? IconaAvviso::Esclamazione : IconaAvviso::Stop, TestoUpdate(1));
    if (esito.tipo == Tipo::NonRipristinato || esito.tipo == Tipo::CopiaPerduta) {
        // The folder is neither release: no program is started on it (the journal and
        // Temp stay for the next start to finish the undo, or the update is to be run
        // again).
        termina();
        return;
    }
    // Reached after a successful install and after the failures not caught above. In both cases
    // the downloads are no longer needed and the program starts again.
    SvuotaTemp();
    seams::avviatore().avviaProgramma(ProgrammaPrincipale(), {}, files::programFolder());
    termina();
}

QString FrmMain::testoFallimento(bool spazio)
{
    // Nothing was installed yet: nothing was restored either.
    return spazio ? TestoUpdate(30) + QLatin1Char('\n') + TestoUpdate(21) : TestoUpdate(30);
}

void FrmMain::completato()
{
    if (finito_)
        return;
    // The question has one entry: 1 + 1 = 2 exceeds 1, so phase 2 begins at index 0. With three
    // files, indexes 2 and 3 stay in phase 2 and 4 moves on to phase 3.
    winsock_.IndiceFile += 1;
    if (winsock_.IndiceFile > ElencoFile.Count()) {
        winsock_.IndiceFile = 0;
        FaseAggiornamento += 1;
    }
    EseguiFase();
}

// The codes 10 and 20 have their own handling and other values lead to the retry question. The
// code is not always the text shown: 20 shows text 30, as nothing had been installed or restored.
void FrmMain::fallito(int testo)
{
    if (finito_)
        return;
    if (testo == 10) {
        avvisi().messaggio(TestoUpdate(10), IconaAvviso::Stop, QStringLiteral("UPDATE"));
        return;
    }
    if (testo == 20) {
        // A download that could not be written: nothing was installed yet; the old
        // release stays and starts again, as after any failed update.
        avvisi().messaggio(testoFallimento(winsock_.spazioEsaurito()), IconaAvviso::Stop, TestoUpdate(1));
        SvuotaTemp();
        seams::avviatore().avviaProgramma(ProgrammaPrincipale(), {}, files::programFolder());
        termina();
        return;
    }
    PUpdate->setEnabled(true);
    PAnnulla->setEnabled(false);
    // A retry leaves phase and index alone, so the same file stays current; a refusal ends the
    // updater.
    if (avvisi().riprova(TestoUpdate(19), QStringLiteral("Update")))
        winsock_.preparaRipresa();
    else
        termina();
}

void FrmMain::aggiornaPulsanti(bool occupato)
{
    PAnnulla->setEnabled(occupato);
    // PUpdate is never enabled here: the connection is also idle between two files, and a click
    // then would empty Temp and start over. PAnnulla_Click and fallito enable it.
    if (occupato)
        PUpdate->setEnabled(false);
}

void FrmMain::avanzamento(qint64 scaricati, qint64 totale)
{
    PBar->setText(DidascaliaAvanzamento(scaricati, totale));
    disegna(PercentualeAvanzamento(scaricati, totale));
}

void FrmMain::disegna(double percentuale)
{
    // A new image each time, sized to the label, so nothing of the previous bar remains under the
    // new one.
    stato_ = QImage(PicStatus->size(), QImage::Format_RGB32);
    DisegnaAvanzamento(stato_, percentuale, PicStatus->font());
    PicStatus->setPixmap(QPixmap::fromImage(stato_));
}

void FrmMain::pulisciStato()
{
    stato_ = QImage(PicStatus->size(), QImage::Format_RGB32);
    stato_.fill(Qt::white);
    PicStatus->setPixmap(QPixmap::fromImage(stato_));
}

void FrmMain::PAnnulla_Click()
{
    // Matches no step in EseguiFase. A later click on PUpdate does not resume: it empties Temp and
    // asks the server again.
    FaseAggiornamento = 0;
    winsock_.Annulla();
    PUpdate->setEnabled(true);
    PAnnulla->setEnabled(false);
    LMsg->clear();
    pulisciStato();
}

void FrmMain::PChiudi_Click() { termina(); }

void FrmMain::closeEvent(QCloseEvent* e)
{
    // Closing the window is refused during a transfer or while the install waits for the
    // catalogue. The PChiudi button calls termina directly, which cancels the transfer itself.
    if (winsock_.Occupato() || AttendeCatalogo()) {
        e->ignore();
        return;
    }
    e->accept();
    termina();
}

void FrmMain::termina()
{
    // Set before Annulla, so that a slot reached through the cancelling, or queued earlier,
    // returns at once.
    finito_ = true;
    winsock_.Annulla();
    // The exit code is 0 for cancelled and failed updates too. Callers return right after termina
    // and do not rely on this call ending the process.
    seams::uscita().termina(0);
}

} // namespace updater
