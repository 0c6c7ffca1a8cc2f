// An update's install cut off half-way, and two updaters on one folder. The install
// runs in a process of its own (support/installatore) that the test kills, or stops,
// at named points; then the updater's start or the catalogue's start must leave the
// folder wholly the old release or wholly the new one, its key file agreeing, and the
// install log must know every file and folder the update added.

#include "support/esito_prova.h"
#include "support/fixture.h"
#include "support/scripted_seams.h"

#include "core/giornaleaggiornamento.h"
#include "core/istanza.h"
#include "core/modulomain.h"
#include "installer/cartelle.h"
#include "installer/disinstallazione.h"
#include "installer/registro.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/sostituzione.h"
#include "updater/avvio.h"
#include "updater/avvisi.h"
#include "updater/installazione.h"
#include "updater/testi.h"

#include <zip.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

using namespace updater;

namespace {

constexpr int kSostituiti = 20; // bin/fNN, replaced
constexpr int kAggiunti = 10;   // Nuova/sub/gNN, added with their folders
// Tessaro02, its version file, the replaced files, the merged database, the added files.
constexpr int kPassi = 2 + kSostituiti + 1 + kAggiunti;
constexpr int kPassoUnione = 2 + kSostituiti + 1;

class AvvisiScriptati : public Avvisi {
public:
    void messaggio(const QString& testo, IconaAvviso, const QString&) override { testi << testo; }
    bool riprova(const QString& testo, const QString&) override
    {
        testi << testo;
        return false;
    }
    QStringList testi;
};

QByteArray leggi(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void scrivi(const QString& p, const QByteArray& b)
{
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}

bool zippa(const QString& percorso, const QList<QPair<QByteArray, QByteArray>>& voci)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(percorso).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const auto& v : voci) {
        zip_source_t* s = zip_source_buffer(z, v.second.constData(), v.second.size(), 0);
        if (zip_file_add(z, v.first.constData(), s, ZIP_FL_ENC_UTF_8) < 0) {
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

QStringList recordSub(int m, const QString& nome, const QString& tipo, const QString& destinazione, bool backup = false)
{
    return {QString("@SubFile_1_%1").arg(m),
            "Name: " + nome,
            "Type: " + tipo,
            "Size: 1",
            "Date: 01/02/2012",
            "Destination: " + destinazione,
            "DLLRegister: False",
            QString("Backup: %1").arg(backup ? "True" : "False"),
            "Overwrite: False",
            "ImportQuery: False",
            "ImportTable: False"};
}

QString nomeSostituito(int i) { return QString("bin/f%1").arg(i, 2, 10, QChar('0')); }
QString nomeAggiunto(int i) { return QString("Nuova/sub/g%1").arg(i, 2, 10, QChar('0')); }

// The program folder's files and folders with their contents, without what the update
// leaves alone or changes by rules of its own (the data folders, the key file and the
// install log, checked apart).
QMap<QString, QByteArray> istantanea(const QString& cartella)
{
    static const QStringList fuori = {"Temp", "Backup", "DB", "Img", "IMMAGINI", "STAMPE"};
    QMap<QString, QByteArray> r;
    QDirIterator it(cartella, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        const QString rel = QDir(cartella).relativeFilePath(p);
        if (fuori.contains(rel.section('/', 0, 0)) || rel == "Vostrel.cfg" || rel == "ST6UNST.LOG")
            continue;
        r[rel] = it.fileInfo().isDir() ? QByteArray("<folder>") : leggi(p);
    }
    return r;
}

// Our temporaries anywhere below `cartella`.
QStringList temporanei(const QString& cartella)
{
    QStringList r;
    QDirIterator it(cartella, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (files::isOurTemporary(it.fileName()))
            r << it.filePath();
    }
    return r;
}

// Every entry below Temp/ (the downloads, the unpacked archives, the copies) with its
// size, sorted: what a refused install must leave as it found it.
QStringList contenutoTemp(const QString& temp)
{
    QStringList r;
    QDirIterator it(temp, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        r << it.filePath() + " " + QString::number(it.fileInfo().size());
    }
    r.sort();
    return r;
}

// The points a whole install reaches, in order (filled once by initTestCase).
QStringList puntiInstallazione;

// "sostituzione:scritto#n" for the first replacement written after point `dopo`: a kill
// there leaves that write's temporary behind.
QString scrittoDopo(const QString& dopo)
{
    int n = 0;
    bool passato = false;
    for (const QString& punto : puntiInstallazione) {
        passato = passato || punto == dopo;
        if (punto != "sostituzione:scritto")
            continue;
        ++n;
        if (passato)
            return QString("sostituzione:scritto#%1").arg(n);
    }
    return QString();
}

} // namespace

class TestInterruzioni : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void uccisoARiprendere_data();
    void uccisoARiprendere();
    void secondoAggiornamento_data();
    void secondoAggiornamento();
    void uccisoDuranteLeCopie_data();
    void uccisoDuranteLeCopie();
    void disinstallaDopoUnaInterruzione();
    void catalogoAperto();
    void bloccoDellaCartella();
    void guastiAllaConferma_data();
    void guastiAllaConferma();
    void copiaNonRipristinabile();
    void copiaPerduta();
    void giornaleIllegibile_data();
    void giornaleIllegibile();
    void giornaleNonScritto_data();
    void giornaleNonScritto();
    void cartelleCollegate_data();
    void cartelleCollegate();
    void collegamentoNonAmmesso();
    void istanzaDopoLaRipresa();
    void programmaRimesso_data();
    void programmaRimesso();
    void temporaneiDiTemp_data();
    void temporaneiDiTemp();
    void catalogoDiUnAltraCartella_data();
    void catalogoDiUnAltraCartella();
    void collegamentiDelGiornale_data();
    void collegamentiDelGiornale();

private:
    QString p(const QString& rel) const { return tmp->filePath(rel); }
    QByteArray fileChiavi() const;
    // Starts the install process; `punto` names where it is killed (or stopped, `ferma`).
    void avvia(QProcess& processo, const QString& punto, bool ferma = false, const QString& guasto = QString());
    // Uninstalls the folder as Uninstall and st6unst do, the data deleted.
    void disinstalla();
    // A last target that cannot be installed (its folder is a file): the run fails after
    // every other target is in place.
    void aggiungiFallimento();
    // Waits for the install process to reach its stopping point.
    bool attendiFermo(QProcess& processo, const QString& punto);
    // A start of the updater in this process: the folder taken, an interrupted install
    // finished first. What it said goes to avvisiProva.
    bool avvioUpdater();
    // The folder is the old release, or the new one, whole.
    void vecchia(bool dbIntatto);
    void nuova();
    // A planted journal: each start says it cannot be read and nothing is touched.
    void provaGiornaleIllegibile(QByteArray giornale, bool catalogo);
    // The next start (the catalogue's or the updater's) plays the journal back: nothing to
    // do (0), the old release restored (1) or the new one completed (2), said and found.
    void riprendiEVerifica(bool catalogo, int esito);

    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<SeamsDiProva> seams;
    AvvisiScriptati avvisiProva;
    QMap<QString, QByteArray> prima, dopo;
    QByteArray dbPrima;
    QByteArray logPrima;
};

QByteArray TestInterruzioni::fileChiavi() const
{
    return "@Application.Name : Vostrel_SPA\r\n@Application.Relise : 1.0.2\r\n"
           "@Application.FileName : Tessaro02\r\n@Server.IP : 127.0.0.1\r\n@Server.Port : 1\r\n"
           "@Server.HostName : aggiornamenti.prova\r\n";
}

void TestInterruzioni::initTestCase()
{
    // Where a whole install writes its files: the kills during the copies land there.
    init();
    QProcess installa;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VOSTREL_PROVA_TRACCIA", "1");
    env.remove("VOSTREL_PROVA_INTERRUZIONE");
    installa.setProcessEnvironment(env);
    installa.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    installa.start(QStringLiteral(VO_INSTALLATORE), {tmp->path()});
    QVERIFY(installa.waitForFinished(120000));
    const QByteArray uscita = installa.readAllStandardOutput();
    QVERIFY2(uscita.endsWith("esito 0\n"), uscita.constData());
    for (const QByteArray& riga : uscita.split('\n'))
        if (riga.startsWith("punto "))
            puntiInstallazione << QString::fromUtf8(riga.mid(6));
    nuova();
    cleanup();
}

void TestInterruzioni::init()
{
    tmp.reset(new QTemporaryDir);
    QVERIFY(!buildFixture(*tmp, 8, false).isEmpty());
    files::setProgramFolder(tmp->path());
    seams.reset(new SeamsDiProva);
    avvisiProva = AvvisiScriptati();
    installaAvvisi(&avvisiProva);

    // The old release, as the setup installed it.
    installer::RegistroInstallazione log;
    log.cartella = tmp->path();
    scrivi(p("Vostrel.cfg"), fileChiavi());
    scrivi(p("Tessaro02"), "old program");
    scrivi(p("Tessaro02.version"), "1.0.0.2\n");
    for (int i = 0; i < kSostituiti; ++i)
        scrivi(p(nomeSostituito(i)), "old " + QByteArray::number(i));
    for (const QString f : {"Vostrel.cfg", "Tessaro02", "Tessaro02.version", "ST6UNST.LOG"})
        log.file << p(f);
    for (int i = 0; i < kSostituiti; ++i)
        log.file << p(nomeSostituito(i));
    log.cartelleCreate << tmp->path() << p("bin");
    QVERIFY(log.scrivi(p("ST6UNST.LOG")).ok());
    logPrima = leggi(p("ST6UNST.LOG"));

    // The new release, downloaded: an archive and the manifest, in Temp/.
    const QString modello = p("modello.xdb");
    {
        VO_VALORE(auto d, db::Database::create(modello));
        QVERIFY(d);
        db::TableDef t;
        t.name = "NUOVA";
        t.fields = {{"IDNUOVA", db::dbLong}};
        QVERIFY(d->createTable(t));
    }
    QList<QPair<QByteArray, QByteArray>> voci{{"Tessaro02", "new program"}, {"Tessaro02.version", "1.0.0.3\n"}};
    QStringList sub = recordSub(1, "Tessaro02", "EXE", "<AppPath>\\Tessaro02", true)
                      + recordSub(2, "Tessaro02.version", "TXT", "<AppPath>\\Tessaro02.version");
    int m = 3;
    for (int i = 0; i < kSostituiti; ++i) {
        voci.append({QFile::encodeName(nomeSostituito(i)), "new " + QByteArray::number(i)});
        sub += recordSub(m++, nomeSostituito(i), "DLL", "<AppPath>\\" + QString(nomeSostituito(i)).replace('/', '\\'));
    }
    voci.append({"Catalogo.xdb", leggi(modello)});
    sub += recordSub(m++, "Catalogo.xdb", "MDB", "<AppPath>\\DB\\CatalogoZT.xdb");
    for (int i = 0; i < kAggiunti; ++i) {
        voci.append({QFile::encodeName(nomeAggiunto(i)), "added " + QByteArray::number(i)});
        sub += recordSub(m++, nomeAggiunto(i), "TXT", "<AppPath>\\" + QString(nomeAggiunto(i)).replace('/', '\\'));
    }
    QFile::remove(modello);
    QVERIFY(QDir().mkpath(p("Temp")));
    QVERIFY(zippa(p("Temp/Dati.zip"), voci));
    QStringList manifesto = {"UpD@UPD_NX OK",
                             "",
                             "",
                             "Name: Vostrel_SPA",
                             "Relise: 1.0.3",
                             "Description: Catalogo 2012",
                             "Company: Vostrel S.p.A.",
                             "Size: 2048",
                             "",
                             "Note",
                             "Msg_ENG:",
                             "Msg_TED:",
                             "Msg_SPA:",
                             "Msg_FRA:",
                             "@File_1",
                             "Name: Dati.zip",
                             "Type: ZIP",
                             "Size: 0",
                             "Date: 01/02/2012",
                             "Source: aggiornamenti/Dati.zip",
                             "Destination: <AppPath>\\Temp\\"};
    scrivi(p("Temp/Update.txt"), ((manifesto + sub).join("\r\n") + "\r\n").toUtf8());

    prima = istantanea(tmp->path());
    dopo = prima;
    dopo["Tessaro02"] = "new program";
    dopo["Tessaro02.version"] = "1.0.0.3\n";
    for (int i = 0; i < kSostituiti; ++i)
        dopo[nomeSostituito(i)] = "new " + QByteArray::number(i);
    dopo["Nuova"] = dopo["Nuova/sub"] = "<folder>";
    for (int i = 0; i < kAggiunti; ++i)
        dopo[nomeAggiunto(i)] = "added " + QByteArray::number(i);
    // The database as the install process finds it, once its start has read the proxy.
    AvvioUpdate({});
    dbPrima = leggi(fixtureDatabase(tmp->path()));
}

void TestInterruzioni::cleanup()
{
    RilasciaCartella();
    ChiudiDati();
    installaAvvisi(nullptr);
    seams.reset();
}

void TestInterruzioni::avvia(QProcess& processo, const QString& punto, bool ferma, const QString& guasto)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VOSTREL_PROVA_INTERRUZIONE", punto);
    env.insert("VOSTREL_PROVA_GUASTO", guasto);
    env.remove("VOSTREL_PROVA_TRACCIA");
    if (ferma)
        env.insert("VOSTREL_PROVA_FERMA", "1");
    else
        env.remove("VOSTREL_PROVA_FERMA");
    processo.setProcessEnvironment(env);
    processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processo.start(QStringLiteral(VO_INSTALLATORE), {tmp->path()});
    QVERIFY(processo.waitForStarted(30000));
}

