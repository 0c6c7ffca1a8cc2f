#include "sync/sincronizzazione.h"
#include "sync/traccia.h"

#include "core/modulomain.h"
#include "core/seams.h"
#include "core/testi.h"
#include "platform/engine_misura.h"
#include "platform/engine_scrittura.h"
#include "platform/files.h"
#include "platform/files_gruppo.h"
#include "platform/sostituzione.h"
#include "sync/impostazioni.h"
#include "sync/protocollo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

namespace sinc {

namespace {

// Every reply is read whole (the transfer control refuses one that is too long).
constexpr qint64 kTutto = std::numeric_limits<qint64>::max();

struct Cartella {
    char tipo;
    const char* locale;
    const char* remota;
};
constexpr Cartella kCartelle[] = {
    {'P', "IMG\\PROFILI\\", "IMG/PROFILI/"},
    {'F', "IMG\\FRONT\\", "IMG/FRONT/"},
    {'T', "IMG\\THUMB\\", "IMG/THUMB/"},
    {'A', "IMG\\DUP_T\\", "IMG/DUP_T/"},
    {'B', "IMG\\DUP_G\\", "IMG/DUP_G/"},
    {'C', "IMG\\GRCHIAVE_T\\", "IMG/GRCHIAVE_T/"},
    {'D', "IMG\\GRCHIAVE_G\\", "IMG/GRCHIAVE_G/"},
    {'E', "IMG\\KITOPZ_T\\", "IMG/KITOPZ_T/"},
    {'G', "IMG\\KITOPZ_G\\", "IMG/KITOPZ_G/"},
    {'H', "IMG\\TIPOPARTE_T\\", "IMG/TIPOPARTE_T/"},
    {'I', "IMG\\TIPOPARTE_G\\", "IMG/TIPOPARTE_G/"},
};

const QString kCodaFoto = QStringLiteral(
    "SELECT FOTO,TIPO, DATAMOD FROM FOTOCOPY GROUP BY FOTO,TIPO, DATAMOD ORDER BY DATAMOD ASC");

db::Database* catalogo() { return dbCatalogo ? dbCatalogo.get() : nullptr; }

// While a page is stored (and while the catalogue is compacted at the end of a run)
// a commit waits for one flush of the journal fewer (see ScritturaVeloce).
using db::ScritturaVeloce;

// The program's own path value of a picture kind's folder.
QString cartellaProgramma(const QString& tipo)
{
    switch (tipo.isEmpty() ? 0 : tipo.at(0).unicode()) {
    case 'P':
        return PercorsoProfili;
    case 'F':
        return PercorsoFront;
    case 'T':
        return PercorsoThumb;
    case 'A':
        return PercorsoDup_T;
    case 'B':
        return PercorsoDup_G;
    case 'C':
        return PercorsoGrChiave_T;
    case 'D':
        return PercorsoGrChiave_G;
    case 'E':
        return PercorsoKitOpz_T;
    case 'G':
        return PercorsoKitOpz_G;
    case 'H':
        return PercorsoTipoParte_T;
    case 'I':
        return PercorsoTipoParte_G;
    default:
        return QString();
    }
}

// A fault of the catalogue to be said, also when the engine gave no reason.
db::Fault guastoDi(const db::Fault& guasto)
{
    return guasto.none() ? db::Fault::said(QStringLiteral("the step failed without a reason")) : guasto;
}

// Our own texts: why a request failed, the pictures that left the queue without coming,
// those kept for the next run, and deletions not applied.
constexpr int TestoImmaginiTolte = 1017;
constexpr int TestoSilenzio = 1020;
constexpr int TestoProxyRifiuta = 1021;
constexpr int TestoProxyPassword = 1022;
constexpr int TestoErroreServizio = 1023;
constexpr int TestoRispostaIncompleta = 1024;
constexpr int TestoConnessione = 1025;
constexpr int TestoImmaginiTenute = 1026;
constexpr int TestoEliminazioni = 1027;
constexpr int TestoRinvii = 1028;
constexpr int TestoVersioneIllegibile = 1029;
constexpr int TestoNonPagina = 1030;
constexpr int TestoPagineVuote = 1031;
// Texts of the table this part names.
constexpr int TestoScrittura = 1003;
// At most this many pictures are named; the texts say how many there were.
constexpr int ImmaginiNominate = 10;

// The first `ImmaginiNominate` lines, then "..." when there were more.
QString elenco(const QStringList& righe)
{
    QStringList nomi = righe.mid(0, ImmaginiNominate);
    if (righe.size() > ImmaginiNominate)
        nomi << QStringLiteral("...");
    return nomi.join(u'\n');
}

// The start of a reply that cannot be read, to show: its first line that holds anything,
// at most 80 characters of it, in quotes ("" for an empty reply).
QString inizioRisposta(const QString& risposta)
{
    QString riga;
    for (const QString& r : risposta.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
        riga = r.simplified();
        if (!riga.isEmpty())
            break;
    }
    if (riga.size() > 80)
        riga = riga.left(80) + QStringLiteral("...");
    return u'"' + riga + u'"';
}

// A fault of a file-system step in the system's words, without the file it names.
QString paroleSistema(const esito::Fault& guasto)
{
    return guasto.code != 0 ? qt_error_string(guasto.code) : guasto.text;
}

// How writing a picture ended.
enum class Scritta { Fatta, Mancata, NomeImpossibile };

// Writes a picture whole in place of its old copy, or leaves the old copy as it was. A
// name the file system cannot hold (too long, or bytes it refuses) fails for good;
// anything else (a full disk, a folder that may not be written, a folder in the way)
// may work in a later run. `guasto` says why it failed.
Scritta scriviImmagine(const QString& destinazione, const QByteArray& dati, esito::Fault* guasto)
{
    if (destinazione.isEmpty()) {
        *guasto = esito::Fault::said(QStringLiteral("no place for it"), esito::ErrorKind::Io);
        return Scritta::Mancata;
    }
    const QString cartella = QFileInfo(destinazione).absolutePath();
    errno = 0;
    if (!files::makePath(cartella)) {
        *guasto = files::faultFromErrno(errno != 0 ? errno : EIO, cartella);
        return Scritta::Mancata;
    }
    const esito::Esito<void> scritta = files::replaceWhole(destinazione, dati);
    if (scritta.ok())
        return Scritta::Fatta;
    *guasto = scritta.fault();
    const int codice = guasto->code;
    return codice == ENAMETOOLONG || codice == EILSEQ || codice == EINVAL ? Scritta::NomeImpossibile : Scritta::Mancata;
}

// A run killed while it wrote a picture leaves that picture's temporary copy beside it.
// The picture phase of the next run removes what earlier runs left in the picture
// folders: our replacements' temporaries, and the ".sincXXXXXXXX.tmp" copies an earlier
// version of the program wrote (only the synchronisation wrote names of that form there,
// and one program at a time runs on a catalogue).
void togliScrittureInterrotte()
{
    static const QRegularExpression vecchio(QStringLiteral("^\\.sinc[0-9a-f]{8}\\.tmp$"));
    for (const char tipo : {'P', 'F', 'T', 'A', 'B', 'C', 'D', 'E', 'G', 'H', 'I'}) {
        const QString cartella = cartellaProgramma(QString(QLatin1Char(tipo)));
        if (cartella.isEmpty())
            continue;
        // Never through a link: a picture folder reached through one is not swept.
        files::removeOurTemporaries(cartella, QString(), files::programFolder());
        const QFileInfoList trovati = QDir(cartella).entryInfoList({QStringLiteral(".sinc*.tmp")},
                                                                   QDir::Files | QDir::Hidden | QDir::System
                                                                       | QDir::NoSymLinks);
        for (const QFileInfo& f : trovati) {
            if (!vecchio.match(f.fileName()).hasMatch())
                continue;
            if (const esito::Esito<void> tolto = files::removeFile(f.filePath(), files::ownFolderOf(f.filePath()));
                !tolto.ok())
                qCInfo(lcSync) << "a picture's interrupted copy not removed:" << tolto.fault().text;
        }
    }
}

// An earlier version counted in a table of its own (_sinc_mancate) the runs in a row each
// queued picture failed in, and dropped a picture after three. A picture now stays queued
// until it comes: the table has no use left and goes at the next picture phase.
void togliContoMancate(db::Database& db)
{
    if (!db.executeNative(QStringLiteral("DROP TABLE IF EXISTS _sinc_mancate")))
        qCInfo(lcSync) << "an earlier version's table _sinc_mancate not removed:" << db.lastError();
}

} // namespace

bool Sincronizzazione::cartellaTipo(const QString& tipo, QString* locale, QString* remota)
{
    if (tipo.size() != 1)
        return false;
    for (const Cartella& c : kCartelle) {
        if (tipo.at(0) == QLatin1Char(c.tipo)) {
            *locale = QString::fromLatin1(c.locale);
            *remota = QString::fromLatin1(c.remota);
            return true;
        }
    }
    return false;
}

QString spiegazioneRichiesta(const transfer::Trasferimento& t)
{
    switch (t.CausaErrore) {
    case transfer::Causa::Nessuna:
        break;
    case transfer::Causa::Tempo:
        return TestoRisorsa(TestoSilenzio, {QStringLiteral("|1"), t.secondiSilenzio()});
    case transfer::Causa::ProxyRifiuta:
    case transfer::Causa::ProxyPassword:
        // The proxy as the control uses it, and where the user sets it.
        return TestoRisorsa(t.CausaErrore == transfer::Causa::ProxyRifiuta ? TestoProxyRifiuta : TestoProxyPassword,
                            {QStringLiteral("|1"), t.Proxy.trimmed(), QStringLiteral("|2"),
                             TestoRisorsa(47) + QStringLiteral(" > ") + TestoRisorsa(48)});
    case transfer::Causa::Servizio:
        return TestoRisorsa(TestoErroreServizio, {QStringLiteral("|1"), t.ResponseCode});
    case transfer::Causa::Incompleta:
        return TestoRisorsa(TestoRispostaIncompleta);
    case transfer::Causa::Rinvii:
        return TestoRisorsa(TestoRinvii,
                            {QStringLiteral("|1"),
                             t.UrlRinvio.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)});
    case transfer::Causa::Connessione:
        return TestoRisorsa(TestoConnessione, {QStringLiteral("|1"), t.ErroreUltimo});
    }
    return QString();
}

