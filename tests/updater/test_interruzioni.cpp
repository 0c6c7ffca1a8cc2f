// An update's install cut off half-way, and two updaters on one folder. The install
// runs in a process of its own (support/installatore) that the test kills, or stops,
// at named points; then the updater's start or the catalogue's start must leave the
// folder wholly the old release or wholly the new one, its key file agreeing, and the
// install log must know every file and folder the update added.

#include "support/fixture.h"
#include "support/scripted_seams.h"

#include "core/giornaleaggiornamento.h"
#include "core/modulomain.h"
#include "installer/registro.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "updater/avvio.h"
#include "updater/avvisi.h"
#include "updater/testi.h"

#include <zip.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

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

} // namespace

class TestInterruzioni : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void uccisoARiprendere_data();
    void uccisoARiprendere();
    void secondoAggiornamento_data();
    void secondoAggiornamento();
    void ripristinoIncompleto();
    void giornaleIllegibile_data();
    void giornaleIllegibile();

private:
    QString p(const QString& rel) const { return tmp->filePath(rel); }
    QByteArray fileChiavi() const;
    // Starts the install process; `punto` names where it is killed (or stopped, `ferma`).
    void avvia(QProcess& processo, const QString& punto, bool ferma = false);
    // Waits for the install process to reach its stopping point.
    bool attendiFermo(QProcess& processo, const QString& punto);
    // A start of the updater in this process: the folder taken, an interrupted install
    // finished first. What it said goes to avvisiProva.
    bool avvioUpdater();
    // The folder is the old release, or the new one, whole.
    void vecchia(bool dbIntatto);
    void nuova();

    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<SeamsDiProva> seams;
    AvvisiScriptati avvisiProva;
    QMap<QString, QByteArray> prima, dopo;
    QByteArray dbPrima;
};

QByteArray TestInterruzioni::fileChiavi() const
{
    return "@Application.Name : Vostrel_SPA\r\n@Application.Relise : 1.0.2\r\n"
           "@Application.FileName : Tessaro02\r\n@Server.IP : 127.0.0.1\r\n@Server.Port : 1\r\n"
           "@Server.HostName : aggiornamenti.prova\r\n";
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
    QVERIFY(log.scrivi(p("ST6UNST.LOG")).ok());

    // The new release, downloaded: an archive and the manifest, in Temp/.
    const QString modello = p("modello.xdb");
    {
        auto d = db::Database::create(modello).value();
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

void TestInterruzioni::avvia(QProcess& processo, const QString& punto, bool ferma)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VOSTREL_PROVA_INTERRUZIONE", punto);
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
    QVERIFY(leggi(p("Vostrel.cfg")).contains("@Application.Relise : 1.0.2\r\n"));
    QVERIFY(!leggi(p("Vostrel.cfg")).contains("Application.Company"));
    if (dbIntatto)
        QCOMPARE(leggi(fixtureDatabase(tmp->path())), dbPrima);
    auto db = db::Database::open(fixtureDatabase(tmp->path())).value();
    QVERIFY(db);
    QVERIFY(!db->tableDef("NUOVA").has_value());
}

void TestInterruzioni::nuova()
{
    QCOMPARE(istantanea(tmp->path()), dopo);
    QVERIFY(leggi(p("Vostrel.cfg")).contains("@Application.Relise : 1.0.3\r\n"));
    QVERIFY(leggi(p("Vostrel.cfg")).contains("@Application.Company : Vostrel S.p.A.\r\n"));
    auto db = db::Database::open(fixtureDatabase(tmp->path())).value();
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
        scrivi(p("Bloccato"), "a file");
        prima["Bloccato"] = dopo["Bloccato"] = "a file";
        QByteArray m = leggi(p("Temp/Update.txt"));
        m += (recordSub(kPassi + 1, "Tessaro02", "TXT", "<AppPath>\\Bloccato\\x.txt").join("\r\n") + "\r\n").toUtf8();
        scrivi(p("Temp/Update.txt"), m);
    }
    QProcess installa;
    avvia(installa, punto);
    QVERIFY(installa.waitForFinished(120000));
    // Killed at that very point, not ended some other way.
    QCOMPARE(installa.exitStatus(), QProcess::CrashExit);
    QVERIFY(!punto.startsWith("file:") || QFileInfo::exists(giornale::percorso(tmp->path())));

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
        scrivi(p("Bloccato"), "a file");
        prima["Bloccato"] = "a file";
        QByteArray m = leggi(p("Temp/Update.txt"));
        m += (recordSub(kPassi + 1, "Tessaro02", "TXT", "<AppPath>\\Bloccato\\x.txt").join("\r\n") + "\r\n").toUtf8();
        scrivi(p("Temp/Update.txt"), m);
    }
    QProcess primo;
    avvia(primo, "file:5", true);
    QVERIFY(attendiFermo(primo, "file:5"));
    auto continua = qScopeGuard([&primo] { ::kill(pid_t(primo.processId()), SIGCONT); });

    auto temp = [this] {
        QStringList r;
        QDirIterator it(p("Temp"), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            r << it.filePath() + " " + QString::number(it.fileInfo().size());
        }
        r.sort();
        return r;
    };
    const QStringList tempPrima = temp();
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
    QCOMPARE(temp(), tempPrima);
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