bool TestInterruzioni::attendiFermo(QProcess& processo, const QString& punto)
{
    const QByteArray atteso = "fermo " + punto.toUtf8() + "\n";
    QByteArray letto;
    return QTest::qWaitFor(
               [&] {
                   letto += processo.readAllStandardOutput();
                   return letto.contains(atteso) || processo.state() == QProcess::NotRunning;
               },
               60000)
           && letto.contains(atteso);
}

bool TestInterruzioni::avvioUpdater()
{
    if (!PrendiCartella())
        return false;
    const bool ok = RiprendiInterrotto();
    RilasciaCartella();
    return ok;
}

void TestInterruzioni::vecchia(bool dbIntatto)
{
    QCOMPARE(istantanea(tmp->path()), prima);
    // The install log's entries for what the update added went with the undo.
    QCOMPARE(leggi(p("ST6UNST.LOG")), logPrima);
    QVERIFY(leggi(p("Vostrel.cfg")).contains("@Application.Relise : 1.0.2\r\n"));
    QVERIFY(!leggi(p("Vostrel.cfg")).contains("Application.Company"));
    if (dbIntatto)
        QCOMPARE(leggi(fixtureDatabase(tmp->path())), dbPrima);
    VO_VALORE(auto db, db::Database::open(fixtureDatabase(tmp->path())));
    QVERIFY(db);
    QVERIFY(!db->tableDef("NUOVA").has_value());
}