Sincronizzazione::Sincronizzazione(Vista* vista, QObject* parent) : QObject(parent), m_vista(vista)
{
    InetHTTP = new transfer::Trasferimento(this);
    InetHTTP->setObjectName(QStringLiteral("InetHTTP"));
    InetFtp = new transfer::Trasferimento(this);
    InetFtp->setObjectName(QStringLiteral("InetFtp"));
    connect(InetHTTP, &transfer::Trasferimento::StateChanged, this, &Sincronizzazione::statoHttp);
    connect(InetFtp, &transfer::Trasferimento::StateChanged, this, &Sincronizzazione::statoFtp);
}

void Sincronizzazione::ApplicaProxy()
{
    const QString proxy = proxyMemorizzato();
    for (transfer::Trasferimento* t : {InetHTTP, InetFtp}) {
        t->Proxy = proxy;
        t->AccessType = proxy.isEmpty() ? transfer::icDirect : transfer::icNamedProxy;
    }
}

void Sincronizzazione::Activate()
{
    m_vista->progresso(0);
    m_vista->messaggioStato(QString());
    m_vista->abilitaAvvio(true);
    Fase = 0;
}

void Sincronizzazione::annullaTutto()
{
    InetHTTP->Cancel();
    InetFtp->Cancel();
}

