#include "sync/sincronizzazione.h"
#include "sync/traccia.h"

#include "core/modulomain.h"
#include "core/seams.h"
#include "core/testi.h"
#include "platform/engine_scrittura.h"
#include "platform/files.h"
#include "sync/impostazioni.h"
#include "sync/protocollo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

void Sincronizzazione::caricaTabelle()
{
    m_tabelle.clear();
    db::Database* db = catalogo();
    if (!db)
        return;
    auto rs = db->openRecordset(QStringLiteral("TABELLE"), db::dbOpenTable);
    if (!rs)
        return;
    for (bool ok = rs->moveFirst(); ok && !rs->eof(); ok = rs->moveNext())
        m_tabelle.push_back({rs->value(QStringLiteral("TABELLA")).toString(),
                             rs->value(QStringLiteral("ID")).toString(), rs->value(QStringLiteral("DATAMOD"))});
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
    m_fotoAllInizio = false;
    if (db::Database* db = catalogo()) {
        db->execute(QStringLiteral("DELETE FROM FOTODEL"));
        if (auto foto = db->openRecordset(QStringLiteral("FOTOCOPY"), db::dbOpenDynaset))
            m_fotoAllInizio = !foto->eof();
    }
    Fase = 1;
    InCorso = true;
    caricaTabelle();
    m_corrente = 0;
    const QString software = QStringLiteral("Vostrel_") + QLatin1String(CodiceLingua);
    InetHTTP->Execute(urlVersione(IndirizzoAggiornamenti(), software,
                                  reliseDaVersione(QCoreApplication::applicationVersion())),
                      QStringLiteral("GET"));
}

void Sincronizzazione::fallimento()
{
    // No further request: the user closes the window and shows it again for a new run.
    // The status line says it too, so that nothing in progress is shown afterwards.
    m_vista->messaggioStato(TestoRisorsa(35));
    seams::messaggi().messaggio(35);
}