void TestInterruzioni::nuova()
{
    QCOMPARE(istantanea(tmp->path()), dopo);
    QVERIFY(leggi(p("Vostrel.cfg")).contains("@Application.Relise : 1.0.3\r\n"));
    QVERIFY(leggi(p("Vostrel.cfg")).contains("@Application.Company : Vostrel S.p.A.\r\n"));
    VO_VALORE(auto db, db::Database::open(fixtureDatabase(tmp->path())));
    QVERIFY(db);
    QVERIFY(db->tableDef("NUOVA").has_value());
    QVERIFY(QFileInfo(p("Tessaro02")).isExecutable());
    // The uninstaller knows every file and folder the update added.
    installer::RegistroInstallazione log;
    QVERIFY(installer::RegistroInstallazione::leggi(p("ST6UNST.LOG"), &log));
    for (int i = 0; i < kAggiunti; ++i)
        QVERIFY2(log.file.contains(p(nomeAggiunto(i))), qPrintable(nomeAggiunto(i)));
    QVERIFY(log.cartelleCreate.contains(p("Nuova")));
    QVERIFY(log.cartelleCreate.contains(p("Nuova/sub")));
    QVERIFY(!QFileInfo::exists(p("Temp/.ripristino")));
}

void TestInterruzioni::riprendiEVerifica(bool catalogo, int esito)
{
    if (catalogo) {
        QCOMPARE(AvvioDati(tmp->path()), EsitoAvvio::Continua);
        const QVector<QVector<int>> detti = {{}, {1011}, {1012}};
        QCOMPARE(seams->messaggi.numeri, detti.at(esito));
        ChiudiDati();
    } else {
        QVERIFY(avvioUpdater());
        const QList<QStringList> detti = {{}, {TestoUpdate(22)}, {TestoUpdate(23)}};
        QCOMPARE(avvisiProva.testi, detti.at(esito));
    }
    if (esito == 2)
        nuova();
    else
        vecchia(!catalogo);
}

void TestInterruzioni::uccisoARiprendere_data()
{
    QTest::addColumn<QString>("punto");
    QTest::addColumn<bool>("fallisce"); // a last target that cannot be installed: the run undoes itself
    QTest::addColumn<bool>("catalogo"); // the catalogue's start heals, not the updater's
    QTest::addColumn<int>("esito");     // 0 nothing to do, 1 the old release back, 2 the new one finished

    const QList<std::tuple<QString, bool, int>> punti
        = {{"copie", false, 0},                                  // copies made, no journal yet
           {"giornale", false, 1},                               // journal written, nothing changed
           {"file:1", false, 1},                                 // the main program replaced
           {"file:12", false, 1},                                // half the files
           {QString("file:%1").arg(kPassoUnione), false, 1},     // the database merged
           {QString("file:%1").arg(kPassi), false, 1},           // every file, not yet confirmed
           {"conferma", false, 2},                               // confirmed, key file not written
           {"chiavi", false, 2},                                 // key file written, journal not removed
           {"ripristino:5", true, 1},                            // killed while undoing a failed run
           {QString("ripristino:%1").arg(kPassi + 1), true, 1}}; // its undo done, journal not removed
    for (const auto& [punto, fallisce, esito] : punti) {
        QTest::newRow(qPrintable("updater, " + punto)) << punto << fallisce << false << esito;
        QTest::newRow(qPrintable("catalogue, " + punto)) << punto << fallisce << true << esito;
    }
}

void TestInterruzioni::uccisoARiprendere()
{
    QFETCH(QString, punto);
    QFETCH(bool, fallisce);
    QFETCH(bool, catalogo);
    QFETCH(int, esito);
    if (fallisce) {
        // Its folder is a file: the last target fails after all the others were installed.
        aggiungiFallimento();
    }
    QProcess installa;
    avvia(installa, punto);
    QVERIFY(installa.waitForFinished(120000));
    // Killed at that very point, not ended some other way.
    QCOMPARE(installa.exitStatus(), QProcess::CrashExit);
    QVERIFY(!punto.startsWith("file:") || QFileInfo::exists(giornale::percorso(tmp->path())));

    riprendiEVerifica(catalogo, esito);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!QFileInfo::exists(giornale::percorso(tmp->path())));
    // The copies went with the journal (cut off before the journal, they wait for the next
    // run to empty Temp/).
    QCOMPARE(QFileInfo::exists(p("Temp/.ripristino")), esito == 0);

    // A second start finds nothing left to do.
    avvisiProva.testi.clear();
    QVERIFY(avvioUpdater());
    QVERIFY(avvisiProva.testi.isEmpty());
}

void TestInterruzioni::secondoAggiornamento_data()
{
    QTest::addColumn<bool>("fallisce");
    QTest::newRow("the first completes") << false;
    QTest::newRow("the first fails and undoes itself") << true;
}

void TestInterruzioni::secondoAggiornamento()
{
    QFETCH(bool, fallisce);
    if (fallisce) {
        aggiungiFallimento();
    }
    QProcess primo;
    avvia(primo, "file:5", true);
    QVERIFY(attendiFermo(primo, "file:5"));
    auto continua = qScopeGuard([&primo] { ::kill(pid_t(primo.processId()), SIGCONT); });

    const QStringList tempPrima = contenutoTemp(p("Temp"));
    QVERIFY(tempPrima.size() > kPassi);

    // A second updater, in a process of its own and in this one, is refused and touches
    // nothing.
    QProcess secondo;
    avvia(secondo, QString());
    QVERIFY(secondo.waitForFinished(60000));
    QCOMPARE(secondo.exitCode(), 3);
    QCOMPARE(secondo.readAllStandardOutput(), QByteArray("occupata\n"));
    QVERIFY(!PrendiCartella());
    // The catalogue does not start on a folder being installed into.
    QCOMPARE(AvvioDati(tmp->path()), EsitoAvvio::InAggiornamento);
    QCOMPARE(seams->messaggi.numeri, QVector<int>{1015});
    QCOMPARE(contenutoTemp(p("Temp")), tempPrima);
    QVERIFY(QFileInfo::exists(giornale::percorso(tmp->path())));

    continua.dismiss();
    ::kill(pid_t(primo.processId()), SIGCONT);
    QVERIFY(primo.waitForFinished(120000));
    QCOMPARE(primo.exitStatus(), QProcess::NormalExit);
    const QByteArray uscita = primo.readAllStandardOutput();
    if (fallisce) {
        QVERIFY2(uscita.endsWith(("messaggio " + TestoUpdate(20) + "\nesito 1\n").toUtf8()), uscita.constData());
        vecchia(true);
    } else {
        QVERIFY2(uscita.endsWith("esito 0\n"), uscita.constData());
        nuova();
    }
    QVERIFY(PrendiCartella());
}