void Sincronizzazione::Deactivate() { annullaTutto(); }

void Sincronizzazione::Chiudi()
{
    InCorso = false;
    annullaTutto();
    m_vista->nascondi();
}

db::Fault Sincronizzazione::caricaTabelle()
{
    m_tabelle.clear();
    db::Database* db = catalogo();
    if (!db)
        return db::Fault();
    auto rs = db->openRecordset(QStringLiteral("TABELLE"), db::dbOpenTable);
    if (!rs)
        return db->lastFault();
    for (bool ok = rs->moveFirst(); ok && !rs->eof(); ok = rs->moveNext())
        m_tabelle.push_back({rs->value(QStringLiteral("TABELLA")).toString(),
                             rs->value(QStringLiteral("ID")).toString(), rs->value(QStringLiteral("DATAMOD"))});
    return rs->eof() ? db::Fault() : rs->lastFault();
}

void Sincronizzazione::Avvia()
{
    if (InCorso)
        return;
    TotRecord = 0;
    NTabella = 0;
    NImmagine = 0;
    NSezione = 0;
    m_vuote = 0;
    m_vista->progresso(0);
    m_vista->abilitaAvvio(false);
    m_vista->messaggioStato(TestoRisorsa(11));
    m_lasciatoAllInizio = false;
    // A step that fails is passed over, but not a catalogue that cannot be used at all
    // (held by another program, damaged, read-only, full): the run would count nothing
    // and say there is nothing new. It stops at the first such fault, before any request.
    guasti::PrimoGuasto guasto;
    if (db::Database* db = catalogo()) {
        guasto.nota(db->execute(QStringLiteral("DELETE FROM FOTODEL")), db->lastFault());
        // Pictures still queued, and deletions an earlier run could not apply, make the
        // run go on even when no row changed.
        for (const QString& tabella : {QStringLiteral("FOTOCOPY"), QStringLiteral("ELIMINATI")}) {
            if (guasto.presente())
                break;
            // One row says it: the picture queue may hold every picture of the catalogue.
            if (const db::Esito<bool> righe = db::hasRows(*db, tabella); righe.ok())
                m_lasciatoAllInizio = m_lasciatoAllInizio || righe.value();
            else
                guasto.nota(false, righe.fault());
        }
    }
    Fase = 1;
    InCorso = true;
    if (!guasto.presente()) {
        const db::Fault tabelle = caricaTabelle();
        guasto.nota(tabelle.none(), tabelle);
    }
    m_corrente = 0;
    if (guasto.presente()) {
        fallimento(guasto.guasto());
        return;
    }
    const QString software = QStringLiteral("Vostrel_") + QLatin1String(CodiceLingua);
    InetHTTP->Execute(urlVersione(IndirizzoAggiornamenti(), software,
                                  reliseDaVersione(QCoreApplication::applicationVersion())),
                      QStringLiteral("GET"));
}

