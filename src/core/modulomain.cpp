#include "core/modulomain.h"
#include "core/traccia.h"

#include "core/controllipdf.h"
#include "core/giornaleaggiornamento.h"
#include "core/guasti.h"
#include "core/istanza.h"
#include "core/schema.h"
#include "core/seams.h"
#include "core/strutturadb.h"
#include "core/testi.h"
#include "core/verificaquery.h"
#include "platform/files.h"
#include "platform/files_gruppo.h"
#include "platform/shell.h"
#include "platform/sostituzione.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VOSTREL_DATA_SERVICE_HOST
#define VOSTREL_DATA_SERVICE_HOST "dati.vostrel.example"
#endif

QString CartellaProgramma;
QString PercorsoDB;
QString PercorsoImmagini;
QString PercorsoProfili;
QString PercorsoFront;
QString PercorsoThumb;
QString PercorsoImmaginiAcc;
QString PercorsoGrChiave_G;
QString PercorsoGrChiave_T;
QString PercorsoKitOpz_G;
QString PercorsoKitOpz_T;
QString PercorsoDup_G;
QString PercorsoDup_T;
QString PercorsoTipoParte_G;
QString PercorsoTipoParte_T;
QString PercorsoAcrobat;
QString IndirizzoServer;
std::unique_ptr<db::Database> dbCatalogo;
std::unique_ptr<db::Recordset> rsOpzioni;
QString TitoloIndice;
QString TitoloIndiceAcc;
QString TitoloComparativi;