void TestInterruzioni::aggiungiFallimento()
{
    scrivi(p("Bloccato"), "a file");
    prima["Bloccato"] = dopo["Bloccato"] = "a file";
    QByteArray m = leggi(p("Temp/Update.txt"));
    m += (recordSub(kPassi + 1, "Tessaro02", "TXT", "<AppPath>\\Bloccato\\x.txt").join("\r\n") + "\r\n").toUtf8();
    scrivi(p("Temp/Update.txt"), m);
}

void TestInterruzioni::disinstalla()
{
    QCOMPARE(installer::nomeGiornaleAggiornamento(), giornale::nomeGiornale());
    installer::dimenticaAggiornamento(tmp->path());
    installer::eliminaCartelleDati(tmp->path(), installer::cartelleDatiUninstall());
    QStringList rimasti;
    QVERIFY(installer::rimuoviInstallazione(p("ST6UNST.LOG"), &rimasti).ok());
    QVERIFY2(rimasti.isEmpty(), qPrintable(rimasti.join(", ")));
    QVERIFY2(!QFileInfo::exists(tmp->path()),
             qPrintable(
                 QDir(tmp->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(", ")));
}

void TestInterruzioni::uccisoDuranteLeCopie_data()
{
    QTest::addColumn<QString>("dopoIl"); // the point after which the killed write comes
    QTest::addColumn<bool>("catalogo");
    QTest::newRow("the backup copy, updater") << "giornale" << false;
    QTest::newRow("a replaced file, catalogue") << "file:3" << true;
    QTest::newRow("an added file in a new folder, updater") << QString("file:%1").arg(kPassoUnione) << false;
    QTest::newRow("an added file in a new folder, catalogue") << QString("file:%1").arg(kPassoUnione) << true;
}

void TestInterruzioni::uccisoDuranteLeCopie()
{
    QFETCH(QString, dopoIl);
    QFETCH(bool, catalogo);
    const QString punto = scrittoDopo(dopoIl);
    QVERIFY(!punto.isEmpty());
    QProcess installa;
    avvia(installa, punto);
    QVERIFY(installa.waitForFinished(120000));
    QCOMPARE(installa.exitStatus(), QProcess::CrashExit);
    // Cut off in the middle of a write: its temporary is there.
    QCOMPARE(temporanei(tmp->path()).size(), 1);

    if (catalogo) {
        QCOMPARE(AvvioDati(tmp->path()), EsitoAvvio::Continua);
        QCOMPARE(seams->messaggi.numeri, QVector<int>{1011});
        ChiudiDati();
    } else {
        QVERIFY(avvioUpdater());
        QCOMPARE(avvisiProva.testi, QStringList{TestoUpdate(22)});
    }
    vecchia(!catalogo);
    QVERIFY2(temporanei(tmp->path()).isEmpty(), qPrintable(temporanei(tmp->path()).join(", ")));
    QVERIFY(!QFileInfo::exists(p("Nuova")));
    QVERIFY(!QFileInfo::exists(p("Backup")));
    QVERIFY(!QFileInfo::exists(giornale::percorso(tmp->path())));
    disinstalla();
}

void TestInterruzioni::disinstallaDopoUnaInterruzione()
{
    // Uninstalled before any start has played the journal back: the journal, the
    // temporary, the files and folders the update added all go.
    QProcess installa;
    avvia(installa, scrittoDopo(QString("file:%1").arg(kPassoUnione + 2)));
    QVERIFY(installa.waitForFinished(120000));
    QCOMPARE(installa.exitStatus(), QProcess::CrashExit);
    QCOMPARE(temporanei(tmp->path()).size(), 1);
    QVERIFY(QFileInfo::exists(giornale::percorso(tmp->path())));
    QVERIFY(QFileInfo::exists(p(nomeAggiunto(1))));
    disinstalla();
}

void TestInterruzioni::catalogoAperto()
{
    // A catalogue open on the folder (this process): the install says so, and on Cancel
    // changes nothing.
    QCOMPARE(AvvioDati(tmp->path()), EsitoAvvio::Continua);
    const QStringList tempPrima = contenutoTemp(p("Temp"));
    const QByteArray chiaviPrima = leggi(p("Vostrel.cfg"));
    QProcess installa;
    avvia(installa, QString());
    QVERIFY(installa.waitForFinished(60000));
    QCOMPARE(installa.exitCode(), 5);
    QCOMPARE(installa.readAllStandardOutput(), ("messaggio " + TestoUpdate(27) + "\nannullata\n").toUtf8());
    QCOMPARE(istantanea(tmp->path()), prima);
    QCOMPARE(contenutoTemp(p("Temp")), tempPrima);
    QCOMPARE(leggi(p("Vostrel.cfg")), chiaviPrima);
    QVERIFY(!QFileInfo::exists(giornale::percorso(tmp->path())));

    // Once it is closed, the same update installs.
    ChiudiDati();
    avvia(installa, QString());
    QVERIFY(installa.waitForFinished(120000));
    const QByteArray uscita = installa.readAllStandardOutput();
    QVERIFY2(uscita.endsWith("esito 0\n"), uscita.constData());
    nuova();
}

void TestInterruzioni::bloccoDellaCartella()
{
    using Modo = giornale::BloccoCartella::Modo;
    giornale::BloccoCartella catalogo(tmp->path()), altro(tmp->path()), installa(tmp->path());
    QVERIFY(catalogo.prendi(Modo::Condiviso));
    QVERIFY(altro.prendi(Modo::Condiviso));
    QVERIFY(!installa.prendi(Modo::Esclusivo));
    altro.lascia();
    QVERIFY(!installa.prendi(Modo::Esclusivo));

    // The catalogue hands over to the updater by starting it and ending: the program it
    // starts does not keep the folder.
    QProcess figlio;
    figlio.start("cat", {});
    QVERIFY(figlio.waitForStarted(30000));
    catalogo.lascia();
    QVERIFY(installa.prendi(Modo::Esclusivo));
    QVERIFY(!catalogo.prendi(Modo::Condiviso));
    QCOMPARE(AvvioDati(tmp->path()), EsitoAvvio::InAggiornamento);
    QCOMPARE(seams->messaggi.numeri, QVector<int>{1015});
    figlio.closeWriteChannel();
    QVERIFY(figlio.waitForFinished(30000));
    installa.lascia();
    QVERIFY(catalogo.prendi(Modo::Condiviso));
}

void TestInterruzioni::guastiAllaConferma_data()
{
    QTest::addColumn<QString>("guasto");
    QTest::addColumn<QString>("punto"); // a kill after the failure; empty: none
    QTest::addColumn<int>("esitoRun");  // the run's outcome (EsitoInstallazione::Tipo); -1 killed
    QTest::addColumn<int>("testoRun");  // what the run said
    QTest::addColumn<int>("esito");     // then the next start: 0 nothing, 1 old, 2 new
    QTest::addColumn<bool>("catalogo");

    using T = EsitoInstallazione::Tipo;
    for (const bool catalogo : {false, true}) {
        const QString chi = catalogo ? "catalogue: " : "updater: ";
        QTest::newRow(qPrintable(chi + "key file not writable at confirmation"))
            << "chiavi" << QString() << int(T::DaCompletare) << 29 << 2 << catalogo;
        QTest::newRow(qPrintable(chi + "journal not confirmed, undone"))
            << "giornale:confermato" << QString() << int(T::Annullato) << 20 << 0 << catalogo;
        QTest::newRow(qPrintable(chi + "journal not confirmed, killed once it says installing"))
            << "giornale:confermato"
            << "riscritto" << -1 << 0 << 1 << catalogo;
        QTest::newRow(qPrintable(chi + "journal neither confirmed nor rewritten"))
            << "giornale:confermato,giornale:installazione#2" << QString() << int(T::NonRipristinato) << 24 << 1
            << catalogo;
    }
}

void TestInterruzioni::guastiAllaConferma()
{
    QFETCH(QString, guasto);
    QFETCH(QString, punto);
    QFETCH(int, esitoRun);
    QFETCH(int, testoRun);
    QFETCH(int, esito);
    QFETCH(bool, catalogo);
    QProcess installa;
    avvia(installa, punto, false, guasto);
    QVERIFY(installa.waitForFinished(120000));
    const QByteArray uscita = installa.readAllStandardOutput();
    if (esitoRun < 0) {
        QCOMPARE(installa.exitStatus(), QProcess::CrashExit);
    } else {
        QVERIFY2(uscita.endsWith(QString("messaggio %1\nesito %2\n").arg(TestoUpdate(testoRun)).arg(esitoRun).toUtf8()),
                 uscita.constData());
    }
    if (esitoRun == int(EsitoInstallazione::Tipo::DaCompletare)) {
        // Only forward: every file is the new release, the journal waits to write the key
        // file; while it still cannot be written, each start says so and keeps it.
        QVERIFY(leggi(p("Vostrel.cfg")).contains("@Application.Relise : 1.0.2\r\n"));
        QVERIFY(QFile::remove(p("Vostrel.cfg")));
        QVERIFY(QDir().mkpath(p("Vostrel.cfg/x")));
        if (catalogo) {
            QCOMPARE(AvvioDati(tmp->path()), EsitoAvvio::Continua);
            QCOMPARE(seams->messaggi.numeri, QVector<int>{1019});
            ChiudiDati();
            seams->messaggi.numeri.clear();
        } else {
            QVERIFY(!avvioUpdater());
            QCOMPARE(avvisiProva.testi, QStringList{TestoUpdate(29)});
            avvisiProva.testi.clear();
        }
        QVERIFY(QFileInfo::exists(giornale::percorso(tmp->path())));
        QVERIFY(QDir(p("Vostrel.cfg")).removeRecursively());
    }
    if (esito == 0)
        vecchia(true);
    riprendiEVerifica(catalogo, esito);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!QFileInfo::exists(giornale::percorso(tmp->path())));
    QVERIFY(temporanei(tmp->path()).isEmpty());
}