void Sincronizzazione::fallimento(const db::Fault& guasto, const QString& spiegazione)
{
    // No further request: the user closes the window and shows it again for a new run.
    // The status line says it too, so that nothing in progress is shown afterwards. A
    // fault of the catalogue is no download error: it is said as start-up and the search
    // say it.
    if (!guasto.none()) {
        m_vista->messaggioStato(QString());
        guasti::segnala(PercorsoDB, guasto);
        return;
    }
    m_vista->messaggioStato(TestoRisorsa(35));
    if (spiegazione.isEmpty())
        seams::messaggi().messaggio(35);
    else
        seams::messaggi().messaggioSpiegato(35, spiegazione);
}

bool Sincronizzazione::applicaEliminazioni(db::Fault* guasto, QString* spiegazione)
{
    db::Database* db = catalogo();
    if (!db)
        return true;
    const db::Esito<void> fatte = ApplicaEliminazioni(*db);
    if (fatte.ok())
        return true;
    // A fault of the catalogue file is said by its kind, a deletion the catalogue refused
    // as text 35.
    if (guasti::eGuastoDelFile(fatte.fault()))
        *guasto = fatte.fault();
    else
        *spiegazione = TestoRisorsa(TestoEliminazioni, {QStringLiteral("|1"), fatte.fault().text});
    return false;
}

bool Sincronizzazione::eliminazioni()
{
    db::Fault guasto;
    QString spiegazione;
    if (applicaEliminazioni(&guasto, &spiegazione))
        return true;
    // As a page that fails: the deletion log stays for the next run.
    annullaTutto();
    fallimento(guasto, spiegazione);
    return false;
}

void Sincronizzazione::mostraTolte()
{
    if (ImmaginiTolte.isEmpty())
        return;
    seams::messaggi().avviso(TestoImmaginiTolte,
                             {QStringLiteral("|1"), int(ImmaginiTolte.size()), QStringLiteral("|2"),
                              elenco(ImmaginiTolte)},
                             seams::Icona::Attenzione);
}

void Sincronizzazione::statoHttp(int stato)
{
    if (stato == transfer::icError) {
        fallimento(db::Fault(), spiegazioneRichiesta(*InetHTTP));
        return;
    }
    if (stato != transfer::icResponseCompleted)
        return;
    switch (Fase) {
    case 1:
        rispostaVersione();
        break;
    case 2:
        rispostaConteggio();
        break;
    case 3:
        rispostaPagina();
        break;
    default:
        break;
    }
}