void TestInterruzioni::ripristinoIncompleto()
{
    // A copy for undoing lost while the run is stopped: its undo cannot put that file
    // back, so it says so instead of text 20 and leaves the journal and Temp/.
    scrivi(p("Bloccato"), "a file");
    QByteArray m = leggi(p("Temp/Update.txt"));
    m += (recordSub(kPassi + 1, "Tessaro02", "TXT", "<AppPath>\\Bloccato\\x.txt").join("\r\n") + "\r\n").toUtf8();
    scrivi(p("Temp/Update.txt"), m);
    QProcess installa;
    avvia(installa, "file:5", true);
    QVERIFY(attendiFermo(installa, "file:5"));
    giornale::Giornale g;
    QCOMPARE(giornale::leggi(tmp->path(), &g), giornale::Lettura::Letta);
    QCOMPARE(g.voci.front().percorso, QString("Tessaro02"));
    QVERIFY(QFile::remove(p("Temp/.ripristino/") + g.voci.front().copia));
    ::kill(pid_t(installa.processId()), SIGCONT);
    QVERIFY(installa.waitForFinished(120000));
    const QByteArray uscita = installa.readAllStandardOutput();
    QVERIFY2(uscita.endsWith(("messaggio " + TestoUpdate(24) + "\nesito 2\n").toUtf8()), uscita.constData());
    QVERIFY(!uscita.contains(TestoUpdate(20).toUtf8()));
    QVERIFY(QFileInfo::exists(giornale::percorso(tmp->path())));
    // Every other file is back.
    QCOMPARE(leggi(p("bin/f03")), QByteArray("old 3"));
    QVERIFY(!QFileInfo::exists(p("Nuova")));

    // The next starts say it again and keep everything the undo still needs.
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

    // Once the copy is back (the backup the manifest asked for holds it), the next start
    // finishes the undo.
    QVERIFY(QFile::copy(p("Backup/Tessaro02"), p("Temp/.ripristino/") + g.voci.front().copia));
    avvisiProva.testi.clear();
    QVERIFY(avvioUpdater());
    QCOMPARE(avvisiProva.testi, QStringList{TestoUpdate(22)});
    prima["Bloccato"] = "a file";
    vecchia(false); // the catalogue has used its database meanwhile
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

void TestInterruzioni::giornaleIllegibile()
{
    QFETCH(QByteArray, giornale);
    // What a journal names outside the folder is never touched.
    QTemporaryDir fuori;
    scrivi(fuori.filePath("fuori.txt"), "outside");
    QVERIFY(QFile::link(fuori.path(), p("uscita")));
    giornale.replace("../fuori.txt", QDir(tmp->path()).relativeFilePath(fuori.filePath("fuori.txt")).toUtf8());
    giornale.replace("/tmp/fuori.txt", fuori.filePath("fuori.txt").toUtf8());
    scrivi(giornale::percorso(tmp->path()), giornale);

    QVERIFY(!avvioUpdater());
    QCOMPARE(avvisiProva.testi, QStringList{TestoUpdate(26)});
    QCOMPARE(AvvioDati(tmp->path()), EsitoAvvio::Continua);
    QCOMPARE(seams->messaggi.numeri, QVector<int>{1014});
    ChiudiDati();
    QCOMPARE(leggi(giornale::percorso(tmp->path())), giornale);
    QCOMPARE(leggi(fuori.filePath("fuori.txt")), QByteArray("outside"));
    QCOMPARE(leggi(p("Tessaro02")), QByteArray("old program"));
}

QTEST_MAIN(TestInterruzioni)
#include "test_interruzioni.moc"