void TestInterruzioni::copiaNonRipristinabile()
{
    // A copy that cannot be put back for now (a folder stands where its file goes): the
    // failed run says so (text 24) and keeps the journal; each start tries again until
    // it can, then says the old release is back.
    aggiungiFallimento();
    QProcess installa;
    avvia(installa, "file:5", true);
    QVERIFY(attendiFermo(installa, "file:5"));
    QVERIFY(QFile::remove(p("bin/f03")));
    scrivi(p("bin/f03/dentro"), "in the way");
    ::kill(pid_t(installa.processId()), SIGCONT);
    QVERIFY(installa.waitForFinished(120000));
    const QByteArray uscita = installa.readAllStandardOutput();
    QVERIFY2(uscita.endsWith(("messaggio " + TestoUpdate(24) + "\nesito 2\n").toUtf8()), uscita.constData());
    QVERIFY(QFileInfo::exists(giornale::percorso(tmp->path())));
    QCOMPARE(leggi(p("bin/f02")), QByteArray("old 2"));

    QVERIFY(!avvioUpdater());
    QCOMPARE(avvisiProva.testi, QStringList{TestoUpdate(24)});
    QVERIFY(PrendiCartella());
    AvvioUpdate({});
    QVERIFY(GiornaleInSospeso());
    QVERIFY(!SvuotaTemp());
    QVERIFY(QFileInfo::exists(p("Temp/.ripristino")));
    RilasciaCartella();
    QCOMPARE(AvvioDati(tmp->path()), EsitoAvvio::Continua);
    QCOMPARE(seams->messaggi.numeri, QVector<int>{1013});
    ChiudiDati();

    QVERIFY(QDir(p("bin/f03")).removeRecursively());
    avvisiProva.testi.clear();
    QVERIFY(avvioUpdater());
    QCOMPARE(avvisiProva.testi, QStringList{TestoUpdate(22)});
    vecchia(false); // the catalogue has used its database meanwhile
    QVERIFY(temporanei(tmp->path()).isEmpty());
}

void TestInterruzioni::copiaPerduta()
{
    // A copy for undoing lost while the run is stopped: its file can never be put back.
    // The run puts back everything else, says so once in words the user can act on
    // (text 28) and ends the journal; the update run again makes the folder whole.
    aggiungiFallimento();
    const QByteArray manifesto = leggi(p("Temp/Update.txt"));
    QProcess installa;
    avvia(installa, "file:5", true);
    QVERIFY(attendiFermo(installa, "file:5"));
    giornale::Giornale g;
    QCOMPARE(giornale::leggi(tmp->path(), &g), giornale::Lettura::Letta);
    QCOMPARE(g.voci.at(1).percorso, QString("Tessaro02"));
    QVERIFY(QFile::remove(p("Temp/.ripristino/") + g.voci.at(1).copia));
    ::kill(pid_t(installa.processId()), SIGCONT);
    QVERIFY(installa.waitForFinished(120000));
    const QByteArray uscita = installa.readAllStandardOutput();
    QVERIFY2(uscita.endsWith(("messaggio " + TestoUpdate(28) + "\nesito 3\n").toUtf8()), uscita.constData());
    QVERIFY(!uscita.contains(TestoUpdate(20).toUtf8()));
    QVERIFY(!QFileInfo::exists(giornale::percorso(tmp->path())));
    QVERIFY(!QFileInfo::exists(p("Temp/.ripristino")));
    QCOMPARE(leggi(p("bin/f01")), QByteArray("old 1"));
    QCOMPARE(leggi(p("Tessaro02")), QByteArray("new program"));
    QVERIFY(!QFileInfo::exists(p("Nuova")));
    QVERIFY(temporanei(tmp->path()).isEmpty());

    // Said once: the next start has nothing to say.
    QVERIFY(avvioUpdater());
    QVERIFY(avvisiProva.testi.isEmpty());
    QCOMPARE(AvvioDati(tmp->path()), EsitoAvvio::Continua);
    QVERIFY(seams->messaggi.numeri.isEmpty());
    ChiudiDati();

    // The update run again (without the target that failed) installs whole.
    QByteArray senza = manifesto.left(manifesto.lastIndexOf("@SubFile_1_"));
    scrivi(p("Temp/Update.txt"), senza);
    avvia(installa, QString());
    QVERIFY(installa.waitForFinished(120000));
    QVERIFY2(installa.readAllStandardOutput().endsWith("esito 0\n"), "the update run again");
    nuova();
}