void Sincronizzazione::rispostaVersione()
{
    Risposta = InetHTTP->GetChunkText(kTutto);
    switch (leggiVersione(Risposta)) {
    case EsitoVersione::NessunAggiornamento:
        Fase = 2;
        chiediConteggio();
        return;
    case EsitoVersione::Aggiornamento:
        if (seams::messaggi().domanda(103, seams::Pulsanti::SiNo, seams::Icona::Domanda) == seams::Risposta::Si) {
            seams::avviatore().avviaProgramma(QDir(CartellaProgramma).filePath(QStringLiteral("Update")),
                                              {QStringLiteral("/A"), QStringLiteral("/C")}, CartellaProgramma);
            seams::uscita().termina(0);
        }
        return;
    case EsitoVersione::NonValida:
        // An error page or a cut reply says nothing about newer software.
        fallimento(db::Fault(),
                   TestoRisorsa(TestoVersioneIllegibile, {QStringLiteral("|1"), inizioRisposta(Risposta)}));
        return;
    }
}

void Sincronizzazione::chiediConteggio()
{
    if (m_corrente >= m_tabelle.size()) {
        rispostaConteggio(); // no table at all: nothing to count
        return;
    }
    const VoceTabella& t = m_tabelle[m_corrente];
    InetHTTP->Execute(urlConteggio(IndirizzoServer, t.tabella, t.id, DataPerServer(t.datamod)));
}

void Sincronizzazione::rispostaConteggio()
{
    if (m_corrente < m_tabelle.size()) {
        Risposta = InetHTTP->GetChunkText(kTutto);
        TotRecord += leggiConteggio(Risposta);
        ++m_corrente;
        if (m_corrente < m_tabelle.size()) {
            chiediConteggio();
            return;
        }
    }
    if (!m_lasciatoAllInizio && TotRecord < 1) {
        seams::messaggi().messaggio(79);
        annullaTutto();
    } else if (seams::messaggi().domanda(78, seams::Pulsanti::OkAnnulla) != seams::Risposta::Ok) {
        annullaTutto();
    } else {
        Fase = 3;
        caricaTabelle(); // back to the first row, with the stamps as stored now
        m_corrente = 0;
        NSezione = 0;
        m_vuote = 0;
        m_vista->messaggioStato(
            TestoRisorsa(82, {QStringLiteral("|1"), NTabella, QStringLiteral("|2"), int(m_tabelle.size())}));
        m_vista->progresso(0);
        m_vista->progressoMassimo(int(m_tabelle.size()));
        if (m_tabelle.isEmpty())
            QMetaObject::invokeMethod(
                this, [this] { fineTabelle(); }, Qt::QueuedConnection);
        else
            chiediPagina();
    }
    InCorso = false;
}

void Sincronizzazione::chiediPagina()
{
    const VoceTabella& t = m_tabelle[m_corrente];
    InetHTTP->Execute(urlPagina(IndirizzoServer, t.tabella, NSezione, t.id, DataPerServer(t.datamod)),
                      QStringLiteral("GET"));
}