void Sincronizzazione::statoHttp(int stato)
{
    if (stato == transfer::icError) {
        fallimento();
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
        fallimento();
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
    if (!m_fotoAllInizio && TotRecord < 1) {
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
            fallimento();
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
        if (!db || !flagPagina(Risposta, &flag)) {
            fallimento();
            return;
        }
        const QString tabella = m_tabelle[m_corrente].tabella;
        // The last page of a table and the table's new stamp are stored together: the
        // stamp never moves without its rows (one commit instead of two).
        const ScritturaVeloce scrittura(db);
        const bool ultima = flag == 0;
        if (ultima && !db->beginTrans()) {
            fallimento();
            return;
        }
        bool memorizzata = false;
        ImportaRighe(*db, tabella, Risposta, &memorizzata);
        if (ultima) {
            if (!memorizzata || !AggiornaDataTabella(*db, tabella) || !db->commitTrans()) {
                db->rollback();
                fallimento();
                return;
            }
        } else if (!memorizzata) {
            fallimento();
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
    db->execute(QStringLiteral("DELETE FROM FOTOCOPY WHERE FOTO = '' OR FOTO IS NULL"));
    auto coda = db->openRecordset(kCodaFoto, db::dbOpenSnapshot);
    if (!coda) {
        // The queue could not be read: its pictures wait for the next run.
        fallimento();
        return;
    }
    coda->moveLast();
    const int voci = coda->eof() ? 0 : coda->recordCount();
    coda.reset();
    m_mancate.clear();
    ImmaginiMancate = 0;
    const Voce voce = voci == 0 ? Voce::Nessuna : prossimaImmagine();
    if (voce == Voce::Guasto) {
        fallimento();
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
    // Entries whose name or kind would leave their folder leave the queue as if they
    // had been fetched; entries that failed stay in it as they are, for the next run.
    db::Database* db = catalogo();
    if (!db)
        return Voce::Guasto;
    auto coda = db->openRecordset(kCodaFoto, db::dbOpenSnapshot);
    if (!coda)
        return Voce::Guasto;
    const int iFoto = coda->fieldIndex(QStringLiteral("FOTO"));
    const int iTipo = coda->fieldIndex(QStringLiteral("TIPO"));
    for (bool ok = !coda->eof(); ok && !coda->eof(); ok = coda->moveNext()) {
        const QString foto = coda->value(iFoto).toString();
        const QString tipo = coda->value(iTipo).toString();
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
        // Never fetched: the same name and kind under a later stamp goes with it. One
        // that cannot be removed is passed over in this run.
        qCInfo(lcSync) << "a picture never fetched: its kind is unknown or its name would leave its folder" << tipo
                       << foto;
        if (!db->execute(QStringLiteral("DELETE FROM FOTOCOPY WHERE FOTO = %1 AND TIPO = %2")
                             .arg(db::sqlText(foto), db::sqlText(tipo))))
            m_mancate.insert({foto, tipo});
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
    // Only a whole picture replaces the old copy: written beside it, then renamed over
    // it, and only then does it leave the queue. A failed request (no answer, a dropped
    // connection, an error status, a reply over the size limit), an empty reply or a
    // file that cannot be written keeps the old picture and the entry, which the next
    // run asks for again; this run goes on with the later entries and ends saying so.
    bool scritta = false;
    if (!dati.isEmpty()) {
        // The folder as the program names it (Img/Thumb/...), whatever the case the
        // folder has on disk.
        const QString cartella = cartellaProgramma(m_tipoCorrente);
        const QString destinazione = cartella.isEmpty() ? files::below(QLatin1Char('\\') + PercorsoLocale)
                                                        : files::fileIn(cartella, m_fotoCorrente);
        QDir().mkpath(QFileInfo(destinazione).absolutePath());
        QSaveFile f(destinazione);
        scritta = f.open(QIODevice::WriteOnly) && f.write(dati) == dati.size() && f.commit();
        if (!scritta)
            qCInfo(lcSync) << "a picture not written:" << destinazione << ":" << f.errorString();
    }
    db::Database* db = catalogo();
    const bool tolta = scritta && db
                       && db->execute(QStringLiteral("DELETE FROM FOTOCOPY WHERE FOTO = %1 AND TIPO = %2")
                                          .arg(db::sqlText(m_fotoCorrente), db::sqlText(m_tipoCorrente)));
    if (!tolta) {
        qCInfo(lcSync) << "a picture left in the queue:" << m_tipoCorrente << m_fotoCorrente
                       << (dati.isEmpty() ? QStringLiteral("nothing received")
                           : !scritta     ? QStringLiteral("its file was not written")
                           : db           ? QStringLiteral("its entry cannot be removed: ") + db->lastError()
                                          : QStringLiteral("no catalogue open"));
        m_mancate.insert({m_fotoCorrente, m_tipoCorrente});
        ++ImmaginiMancate;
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
        fallimento();
        return;
    }
    m_vista->messaggioStato(TestoRisorsa(83, {QStringLiteral("|1"), NImmagine, QStringLiteral("|2"), TotImmagini}));
    InetFtp->Execute(IndirizzoServer + PercorsoRemoto, QStringLiteral("GET"));
}

void Sincronizzazione::fineSenzaImmagini()
{
    if (db::Database* db = catalogo())
        ApplicaEliminazioni(*db);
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
    if (db::Database* db = catalogo())
        ApplicaEliminazioni(*db);
    InCorso = false;
    if (seams::messaggi().domanda(80, seams::Pulsanti::OkAnnulla) == seams::Risposta::Ok)
        m_vista->rigeneraCatalogo();
    m_vista->nascondi();
}

void Sincronizzazione::fineConMancanze()
{
    // Every entry was tried and some could not be fetched: the rows and the deletions
    // of the run are in, so the main window shows them; the run says it failed and
    // offers no regeneration. The window stays shown; the next run asks again for the
    // pictures still queued.
    m_vista->ricaricaPrincipale();
    if (db::Database* db = catalogo())
        ApplicaEliminazioni(*db);
    InCorso = false;
    fallimento();
}

} // namespace sinc