void TestInterruzioni::giornaleIllegibile_data()
{
    QTest::addColumn<QByteArray>("giornale");
    const QByteArray testa = "Vostrel update journal\nState: installing\nCopies: Temp/.ripristino\n";
    QTest::newRow("not a journal") << QByteArray("qualcosa\n");
    QTest::newRow("cut short") << testa + "Add: fuori.txt\n";
    QTest::newRow("a path above the folder") << testa + "Add: ../fuori.txt\nEnd\n";
    QTest::newRow("an absolute path") << testa + "Add: /tmp/fuori.txt\nEnd\n";
    QTest::newRow("a copy outside its folder") << testa + "Replace: ../../x\tTessaro02\nEnd\n";
    QTest::newRow("through a link out of the folder") << testa + "Add: uscita/fuori.txt\nEnd\n";
    QTest::newRow("confirmed without its keys")
        << QByteArray("Vostrel update journal\nState: confirmed\nCopies: Temp/.ripristino\nEnd\n");
}

void TestInterruzioni::giornaleNonScritto_data()
{
    QTest::addColumn<QByteArray>("giornale");
    QTest::addColumn<bool>("catalogo"); // the catalogue's start tried too, not only the updater's
    // What the writer never writes: each would have deleted or emptied the user's files.
    const QByteArray testa = "Vostrel update journal\nState: installing\nCopies: Temp/.ripristino\n";
    const QByteArray installa = "Vostrel update journal\nState: installing\n";
    QTest::newRow("copies in DB") << installa + "Copies: DB\nEnd\n" << true;
    QTest::newRow("copies in IMMAGINI") << installa + "Copies: IMMAGINI\nEnd\n" << true;
    QTest::newRow("copies in a folder of Temp") << installa + "Copies: Temp/Dati\nEnd\n" << false;
    QTest::newRow("confirmed, empty keys")
        << QByteArray("Vostrel update journal\nState: confirmed\nCopies: Temp/.ripristino\nKeys: \nEnd\n") << true;
    QTest::newRow("confirmed, keys not base64")
        << QByteArray("Vostrel update journal\nState: confirmed\nCopies: Temp/.ripristino\nKeys: *not*\nEnd\n")
        << false;
    QTest::newRow("keys in an installing journal") << testa + "Keys: QUJD\nEnd\n" << false;
    QTest::newRow("a line cut short") << testa + "Replace: 1\nEnd\n" << false;
    QTest::newRow("a copy not named by its number") << testa + "Replace: Vostrel.cfg\tTessaro02\nEnd\n" << false;
    QTest::newRow("one copy for two files") << testa + "Replace: 1\tTessaro02\nReplace: 1\tbin/f01\nEnd\n" << false;
    QTest::newRow("a folder before a file") << testa + "Folder: Nuova\nAdd: Nuova/x\nEnd\n" << false;
    QTest::newRow("state after the copies")
        << QByteArray("Vostrel update journal\nCopies: Temp/.ripristino\nState: installing\nEnd\n") << false;
    QTest::newRow("the journal itself") << testa + "Add: Update.jnl\nEnd\n" << false;
    QTest::newRow("the copies themselves") << testa + "Add: Temp/.ripristino/1\nEnd\n" << false;
    QTest::newRow("a link deeper in the folder") << testa + "Add: bin/uscita/fuori.txt\nEnd\n" << false;
}

void TestInterruzioni::giornaleIllegibile()
{
    QFETCH(QByteArray, giornale);
    provaGiornaleIllegibile(giornale, true);
}

void TestInterruzioni::giornaleNonScritto()
{
    QFETCH(QByteArray, giornale);
    QFETCH(bool, catalogo);
    provaGiornaleIllegibile(giornale, catalogo);
    giornale::Giornale g;
    QCOMPARE(giornale::leggi(tmp->path(), &g), giornale::Lettura::Illeggibile);
}

void TestInterruzioni::provaGiornaleIllegibile(QByteArray giornale, bool catalogo)
{
    // What a journal names outside the folder is never touched.
    QTemporaryDir fuori;
    scrivi(fuori.filePath("fuori.txt"), "outside");
    QVERIFY(QFile::link(fuori.path(), p("uscita")));
    QVERIFY(QFile::link(fuori.path(), p("bin/uscita")));
    // The user's data and the copies an install would have left.
    scrivi(p("IMMAGINI/foto.jpg"), "picture");
    scrivi(p("DB/note.txt"), "notes");
    scrivi(p("Temp/.ripristino/1"), "copy");
    const QByteArray chiaviPrima = leggi(p("Vostrel.cfg"));
    giornale.replace("../fuori.txt", QDir(tmp->path()).relativeFilePath(fuori.filePath("fuori.txt")).toUtf8());
    giornale.replace("/tmp/fuori.txt", fuori.filePath("fuori.txt").toUtf8());
    scrivi(giornale::percorso(tmp->path()), giornale);

    QVERIFY(!avvioUpdater());
    QCOMPARE(avvisiProva.testi, QStringList{TestoUpdate(26)});
    if (catalogo) {
        QCOMPARE(AvvioDati(tmp->path()), EsitoAvvio::Continua);
        QCOMPARE(seams->messaggi.numeri, QVector<int>{1014});
        ChiudiDati();
    }
    QCOMPARE(leggi(giornale::percorso(tmp->path())), giornale);
    QCOMPARE(leggi(fuori.filePath("fuori.txt")), QByteArray("outside"));
    QCOMPARE(leggi(p("Tessaro02")), QByteArray("old program"));
    QCOMPARE(leggi(p("IMMAGINI/foto.jpg")), QByteArray("picture"));
    QCOMPARE(leggi(p("DB/note.txt")), QByteArray("notes"));
    QVERIFY(QFileInfo::exists(fixtureDatabase(tmp->path())));
    QCOMPARE(leggi(p("Temp/.ripristino/1")), QByteArray("copy"));
    QCOMPARE(leggi(p("Vostrel.cfg")), chiaviPrima);
}

void TestInterruzioni::cartelleCollegate_data()
{
    QTest::addColumn<QString>("cartella"); // kept elsewhere, a link in the program folder
    QTest::addColumn<QString>("punto");
    QTest::addColumn<bool>("catalogo");
    for (const bool catalogo : {false, true}) {
        const QString chi = catalogo ? "catalogue: " : "updater: ";
        QTest::newRow(qPrintable(chi + "Temp, the first file")) << "Temp"
                                                                << "file:1" << catalogo;
        QTest::newRow(qPrintable(chi + "DB, the first file")) << "DB"
                                                              << "file:1" << catalogo;
        QTest::newRow(qPrintable(chi + "DB, merged")) << "DB" << QString("file:%1").arg(kPassoUnione) << catalogo;
    }
}