void Sincronizzazione::rispostaPagina()
{
    if (m_corrente >= m_tabelle.size())
        return;
    Risposta = InetHTTP->GetChunkText(kTutto);
    if (Risposta.isEmpty()) {
        // No answer: the same page again, a bounded number of times.
        if (++m_vuote > MassimoPagineVuote) {
            fallimento(db::Fault(),
                       TestoRisorsa(TestoPagineVuote, {QStringLiteral("|1"), m_tabelle[m_corrente].tabella}));
            return;
        }
    } else {
        m_vuote = 0;
        // A reply that is no page (an error page sent with status 200, a reply cut
        // short) or a page that cannot be stored ends the run: the table keeps its
        // stamp, so the next run asks again for every row since, and the rows already
        // stored are edited again.
        int flag = 0;
        db::Database* db = catalogo();
        const FormaPagina forma = flagPagina(Risposta, InetHTTP->FinePerChiusura, &flag);
        if (!db || forma != FormaPagina::Intera) {
            // (The table comes first: the reply's text, which may hold "|2", last.)
            fallimento(db::Fault(),
                       forma == FormaPagina::Tagliata ? TestoRisorsa(TestoRispostaIncompleta)
                       : forma == FormaPagina::NonPagina
                           ? TestoRisorsa(TestoNonPagina, {QStringLiteral("|1"), m_tabelle[m_corrente].tabella,
                                                           QStringLiteral("|2"), inizioRisposta(Risposta)})
                           : QString());
            return;
        }
        const QString tabella = m_tabelle[m_corrente].tabella;
        // The last page of a table and the table's new stamp are stored together: the
        // stamp never moves without its rows (one commit instead of two).
        const ScritturaVeloce scrittura(db);
        const bool ultima = flag == 0;
        if (ultima && !db->beginTrans()) {
            fallimento(guastoDi(db->lastFault()));
            return;
        }
        const db::Esito<int> importata = ImportaRighe(*db, tabella, Risposta);
        bool memorizzata = importata.ok();
        db::Fault guasto = importata.fault();
        if (ultima && memorizzata) {
            if (!AggiornaDataTabella(*db, tabella) || !db->commitTrans()) {
                guasto = db->lastFault();
                memorizzata = false;
            }
        }
        if (!memorizzata) {
            if (ultima)
                db->rollback();
            fallimento(guastoDi(guasto));
            return;
        }
        if (!ultima) {
            ++NSezione;
        } else {
            ++NTabella;
            m_vista->progresso(NTabella);
            ++m_corrente;
            NSezione = 0;
        }
    }
    if (m_corrente >= m_tabelle.size()) {
        fineTabelle();
        return;
    }
    m_vista->messaggioStato(
        TestoRisorsa(82, {QStringLiteral("|1"), NTabella, QStringLiteral("|2"), int(m_tabelle.size())}));
    chiediPagina();
}

void Sincronizzazione::fineTabelle()
{
    db::Database* db = catalogo();
    if (!db) {
        fallimento();
        return;
    }
    m_mancate.clear();
    m_spiegazioni.clear();
    m_guasto = guasti::PrimoGuasto();
    ImmaginiMancate = 0;
    ImmaginiTolte.clear();
    m_guasto.nota(db->execute(QStringLiteral("DELETE FROM FOTOCOPY WHERE FOTO = '' OR FOTO IS NULL")), db->lastFault());
    auto coda = db->openRecordset(kCodaFoto, db::dbOpenSnapshot);
    if (!coda) {
        // The queue could not be read: its pictures wait for the next run.
        fallimento(guastoDi(db->lastFault()));
        return;
    }
    coda->moveLast();
    const int voci = coda->eof() ? 0 : coda->recordCount();
    coda.reset();
    togliScrittureInterrotte();
    togliContoMancate(*db);
    const Voce voce = voci == 0 ? Voce::Nessuna : prossimaImmagine();
    if (voce == Voce::Guasto) {
        fallimento(guastoDi(m_guastoCoda));
        return;
    }
    if (voce == Voce::Nessuna) {
        fineSenzaImmagini();
        return;
    }
    TotImmagini = voci;
    m_vista->messaggioStato(TestoRisorsa(83, {QStringLiteral("|1"), NImmagine, QStringLiteral("|2"), TotImmagini}));
    m_vista->progresso(0);
    m_vista->progressoMassimo(voci);
    InetFtp->Execute(IndirizzoServer + PercorsoRemoto, QStringLiteral("GET"));
}