namespace {

// The accessory tables synchronised like the catalogue tables, with their key columns.
struct TabellaAccessori {
    const char* tabella;
    const char* chiave;
};
constexpr TabellaAccessori kTabelleAccessori[] = {
    {"ASS_COMP_ACC", "IDASS_COMP_ACC"},
    {"ASS_DUP_CHIAVI", "IDASS_DUP_CHIAVE"},
    {"ASS_PUBB_OPZ", "IDASS_PUBB_OPZ"},
    {"COMPARATIVI_PARTI", "IDCOMPARATIVO_PARTE"},
    {"DUPLICAZIONI", "IDDUPLICAZIONE"},
    {"GR_ARTICOLI", "IDGR_ARTICOLO"},
    {"GR_CHIAVI", "IDGR_CHIAVE"},
    {"GR_OPZ", "IDGR_OPZ"},
    {"GR_OPZ_UTIL", "IDGR_OPZ_UTIL"},
    {"KIT_OPZ", "IDKIT_OPZ"},
    {"MAT_UTENSILI", "IDMAT_UTENSILE"},
    {"MOD_SERR", "IDMOD_SERR"},
    {"PARTI", "IDPARTE"},
    {"PISTONI", "IDPISTONE"},
    {"SERIE_SERR", "IDSERIE_SERR"},
    {"TAGLIENTI", "IDTAGLIENTE"},
    {"TIPO_PARTI", "IDTIPO_PARTE"},
    {"CAT_ST_OPZ", "IDCAT_ST_OPZ"},
};

bool esisteFile(const QString& percorso) { return !percorso.isEmpty() && QFileInfo(percorso).isFile(); }

// Deletes a file the way the old program did without forcing: a read-only file stays.
// (On Linux the owner could delete it all the same; the program keeps the old rule.)
bool eliminaNonForzato(const QString& percorso)
{
    QFileInfo fi(percorso);
    if (!fi.exists())
        return false;
    if (!(QFile::permissions(percorso) & QFileDevice::WriteOwner)) {
        qCInfo(lcCore) << "a file not removed: it is read-only" << percorso;
        return false;
    }
    // Never one reached through a link below its own folder (DB may be a link the user made).
    const esito::Esito<void> tolto = files::removeFile(percorso, files::ownFolderOf(percorso));
    if (tolto.ok())
        return true;
    qCInfo(lcCore) << "a file not removed:" << tolto.fault().text;
    return false;
}

// Our temporaries a killed replacement left in the program folder and in DB/ (regular
// files only; a folder that is a link is not swept). The caller holds the folder alone.
void spazzaTemporanei()
{
    files::removeOurTemporaries(CartellaProgramma);
    files::removeOurTemporaries(files::below(QStringLiteral("\\DB")), QString(), CartellaProgramma);
}

// Held for the whole run: one instance per catalogue file (core/istanza.h). Given up
// only before dbCatalogo is opened or after it is closed.
std::unique_ptr<istanza::Blocco> bloccoIstanza;

// The program folder's run lock, held shared for the whole run: an update's install
// waits for every catalogue on the folder to end, and a catalogue does not start while
// an install holds the folder.
std::unique_ptr<giornale::BloccoCartella> cartellaInUso;

// Both locks given up at the end of a run (or of a start that does not go on).
void lasciaBlocchi()
{
    cartellaInUso.reset();
    bloccoIstanza.reset();
}

// False when another live instance holds the catalogue. A file that cannot be locked
// here at all does not stop the program.
bool unicaIstanza()
{
    if (bloccoIstanza && bloccoIstanza->stato() == istanza::Blocco::Stato::Preso && bloccoIstanza->su(PercorsoDB))
        return true;
    bloccoIstanza.reset();
    auto blocco = std::make_unique<istanza::Blocco>(PercorsoDB);
    const istanza::Blocco::Stato stato = blocco->stato();
    if (stato == istanza::Blocco::Stato::Preso)
        bloccoIstanza = std::move(blocco);
    return stato != istanza::Blocco::Stato::Occupato;
}

QString programmaInEsecuzione;

// The running program's file: its path, and whether that name still holds the file
// that runs (its device and inode, taken at start).
struct Eseguibile {
    QString percorso;
    dev_t dispositivo = 0;
    ino_t nodo = 0;
    bool noto = false;
};

Eseguibile eseguibileInEsecuzione()
{
    Eseguibile e;
    // /proc/self/exe reaches the file that runs even once its name holds another one.
    const QString via = programmaInEsecuzione.isEmpty() ? QStringLiteral("/proc/self/exe") : programmaInEsecuzione;
    e.percorso = programmaInEsecuzione.isEmpty() ? QFile::symLinkTarget(via) : programmaInEsecuzione;
    struct stat st {};
    if (!e.percorso.isEmpty() && ::stat(QFile::encodeName(via).constData(), &st) == 0) {
        e.dispositivo = st.st_dev;
        e.nodo = st.st_ino;
        e.noto = true;
    }
    return e;
}

// True when the name of the running program now holds another file.
bool eseguibileCambiato(const Eseguibile& e)
{
    if (!e.noto)
        return false;
    struct stat st {};
    return ::stat(QFile::encodeName(e.percorso).constData(), &st) == 0
           && (st.st_dev != e.dispositivo || st.st_ino != e.nodo);
}

// dbCatalogo and rsOpzioni, or the engine's fault. A busy catalogue is not opened again:
// the engine already waits for another program's lock as long as it is worth waiting.
db::Esito<void> apriCatalogo()
{
    rsOpzioni.reset();
    auto aperto = db::Database::open(PercorsoDB);
    db::Fault guasto = aperto.fault();
    dbCatalogo = aperto.ok() ? std::move(aperto).value() : nullptr;
    if (dbCatalogo && !dbCatalogo->checkIntegrity())
        guasto = dbCatalogo->lastFault();
    else if (dbCatalogo) {
        rsOpzioni = dbCatalogo->openRecordset(QStringLiteral("OPZIONI"), db::dbOpenTable);
        // A catalogue without its settings row still serves searches; only a fault
        // of the file stops the program.
        guasto = rsOpzioni || !guasti::eGuastoDelFile(dbCatalogo->lastFault()) ? db::Fault() : dbCatalogo->lastFault();
    }
    if (!guasto.none()) {
        rsOpzioni.reset();
        dbCatalogo.reset();
        return guasto;
    }
    return {};
}

QString senzaSeparatoreFinale(QString p)
{
    while (p.size() > 1 && (p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\'))))
        p.chop(1);
    return p;
}

} // namespace

QString LeggiPercorsoAcrobat() { return shell::pdfReaderPath(); }

void ImpostaPercorsi(const QString& cartellaProgramma)
{
    files::setProgramFolder(cartellaProgramma);
    CartellaProgramma = files::programFolder();

    PercorsoAcrobat = LeggiPercorsoAcrobat();

    PercorsoDB = files::below(QStringLiteral("\\DB\\CatalogoZT.xdb"));
    PercorsoImmagini = files::below(QStringLiteral("\\IMMAGINI\\"));
    PercorsoProfili = files::below(QStringLiteral("\\Img\\Profili\\"));
    PercorsoFront = files::below(QStringLiteral("\\Img\\Front\\"));
    PercorsoThumb = files::below(QStringLiteral("\\Img\\Thumb\\"));
    PercorsoImmaginiAcc = files::below(QStringLiteral("\\Immagini\\"));
    PercorsoGrChiave_G = files::below(QStringLiteral("\\Img\\GrChiave_G\\"));
    PercorsoGrChiave_T = files::below(QStringLiteral("\\Img\\GrChiave_T\\"));
    PercorsoKitOpz_G = files::below(QStringLiteral("\\Img\\KitOpz_G\\"));
    PercorsoKitOpz_T = files::below(QStringLiteral("\\Img\\KitOpz_T\\"));
    PercorsoDup_G = files::below(QStringLiteral("\\Img\\Dup_G\\"));
    PercorsoDup_T = files::below(QStringLiteral("\\Img\\Dup_T\\"));
    PercorsoTipoParte_G = files::below(QStringLiteral("\\Img\\TipoParte_G\\"));
    PercorsoTipoParte_T = files::below(QStringLiteral("\\Img\\TipoParte_T\\"));

    // The build's address, unless the environment names another (tests, administrators).
    IndirizzoServer = qEnvironmentVariable("VOSTREL_DATA_SERVICE_URL").trimmed();
    if (IndirizzoServer.isEmpty())
        IndirizzoServer = QStringLiteral("https://" VOSTREL_DATA_SERVICE_HOST "/zt/prodotti/chiavi/");
    else if (!IndirizzoServer.endsWith(u'/'))
        IndirizzoServer += u'/';
}

void AggiornaUpdater()
{
    const QString pendente = files::below(QStringLiteral("Update.Ex_"));
    if (!esisteFile(pendente))
        return;
    const QString updater = files::below(QStringLiteral("Update"));

    // Copy over the updater, overwriting. A read-only updater is not overwritten (as a
    // running or protected one was not on Windows): the pending file then stays for the
    // next start. The copy replaces the updater whole (platform/sostituzione.h), so a
    // failed or killed copy never leaves a half-written program behind; it is a program
    // everyone may run and its owner replace.
    // A copy killed half-way left its temporary beside the updater.
    files::removeOurTemporaries(QFileInfo(updater).path(), QFileInfo(updater).fileName());
    QFileInfo dest(updater);
    if (dest.exists() && (!dest.isFile() || !(QFile::permissions(updater) & QFileDevice::WriteOwner)))
        return;
    if (const esito::Esito<void> copiato = files::replaceWithCopy(updater, pendente, {.added = 0755}); !copiato.ok()) {
        qCInfo(lcCore) << "the pending updater not installed:" << copiato.fault();
        return;
    }
    eliminaNonForzato(pendente);
}

void RegistraTabella(const QString& tabella, const QString& chiave)
{
    if (!dbCatalogo)
        return;
    auto rs = dbCatalogo->openRecordset(QStringLiteral("SELECT * FROM TABELLE WHERE TABELLA = ")
                                        + db::sqlText(tabella));
    if (!rs)
        return;
    if (rs->bof() && rs->eof()) {
        if (rs->addNew()) {
            rs->setValue(QStringLiteral("TABELLA"), tabella);
            rs->setValue(QStringLiteral("ID"), chiave);
            if (!rs->update()) {
                qCInfo(lcCore) << "a table not registered:" << tabella << ":" << rs->lastError();
                rs->cancelUpdate();
            }
        }
    }
    rs->close();
}

bool CorreggiDataFoto()
{
    if (!dbCatalogo)
        return false;
    const QString a = db::daySerialLiteral(db::toDaySerial(2012, 4, 6, 10, 0, 0));
    const QString b = db::daySerialLiteral(db::toDaySerial(2012, 6, 4, 10, 0, 0));
    const QString c = db::daySerialLiteral(db::toDaySerial(2012, 6, 4, 10, 0, 1));
    const QString sql = QStringLiteral("UPDATE TABELLE SET DATAMOD = ") + a
                        + QStringLiteral(" WHERE (TABELLA = 'FOTOCOPY') AND (DATAMOD >= ") + b
                        + QStringLiteral(") AND (DATAMOD <= ") + c + QStringLiteral(")");
    if (!dbCatalogo->execute(sql))
        return false; // the picture removal below belongs to the same one-off step
    const QString obsoleta = files::fileIn(PercorsoImmaginiAcc, QStringLiteral("SG_SepFronte_0.jpg"));
    if (esisteFile(obsoleta))
        eliminaNonForzato(obsoleta);
    return true;
}

void ImpostaProgrammaInEsecuzione(const QString& percorso) { programmaInEsecuzione = percorso; }

QString nomeCartellaIllegibile(const QString& cartella)
{
    if (!cartella.isEmpty())
        return cartella.contains(QChar::ReplacementCharacter) && !QFileInfo(cartella).isDir() ? cartella : QString();
    QByteArray eseguibile(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", eseguibile.data(), size_t(eseguibile.size()));
    if (n <= 0)
        return QString();
    eseguibile.truncate(n);
    const QByteArray nome = eseguibile.left(std::max<qsizetype>(eseguibile.lastIndexOf('/'), 1));
    const QString letto = QString::fromUtf8(nome);
    return letto.toUtf8() != nome ? letto : QString();
}

EsitoAvvio AvvioDati(const QString& cartellaProgramma)
{
    ImpostaPercorsi(cartellaProgramma);

    // Said before anything is looked for: every path would name another folder, and
    // what it made there (the data package's catalogue) would be somebody else's.
    if (const QString illegibile = nomeCartellaIllegibile(cartellaProgramma); !illegibile.isEmpty()) {
        seams::messaggi().avviso(1034, {QStringLiteral("|1"), QDir::toNativeSeparators(illegibile)},
                                 seams::Icona::Errore);
        return EsitoAvvio::NomeIllegibile;
    }

    // No catalogue: start the data package when it is there, and end without a window.
    if (!esisteFile(PercorsoDB)) {
        const QString dati = files::below(QStringLiteral("dati"));
        if (esisteFile(dati))
            seams::avviatore().avviaProgramma(dati, {}, CartellaProgramma);
        return EsitoAvvio::DatabaseMancante;
    }

    if (!unicaIstanza()) {
        // An update's install of this folder holds the catalogue file too, with the
        // folder: that is what is said then.
        if (giornale::BloccoCartella cartella(CartellaProgramma);
            !cartella.prendi(giornale::BloccoCartella::Modo::Condiviso)) {
            seams::messaggi().messaggio(1015, seams::Icona::Informazione);
            return EsitoAvvio::InAggiornamento;
        }
        seams::messaggi().messaggio(1004, seams::Icona::Informazione);
        return EsitoAvvio::GiaAperto;
    }

    // Documents a run moved aside before the program was ended half-way return under
    // their names ("Voir le catalogue" looks for CatalogoZT.PDF).
    controllipdf::ripristinaInterrotti(files::below(QStringLiteral("\\STAMPE")));

    // An update cut off half-way leaves the folder neither old nor new: it is undone (or
    // finished) before anything of the folder is read or checked against the server.
    const Eseguibile eseguibile = eseguibileInEsecuzione();
    cartellaInUso = std::make_unique<giornale::BloccoCartella>(CartellaProgramma);
    // What a killed writer left in the folder and in DB/ (the data package's catalogue,
    // a key file, a program file): swept only while no other program works there.
    if (cartellaInUso->prendi(giornale::BloccoCartella::Modo::Esclusivo))
        spazzaTemporanei();
    const giornale::Ripresa ripresa = giornale::riprendiAllAvvio(CartellaProgramma, cartellaInUso.get(),
                                                                 bloccoIstanza.get());
    switch (ripresa) {
    case giornale::Ripresa::Nulla:
        break;
    case giornale::Ripresa::FileInUso:
        // A catalogue of another program folder has a file the undo puts back open (the
        // same catalogue file, through a link): as with this folder's own catalogue.
        seams::messaggi().messaggio(1004, seams::Icona::Informazione);
        lasciaBlocchi();
        return EsitoAvvio::GiaAperto;
    case giornale::Ripresa::Occupata:
        seams::messaggi().messaggio(1015, seams::Icona::Informazione);
        lasciaBlocchi();
        return EsitoAvvio::InAggiornamento;
    case giornale::Ripresa::Annullata:
        seams::messaggi().messaggio(1011, seams::Icona::Informazione);
        break;
    case giornale::Ripresa::Completata:
        seams::messaggi().messaggio(1012, seams::Icona::Informazione);
        break;
    case giornale::Ripresa::NonRiuscita:
        seams::messaggi().messaggio(1013, seams::Icona::Errore);
        break;
    case giornale::Ripresa::NonCompletata:
        seams::messaggi().messaggio(1019, seams::Icona::Errore);
        break;
    case giornale::Ripresa::CopiaPerduta:
        seams::messaggi().messaggio(1018, seams::Icona::Errore);
        break;
    case giornale::Ripresa::Illeggibile:
        seams::messaggi().messaggio(1014, seams::Icona::Errore);
        break;
    }

    if (ripresa != giornale::Ripresa::Nulla && ripresa != giornale::Ripresa::Illeggibile) {
        // The playback may have put another catalogue file under the name: the instance
        // lock held the one it replaced, and is taken again on the file there now.
        if (!unicaIstanza()) {
            seams::messaggi().messaggio(1004, seams::Icona::Informazione);
            lasciaBlocchi();
            return EsitoAvvio::GiaAperto;
        }
        // This program is not the one the folder now holds: that one starts instead, with
        // the same arguments, once this one has let the folder go.
        if (eseguibileCambiato(eseguibile)) {
            qCInfo(lcCore) << "the program's own file was put back by the start: it is started again"
                           << eseguibile.percorso;
            lasciaBlocchi();
            const QStringList argomenti = QCoreApplication::instance() ? QCoreApplication::arguments().mid(1)
                                                                       : QStringList();
            if (!seams::avviatore().avviaProgramma(eseguibile.percorso, argomenti, CartellaProgramma))
                qCInfo(lcCore) << "the program put back could not be started:" << eseguibile.percorso;
            return EsitoAvvio::Riavviato;
        }
    }

    AggiornaUpdater();

    if (const db::Esito<void> aperto = apriCatalogo(); !aperto.ok()) {
        guasti::segnala(PercorsoDB, aperto.fault());
        lasciaBlocchi();
        return EsitoAvvio::DatabaseGuasto;
    }

    // Only the last level is created: without \Img\ the creations fail silently.
    for (const QString* cartella : {&PercorsoGrChiave_G, &PercorsoGrChiave_T, &PercorsoKitOpz_G, &PercorsoKitOpz_T,
                                    &PercorsoDup_G, &PercorsoDup_T, &PercorsoTipoParte_G, &PercorsoTipoParte_T}) {
        const QString p = senzaSeparatoreFinale(*cartella);
        if (!QFileInfo(p).isDir())
            files::makeFolder(p);
    }

    // A template that cannot be read whole changes nothing: the user is told, and the
    // file stays where it is for a later look instead of being deleted.
    const QString modello = files::below(QStringLiteral("DBAux.xdb"));
    if (esisteFile(modello)) {
        if (const db::Esito<void> unito = AggiornaStrutturaDB(modello, PercorsoDB, true, false); unito.ok())
            eliminaNonForzato(modello);
        else
            guasti::segnalaModello(modello, unito.fault());
    }

    for (const auto& t : kTabelleAccessori)
        RegistraTabella(QString::fromLatin1(t.tabella), QString::fromLatin1(t.chiave));

    if (dbCatalogo) {
        VerificaQuery(*dbCatalogo);
        schema::RimuoviTabelleRicercaSuperate(*dbCatalogo);
        schema::AssicuraIndiciRicerca(*dbCatalogo);
    }

    CorreggiDataFoto();
    return EsitoAvvio::Continua;
}

void CaricaTitoli()
{
    TitoloIndice = TestoRisorsa(116);
    TitoloComparativi = TestoRisorsa(117);
    TitoloIndiceAcc = TestoRisorsa(118);
}

void ChiudiDati()
{
    if (rsOpzioni)
        rsOpzioni->close();
    rsOpzioni.reset();
    if (dbCatalogo)
        dbCatalogo->close();
    dbCatalogo.reset();
    lasciaBlocchi();
    TitoloIndice.clear();
    TitoloIndiceAcc.clear();
    TitoloComparativi.clear();
}

QString CartellaDiLavoro(const QString& percorso)
{
    const int i = std::max(percorso.lastIndexOf(QLatin1Char('/')), percorso.lastIndexOf(QLatin1Char('\\')));
    return i < 0 ? QString() : percorso.left(i + 1);
}

void ApriDocumento(const QString& percorso) { seams::avviatore().apriDocumento(percorso, CartellaDiLavoro(percorso)); }