void TestInterruzioni::cartelleCollegate()
{
    // The program's own folders kept elsewhere: the journal names their paths, its
    // reader takes them, and the next start puts the old release back whole.
    QFETCH(QString, cartella);
    QFETCH(QString, punto);
    QFETCH(bool, catalogo);
    QTemporaryDir altrove;
    const QString vera = altrove.filePath(cartella);
    QVERIFY(QDir().rename(p(cartella), vera));
    QVERIFY(QFile::link(vera, p(cartella)));

    QProcess installa;
    avvia(installa, punto);
    QVERIFY(installa.waitForFinished(120000));
    if (cartella == QLatin1String("Temp")) {
        // The copies are never kept through a link: an install that meets Temp as one
        // (the updater's own start puts a real folder in its place first) is refused
        // before anything changes, and the folder it leads to keeps what it held.
        QCOMPARE(installa.exitStatus(), QProcess::NormalExit);
        QVERIFY(!QFileInfo::exists(giornale::percorso(tmp->path())));
        QVERIFY(QFileInfo(p(cartella)).isSymLink());
        // Refused before the archive was unpacked: nothing was made where the link leads.
        QCOMPARE(QDir(vera).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{"Dati.zip", "Update.txt"}));
        vecchia(true);
        return;
    }
    QCOMPARE(installa.exitStatus(), QProcess::CrashExit);
    giornale::Giornale g;
    QCOMPARE(giornale::leggi(tmp->path(), &g), giornale::Lettura::Letta);

    riprendiEVerifica(catalogo, 1);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QFileInfo(p(cartella)).isSymLink());
    QVERIFY(!QFileInfo::exists(giornale::percorso(tmp->path())));
    QVERIFY(!QFileInfo::exists(p("Temp/.ripristino")));
    QVERIFY(!QFileInfo::exists(p("Backup")));
    QVERIFY(temporanei(tmp->path()).isEmpty());
    QVERIFY(temporanei(altrove.path()).isEmpty());
    // Nothing more to do at the next start.
    avvisiProva.testi.clear();
    QVERIFY(avvioUpdater());
    QVERIFY(avvisiProva.testi.isEmpty());
}

void TestInterruzioni::collegamentoNonAmmesso()
{
    // A folder of the program's files that leads elsewhere: a journal could not name its
    // files, so the update is refused before anything changes, and said so.
    QTemporaryDir altrove;
    QVERIFY(QDir().rename(p("bin"), altrove.filePath("bin")));
    QVERIFY(QFile::link(altrove.filePath("bin"), p("bin")));
    const QStringList tempPrima = contenutoTemp(p("Temp"));
    QProcess installa;
    avvia(installa, QString());
    QVERIFY(installa.waitForFinished(120000));
    const QByteArray uscita = installa.readAllStandardOutput();
    QVERIFY2(uscita.endsWith(QString("messaggio %1\nesito %2\n")
                                 .arg(TestoUpdate(30))
                                 .arg(int(EsitoInstallazione::Tipo::NonInstallato))
                                 .toUtf8()),
             uscita.constData());
    // The old release (the linked folder's files looked at through the link).
    for (int i = 0; i < kSostituiti; ++i)
        QCOMPARE(leggi(p(nomeSostituito(i))), "old " + QByteArray::number(i));
    QCOMPARE(leggi(p("Tessaro02")), QByteArray("old program"));
    QVERIFY(!QFileInfo::exists(p("Nuova")));
    QCOMPARE(leggi(p("ST6UNST.LOG")), logPrima);
    QVERIFY(leggi(p("Vostrel.cfg")).contains("@Application.Relise : 1.0.2\r\n"));
    QCOMPARE(leggi(fixtureDatabase(tmp->path())), dbPrima);
    QVERIFY(!QFileInfo::exists(giornale::percorso(tmp->path())));
    QVERIFY(!QFileInfo::exists(p("Temp/.ripristino")));
    QVERIFY(temporanei(tmp->path()).isEmpty());
}

void TestInterruzioni::istanzaDopoLaRipresa()
{
    // The playback puts the catalogue file back under a new inode: the instance lock
    // follows it, and a second catalogue is refused as already open.
    QProcess installa;
    avvia(installa, "giornale");
    QVERIFY(installa.waitForFinished(120000));
    QCOMPARE(installa.exitStatus(), QProcess::CrashExit);
    struct stat primaRipresa {};
    QCOMPARE(::stat(QFile::encodeName(fixtureDatabase(tmp->path())).constData(), &primaRipresa), 0);

    QCOMPARE(AvvioDati(tmp->path()), EsitoAvvio::Continua);
    QCOMPARE(seams->messaggi.numeri, QVector<int>{1011});
    struct stat dopoRipresa {};
    QCOMPARE(::stat(QFile::encodeName(fixtureDatabase(tmp->path())).constData(), &dopoRipresa), 0);
    QVERIFY(dopoRipresa.st_ino != primaRipresa.st_ino);
    {
        const istanza::Blocco secondo(fixtureDatabase(tmp->path()));
        QCOMPARE(secondo.stato(), istanza::Blocco::Stato::Occupato);
    }
    ChiudiDati();
    const istanza::Blocco terzo(fixtureDatabase(tmp->path()));
    QCOMPARE(terzo.stato(), istanza::Blocco::Stato::Preso);
}

void TestInterruzioni::programmaRimesso_data()
{
    QTest::addColumn<QString>("punto");
    QTest::addColumn<bool>("riavviato");
    QTest::newRow("the program not replaced yet") << "giornale" << false;
    QTest::newRow("the program replaced") << "file:1" << true;
}

void TestInterruzioni::programmaRimesso()
{
    // The catalogue started from the new program, whose start puts the old one back: the
    // old one starts instead, with the same arguments, and this one ends.
    QFETCH(QString, punto);
    QFETCH(bool, riavviato);
    QProcess installa;
    avvia(installa, punto);
    QVERIFY(installa.waitForFinished(120000));
    QCOMPARE(installa.exitStatus(), QProcess::CrashExit);
    ImpostaProgrammaInEsecuzione(p("Tessaro02"));
    auto ripristina = qScopeGuard([] { ImpostaProgrammaInEsecuzione(QString()); });
    const EsitoAvvio esito = AvvioDati(tmp->path());
    QCOMPARE(seams->messaggi.numeri, QVector<int>{1011});
    QCOMPARE(leggi(p("Tessaro02")), QByteArray("old program"));
    if (!riavviato) {
        QCOMPARE(esito, EsitoAvvio::Continua);
        QVERIFY(seams->avviatore.programmi.isEmpty());
        ChiudiDati();
        return;
    }
    QCOMPARE(esito, EsitoAvvio::Riavviato);
    QCOMPARE(seams->avviatore.programmi.size(), 1);
    QCOMPARE(seams->avviatore.programmi.first().programma, p("Tessaro02"));
    QCOMPARE(seams->avviatore.programmi.first().argomenti, QCoreApplication::arguments().mid(1));
    QVERIFY(!dbCatalogo);
    // Both locks let go: the program started may take them.
    const istanza::Blocco nuovo(fixtureDatabase(tmp->path()));
    QCOMPARE(nuovo.stato(), istanza::Blocco::Stato::Preso);
    giornale::BloccoCartella cartella(tmp->path());
    QVERIFY(cartella.prendi(giornale::BloccoCartella::Modo::Esclusivo));
}

void TestInterruzioni::temporaneiDiTemp_data()
{
    QTest::addColumn<bool>("catalogo");
    QTest::newRow("updater") << false;
    QTest::newRow("catalogue") << true;
}