Sincronizzazione::Voce Sincronizzazione::prossimaImmagine()
{
    // The first entry of the queue that can be fetched and did not fail in this run.
    // Entries whose name or kind would leave their folder (a kind missing or none of the
    // eleven letters included) leave the queue as if they had been fetched; entries that
    // failed stay in it as they are, for the next run.
    db::Database* db = catalogo();
    if (!db)
        return Voce::Guasto;
    auto coda = db->openRecordset(kCodaFoto, db::dbOpenSnapshot);
    if (!coda) {
        m_guastoCoda = db->lastFault();
        return Voce::Guasto;
    }
    const int iFoto = coda->fieldIndex(QStringLiteral("FOTO"));
    const int iTipo = coda->fieldIndex(QStringLiteral("TIPO"));
    for (bool ok = !coda->eof(); ok && !coda->eof(); ok = coda->moveNext()) {
        const QString foto = coda->value(iFoto).toString();
        const QVariant valoreTipo = coda->value(iTipo);
        const QString tipo = valoreTipo.toString();
        if (m_mancate.contains({foto, tipo})) {
            qCInfo(lcSync) << "a picture passed over in this run: it failed before" << tipo << foto;
            continue;
        }
        QString locale, remota;
        if (cartellaTipo(tipo, &locale, &remota) && files::isSafeName(foto) && !foto.contains(u':')
            && !foto.contains(QLatin1String(".."))) {
            m_fotoCorrente = foto;
            m_tipoCorrente = tipo;
            PercorsoLocale = locale + foto;
            PercorsoRemoto = remota + codificaSegmento(foto);
            return Voce::Trovata;
        }
        // Never fetched: the same name and kind under a later stamp goes with it (a kind
        // the row never got, a value too long for its field, is Null). One that cannot
        // be removed is passed over in this run.
        qCInfo(lcSync) << "a picture never fetched: its kind is unknown or its name would leave its folder" << tipo
                       << foto;
        const QString stessoTipo = valoreTipo.isNull() ? QStringLiteral("TIPO IS NULL")
                                                       : QStringLiteral("TIPO = ") + db::sqlText(tipo);
        if (!m_guasto.nota(db->execute(QStringLiteral("DELETE FROM FOTOCOPY WHERE FOTO = %1 AND %2")
                                           .arg(db::sqlText(foto), stessoTipo)),
                           db->lastFault()))
            m_mancate.insert({foto, tipo});
    }
    if (!coda->eof()) {
        m_guastoCoda = coda->lastFault();
        return Voce::Guasto;
    }
    return Voce::Nessuna;
}

void Sincronizzazione::statoFtp(int stato)
{
    if (stato == transfer::icError || stato == transfer::icResponseCompleted)
        immagineArrivata(stato == transfer::icResponseCompleted);
}

void Sincronizzazione::immagineArrivata(bool completa)
{
    InetHTTP->Cancel();
    const QByteArray dati = completa ? InetFtp->GetChunk(kTutto) : QByteArray();
    // A reply that arrived whole becomes the file as it came, an empty one an empty file.
    // Only what says the picture can never come takes it out of the queue otherwise: the
    // service has no such file (404, 410), or its name is more than the disk can hold;
    // the run names it. Any other failure (no answer, a dropped connection, an error of
    // the service, a file that cannot be written now, a full disk) keeps the old picture
    // and the entry for as many runs as it takes; this run goes on with the later entries
    // and ends saying why each one did not come.
    enum class Esito { Arrivata, Mancata, Persa };
    Esito esito = Esito::Mancata;
    QString perche;      // for the trace
    QString spiegazione; // for the user, in our texts
    const QString nome = QString(PercorsoLocale).replace(u'\\', u'/');
    if (!completa) {
        const int codice = InetFtp->ResponseCode;
        if (InetFtp->CausaErrore == transfer::Causa::Servizio && (codice == 404 || codice == 410)) {
            esito = Esito::Persa;
            perche = QStringLiteral("the service has no such file (HTTP %1)").arg(codice);
        } else {
            perche = QStringLiteral("its request failed: ") + InetFtp->ErroreUltimo;
            spiegazione = nome + QStringLiteral(" : ") + spiegazioneRichiesta(*InetFtp);
        }
    } else {
        // The folder as the program names it (Img/Thumb/...), whatever the case the
        // folder has on disk.
        const QString cartella = cartellaProgramma(m_tipoCorrente);
        const QString destinazione = cartella.isEmpty() ? files::below(QLatin1Char('\\') + PercorsoLocale)
                                                        : files::fileIn(cartella, m_fotoCorrente);
        esito::Fault guasto;
        switch (scriviImmagine(destinazione, dati, &guasto)) {
        case Scritta::Fatta:
            esito = Esito::Arrivata;
            break;
        case Scritta::NomeImpossibile:
            esito = Esito::Persa;
            perche = QStringLiteral("its name cannot be a file here: ") + guasto.text;
            break;
        case Scritta::Mancata:
            perche = QStringLiteral("its file was not written: ") + guasto.text;
            spiegazione = TestoRisorsa(TestoScrittura, {QStringLiteral("|1"), QDir::toNativeSeparators(destinazione),
                                                        QStringLiteral("|2"), paroleSistema(guasto)});
            break;
        }
    }
    db::Database* db = catalogo();
    if (esito == Esito::Mancata) {
        qCInfo(lcSync) << "a picture left in the queue:" << m_tipoCorrente << m_fotoCorrente << perche;
        m_mancate.insert({m_fotoCorrente, m_tipoCorrente});
        m_spiegazioni << spiegazione;
        ++ImmaginiMancate;
    } else if (!db
               || !m_guasto.nota(db->execute(QStringLiteral("DELETE FROM FOTOCOPY WHERE FOTO = %1 AND TIPO = %2")
                                                 .arg(db::sqlText(m_fotoCorrente), db::sqlText(m_tipoCorrente))),
                                 db->lastFault())) {
        qCInfo(lcSync) << "a picture left in the queue:" << m_tipoCorrente << m_fotoCorrente
                       << (db ? QStringLiteral("its entry cannot be removed: ") + db->lastError()
                              : QStringLiteral("no catalogue open"));
        m_mancate.insert({m_fotoCorrente, m_tipoCorrente});
        ++ImmaginiMancate;
    } else if (esito == Esito::Persa) {
        qCInfo(lcSync) << "a picture that cannot come left the queue:" << m_tipoCorrente << m_fotoCorrente << perche;
        ImmaginiTolte << nome;
    }
    ++NImmagine;
    m_vista->progresso(NImmagine);
    switch (prossimaImmagine()) {
    case Voce::Trovata:
        break;
    case Voce::Nessuna:
        if (m_mancate.isEmpty())
            fineConImmagini();
        else
            fineConMancanze();
        return;
    case Voce::Guasto:
        fallimento(guastoDi(m_guastoCoda));
        mostraTolte();
        return;
    }
    m_vista->messaggioStato(TestoRisorsa(83, {QStringLiteral("|1"), NImmagine, QStringLiteral("|2"), TotImmagini}));
    InetFtp->Execute(IndirizzoServer + PercorsoRemoto, QStringLiteral("GET"));
}

void Sincronizzazione::fineSenzaImmagini()
{
    if (!eliminazioni())
        return;
    annullaTutto();
    m_vista->ricaricaPrincipale();
    m_vista->messaggioStato(TestoRisorsa(90));
    m_vista->progresso(0);
    if (seams::messaggi().domanda(80, seams::Pulsanti::SiNo) == seams::Risposta::Si)
        m_vista->rigeneraCatalogo();
    if (db::Database* db = catalogo()) {
        const ScritturaVeloce scrittura(db);
        CompattaDatabase(*db);
    }
}

void Sincronizzazione::fineConImmagini()
{
    m_vista->ricaricaPrincipale();
    m_vista->messaggioStato(TestoRisorsa(90));
    m_vista->progresso(0);
    const bool eliminate = eliminazioni();
    InCorso = false;
    if (!eliminate) {
        mostraTolte();
        return;
    }
    const bool rigenera = seams::messaggi().domanda(80, seams::Pulsanti::OkAnnulla) == seams::Risposta::Ok;
    mostraTolte();
    if (rigenera)
        m_vista->rigeneraCatalogo();
    m_vista->nascondi();
}

void Sincronizzazione::fineConMancanze()
{
    // Every entry was tried and some could not be fetched: the rows and the deletions
    // of the run are in, so the main window shows them; the run says it failed and why,
    // and offers no regeneration. The window stays shown; the next run asks again for
    // the pictures still queued.
    m_vista->ricaricaPrincipale();
    QStringList spiegazioni;
    if (!m_spiegazioni.isEmpty())
        spiegazioni << TestoRisorsa(TestoImmaginiTenute, {QStringLiteral("|1"), int(m_spiegazioni.size()),
                                                          QStringLiteral("|2"), elenco(m_spiegazioni)});
    db::Fault guastoEliminazioni;
    QString eliminazioniMancate;
    if (!applicaEliminazioni(&guastoEliminazioni, &eliminazioniMancate)) {
        if (!guastoEliminazioni.none())
            m_guasto.nota(false, guastoEliminazioni);
        else
            spiegazioni << eliminazioniMancate;
    }
    InCorso = false;
    if (m_guasto.presente())
        fallimento(m_guasto.guasto());
    if (!spiegazioni.isEmpty() || !m_guasto.presente())
        fallimento(db::Fault(), spiegazioni.join(QStringLiteral("\n\n")));
    mostraTolte();
}

} // namespace sinc