void TestInterruzioni::temporaneiDiTemp()
{
    // Killed while unpacking: the archive's files wait under hidden temporary names in
    // Temp. The next start sweeps them (and only them) and says nothing.
    QFETCH(bool, catalogo);
    const qsizetype copie = puntiInstallazione.indexOf("copie");
    QString punto;
    for (qsizetype i = 0, n = 0; i < copie && punto.isEmpty(); ++i)
        if (puntiInstallazione.at(i) == "sostituzione:scritto" && ++n == 10)
            punto = QString("sostituzione:scritto#%1").arg(n);
    QVERIFY(!punto.isEmpty());
    QProcess installa;
    avvia(installa, punto);
    QVERIFY(installa.waitForFinished(120000));
    QCOMPARE(installa.exitStatus(), QProcess::CrashExit);
    QVERIFY(temporanei(p("Temp")).size() >= 5);
    // Not ours: a hidden name without the marker's form, and a link under our form.
    scrivi(p("Temp/Dati/.vostrel-nuovo-ab"), "user");
    QVERIFY(QFile::link(p("Temp/Dati.zip"), p("Temp/.x.vostrel-nuovo-abcdef")));
    riprendiEVerifica(catalogo, 0);
    QCOMPARE(temporanei(p("Temp")), QStringList{p("Temp/.x.vostrel-nuovo-abcdef")});
    QCOMPARE(leggi(p("Temp/Dati/.vostrel-nuovo-ab")), QByteArray("user"));
    QVERIFY(QFileInfo(p("Temp/.x.vostrel-nuovo-abcdef")).isSymLink());
    QVERIFY(QFileInfo::exists(p("Temp/Dati.zip")));
}

namespace {

// A catalogue running in another program folder on `file`: its instance lock, and its
// connection to the file, as the catalogue holds them for its run.
struct CatalogoAltrove {
    explicit CatalogoAltrove(const QString& file) : blocco(std::make_unique<istanza::Blocco>(file))
    {
        if (blocco->stato() == istanza::Blocco::Stato::Preso)
            if (auto aperto = db::Database::open(file); aperto.ok())
                connessione = std::move(aperto).value();
    }
    // Ended: the connection first, then its lock (as the catalogue ends).
    void chiudi()
    {
        connessione.reset();
        blocco.reset();
    }
    std::unique_ptr<istanza::Blocco> blocco;
    std::unique_ptr<db::Database> connessione;
};

} // namespace

void TestInterruzioni::catalogoDiUnAltraCartella_data()
{
    QTest::addColumn<QString>("punto"); // empty: the install itself; else where it was killed first
    QTest::newRow("the install") << QString();
    QTest::newRow("the undo of an install killed after the merge") << QString("file:%1").arg(kPassoUnione);
}

void TestInterruzioni::catalogoDiUnAltraCartella()
{
    // Two program folders share one catalogue: this one's DB is a link to the other's. A
    // catalogue of the other folder runs on it: the install (or the undo) of this folder
    // asks (text 27) and, cancelled, changes nothing; once it has ended, all goes through.
    QFETCH(QString, punto);
    QTemporaryDir altra;
    QVERIFY(QDir().rename(p("DB"), altra.filePath("DB")));
    QVERIFY(QFile::link(altra.filePath("DB"), p("DB")));
    const QString catalogo = altra.filePath("DB/CatalogoZT.xdb");
    const int attesaPrima = AttesaCatalogo;
    AttesaCatalogo = 0;
    auto attesa = qScopeGuard([attesaPrima] { AttesaCatalogo = attesaPrima; });
    QProcess installa;
    QByteArray dbUnito;
    if (!punto.isEmpty()) {
        avvia(installa, punto);
        QVERIFY(installa.waitForFinished(120000));
        QCOMPARE(installa.exitStatus(), QProcess::CrashExit);
        dbUnito = leggi(catalogo);
        QVERIFY(dbUnito != dbPrima);
    }
    CatalogoAltrove altro(catalogo);
    QCOMPARE(altro.blocco->stato(), istanza::Blocco::Stato::Preso);
    QVERIFY(altro.connessione);
    struct stat primaSt {};
    QCOMPARE(::stat(QFile::encodeName(catalogo).constData(), &primaSt), 0);
    const QByteArray dbAperto = leggi(catalogo);

    if (punto.isEmpty()) {
        avvia(installa, QString());
        QVERIFY(installa.waitForFinished(120000));
        QCOMPARE(installa.exitCode(), 5);
        QCOMPARE(installa.readAllStandardOutput(), ("messaggio " + TestoUpdate(27) + "\nannullata\n").toUtf8());
        QCOMPARE(istantanea(tmp->path()), prima);
        QVERIFY(!QFileInfo::exists(p("Temp/.ripristino")));
    } else {
        QVERIFY(!avvioUpdater());
        QCOMPARE(avvisiProva.testi, QStringList{TestoUpdate(27)});
        // Nor does this folder's catalogue play it back: it is the same catalogue file.
        QCOMPARE(AvvioDati(tmp->path()), EsitoAvvio::GiaAperto);
        QCOMPARE(seams->messaggi.numeri, QVector<int>{1004});
        ChiudiDati();
        // The journal waits, with its copies, for a start that can undo it.
        giornale::Giornale g;
        QCOMPARE(giornale::leggi(tmp->path(), &g), giornale::Lettura::Letta);
    }
    // The open catalogue's file is the same file, as it was.
    struct stat dopoSt {};
    QCOMPARE(::stat(QFile::encodeName(catalogo).constData(), &dopoSt), 0);
    QCOMPARE(dopoSt.st_ino, primaSt.st_ino);
    QCOMPARE(leggi(catalogo), dbAperto);
    QVERIFY(leggi(p("Vostrel.cfg")).contains("@Application.Relise : 1.0.2\r\n"));

    altro.chiudi();
    avvisiProva.testi.clear();
    if (punto.isEmpty()) {
        avvia(installa, QString());
        QVERIFY(installa.waitForFinished(120000));
        const QByteArray uscita = installa.readAllStandardOutput();
        QVERIFY2(uscita.endsWith("esito 0\n"), uscita.constData());
        nuova();
    } else {
        riprendiEVerifica(false, 1);
    }
    QVERIFY(QFileInfo(p("DB")).isSymLink());
}

void TestInterruzioni::collegamentiDelGiornale_data()
{
    QTest::addColumn<QString>("collegamento"); // what is a link, to the same thing elsewhere
    QTest::newRow("the journal") << "Update.jnl";
    QTest::newRow("the copies' folder") << "Temp/.ripristino";
    QTest::newRow("Temp") << "Temp";
}

void TestInterruzioni::collegamentiDelGiornale()
{
    // A journal whose own file, or whose copies' folder, is reached through a link is not
    // one the install wrote: each start calls it unreadable and nothing is put back or
    // removed, here or where the link leads.
    QFETCH(QString, collegamento);
    scrivi(p("Temp/.ripristino/1"), "copy");
    scrivi(giornale::percorso(tmp->path()),
           "Vostrel update journal\nState: installing\nCopies: Temp/.ripristino\nReplace: 1\tTessaro02\nEnd\n");
    QTemporaryDir altrove;
    const QString vero = altrove.filePath("x");
    QVERIFY(QDir().rename(p(collegamento), vero));
    QVERIFY(QFile::link(vero, p(collegamento)));
    const QMap<QString, QByteArray> fuoriPrima = istantanea(altrove.path());

    QVERIFY(!avvioUpdater());
    QCOMPARE(avvisiProva.testi, QStringList{TestoUpdate(26)});
    QCOMPARE(AvvioDati(tmp->path()), EsitoAvvio::Continua);
    QCOMPARE(seams->messaggi.numeri, QVector<int>{1014});
    ChiudiDati();
    QCOMPARE(leggi(p("Tessaro02")), QByteArray("old program"));
    QVERIFY(QFileInfo(p(collegamento)).isSymLink());
    QCOMPARE(istantanea(altrove.path()), fuoriPrima);
    QVERIFY(QFileInfo::exists(giornale::percorso(tmp->path())));
}

QTEST_MAIN(TestInterruzioni)
#include "test_interruzioni.moc"
