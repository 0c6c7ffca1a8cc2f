// The updater program end to end: start-up, the window's three phases against a fake
// update server on loopback, the release-notes confirmation and the install, in a
// temporary program folder built by the data package's code.

#include "support/esito_prova.h"
#include "support/eventi.h"
#include "support/fixture.h"
#include "support/pagina_guasta.h"
#include "support/scripted_seams.h"
#include "support/server_aggiornamento.h"

#include "core/modulomain.h"
#include "core/strutturadb.h"
#include "installer/registro.h"
#include "installer/setup.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/lingua.h"
#include "platform/versione.h"
#include "platform/zip.h"
#include "updater/avanzamento.h"
#include "updater/avvio.h"
#include "updater/avvisi.h"
#include "updater/testi.h"
#include "updater/ui/frmmain.h"
#include "updater/ui/frmmessage.h"

#include <zip.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace updater;

namespace {

// Stands in for the updater's message boxes, so a run never waits for a user. Plain messages and
// retry questions go into the same two lists in the order they come; testi[i] and titoli[i] belong
// to one notice. Comparing the whole list therefore also shows that nothing else was said. The
// icon is not recorded.
class AvvisiScriptati : public Avvisi {
public:
    void messaggio(const QString& testo, IconaAvviso, const QString& titolo) override
    {
        testi << testo;
        titoli << titolo;
    }
    // The question is recorded before it is answered, so a function in alRiprova already finds its
    // text in testi. When alRiprova is set its result wins and riprovaRisposta is ignored.
    bool riprova(const QString& testo, const QString& titolo) override
    {
        testi << testo;
        titoli << titolo;
        return alRiprova ? alRiprova() : riprovaRisposta;
    }
    QStringList testi, titoli;
    bool riprovaRisposta = true;
    std::function<bool()> alRiprova; // when set: what the user does before answering
};

// A file that cannot be opened gives the marker "<missing>" rather than empty bytes. A comparison
// with the expected content then fails with a readable value, and an absent file is not mistaken
// for an empty one.
QByteArray leggi(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file below `cartella` (links not entered) with its content.
QMap<QString, QByteArray> contenuto(const QString& cartella)
{
    QMap<QString, QByteArray> r;
    // Hidden is needed for more than hidden files: without it the iterator would not go down into
    // a folder such as .ripristino, and changes there would pass unnoticed.
    QDirIterator it(cartella, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile file(f);
        r.insert(f, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return r;
}

// Creates the missing parent folders and replaces earlier content. QVERIFY in a helper returns
// from the helper alone: a failed open marks the test as failed, but the calling test goes on with
// its next line.
void scrivi(const QString& p, const QByteArray& b)
{
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}

// Gives the header alone; the body is passed just for its length, so 3000 bytes give
// "Content-Length: 3000". Callers hand header and body to the server as two values, which lets a
// reply announce the full length and then break off inside the body.
QByteArray ok200(const QByteArray& corpo)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(corpo.size()) + "\r\n\r\n";
}

bool zippa(const QString& percorso, const QList<QPair<QByteArray, QByteArray>>& voci)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(percorso).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const auto& v : voci) {
        // A name ending in "*" is stored without it, marked executable.
        const bool eseguibile = v.first.endsWith('*');
        const QByteArray nome = eseguibile ? v.first.chopped(1) : v.first;
        // The last argument 0 leaves the buffer with the caller: libzip keeps the pointer and
        // reads the bytes when the archive is closed. The entries must stay alive until zip_close
        // below, which the reference parameter ensures.
        zip_source_t* s = zip_source_buffer(z, v.second.constData(), v.second.size(), 0);
        const zip_int64_t i = zip_file_add(z, nome.constData(), s, ZIP_FL_ENC_UTF_8);
        if (i < 0) {
            zip_discard(z);
            return false;
        }
        // For a Unix entry the upper 16 bits of the external attributes hold the file mode:
        // 0100755 is a regular file with rwxr-xr-x. Entries without the star get no mode set here.
        if (eseguibile)
            zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (0100755u << 16));
    }
    // Nothing is written to disk until the close, so its result is what tells whether the archive
    // exists.
    return zip_close(z) == 0;
}

// Builds the server's answer "there is an update": a fixed header, the release notes, then the
// file records given by the caller, with CRLF after each line. The Italian notes follow the blank
// line directly, the other languages come after their Msg_ line, and Msg_TED is left empty. The
// header's Size, 2048, does not depend on the records; the notes window shows it as 2.
QByteArray manifesto(const QStringList& file)
{
    QStringList r = {"UpD@UPD_NX OK",
                     "",
                     "",
                     "Name: Vostrel_SPA",
                     "Relise: 1.0.3",
                     "Description: Catalogo 2012",
                     "Company: Vostrel S.p.A.",
                     "Size: 2048",
                     "",
                     "Note italiane",
                     "seconda riga",
                     "Msg_ENG:",
                     "English notes",
                     "Msg_TED:",
                     "Msg_SPA:",
                     "Notas",
                     "Msg_FRA:",
                     "Notes"};
    r += file;
    return (r.join("\r\n") + "\r\n").toUtf8();
}

// `dimensione`: the manifest's Size of the download; 0 gives none to check.
QStringList recordFile(int n, const QString& nome, const QString& tipo, qint64 dimensione = 0)
{
    // Source is relative to the server: "aggiornamenti/Dati.zip" becomes the path of the GET that
    // aggiornamentoCompleto checks. Destination keeps the manifest's backslashes and its <AppPath>
    // token, which the updater has to turn into a local path.
    return {QString("@File_%1").arg(n),
            "Name: " + nome,
            "Type: " + tipo,
            "Size: " + QString::number(dimensione),
            "Date: 01/02/2012",
            "Source: aggiornamenti/" + nome,
            "Destination: <AppPath>\\Temp\\"};
}

// One file to install out of download n; m counts from 1 within that download. Size stays 1
// whatever the content: runs that install the 11 bytes of "new program" succeed with it, unlike
// the download's Size, which is checked when it is not 0. With backup set, the replaced file is
// expected in the Backup folder.
QStringList recordSub(int n, int m, const QString& nome, const QString& tipo, const QString& destinazione,
                      bool backup = false, bool overwrite = false)
{
    return {QString("@SubFile_%1_%2").arg(n).arg(m),
            "Name: " + nome,
            "Type: " + tipo,
            "Size: 1",
            "Date: 01/02/2012",
            "Destination: " + destinazione,
            "DLLRegister: False",
            QString("Backup: %1").arg(backup ? "True" : "False"),
            QString("Overwrite: %1").arg(overwrite ? "True" : "False"),
            "ImportQuery: False",
            "ImportTable: False"};
}

} // namespace

// Each test gets a new program folder, server, set of seams and window. The usual path is init,
// replies queued with preparaServer and server->accoda, esegui to run the updater until it asks to
// exit, then checks on the recorded notices, the requests, the files and the programs started. The
// updater keeps its state in globals, which AvvioUpdate sets from the arguments, the key file and
// the catalogue, so it has to run before the window is made.
class TestAggiornamento : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void avvio();
    void nessunAggiornamento_data();
    void nessunAggiornamento();
    void aggiornamentoCompleto();
    void copiaFallitaRipristina();
    void tipiConMaiuscole();
    void collegamentiNonSeguiti_data();
    void collegamentiNonSeguiti();
    void catalogoApertoNellaFase3_data();
    void catalogoApertoNellaFase3();
    void catalogoChiusoDuranteLAttesa();
    void unioneIncompleta();
    void modelloDanneggiato();
    void noSulleNote();
    void annullaDuranteIlDownload();
    void erroriDiConnessione();
    void versioneBreve();
    void barraAvanzamento();
    void versioneNelFile();
    void cartellaInstallata();
    void fallimenti_data();
    void fallimenti();
    void discoPieno_data();
    void discoPieno();
    void proxyNonSuUnaRiga();
    void bottoniInSpagnolo();

private:
    void preparaServer(const QByteArray& risposta);
    bool esegui(const QStringList& argomenti, int ms = 20000);
    QString cartella() const { return tmp->path(); }
    QString p(const QString& rel) const { return tmp->filePath(rel); }
    QByteArray fileChiavi() const;

    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<ServerAggiornamento> server;
    // Takes the place of what would leave the test: uscita collects exit codes instead of ending
    // the process, avviatore collects the programs to start, and modali answers dialogs by class
    // name through azioni and lists those shown.
    std::unique_ptr<SeamsDiProva> seams;
    std::unique_ptr<FrmMain> finestra;
    // A member held by value, because installaAvvisi is given its address. A test may assign a
    // fresh AvvisiScriptati to it to clear the lists without installing it again.
    AvvisiScriptati avvisiProva;
};

// The server has to exist before the key file is written, since fileChiavi puts the server's port
// in it. The folder starts at release 1.0.2 in the key file, with a program whose content is the
// plain text "old program", so that a test can tell by content whether it was replaced or put
// back.
void TestAggiornamento::init()
{
    tmp.reset(new QTemporaryDir);
    QVERIFY(!buildFixture(*tmp, 8, false).isEmpty());
    files::setProgramFolder(tmp->path());
    server.reset(new ServerAggiornamento);
    seams.reset(new SeamsDiProva);
    avvisiProva = AvvisiScriptati();
    installaAvvisi(&avvisiProva);
    scrivi(p("Vostrel.cfg"), fileChiavi());
    scrivi(p("Tessaro02"), "old program");
    scrivi(p("Tessaro02.version"), "1.0.0.3\n");
    // Yes on the release notes unless a test says otherwise.
    seams->modali.azioni["FrmMessage"] = [](QDialog* d) { static_cast<FrmMessage*>(d)->PSI_Click(); };
}

// The window goes first, while the notices, seams and server it works with still exist. The file
// list and the manifest header are globals of the updater and outlive the window; left filled,
// they would reach the next test.
void TestAggiornamento::cleanup()
{
    finestra.reset();
    installaAvvisi(nullptr);
    seams.reset();
    server.reset();
    ElencoFile.Clear();
    Manifesto = IntestazioneManifesto();
}

// The key file as it is before a run: six entries and none for the proxy, which AvvioUpdate adds.
// The address is loopback while the host name is another one, so a test can see which of the two
// is used to connect and which goes into the requests. Before the server exists the port is 0.
QByteArray TestAggiornamento::fileChiavi() const
{
    return "@Application.Name : Vostrel_SPA\r\n@Application.Relise : 1.0.2\r\n"
           "@Application.FileName : Tessaro02\r\n@Server.IP : 127.0.0.1\r\n@Server.Port : "
           + QByteArray::number(server ? server->porta() : 0) + "\r\n@Server.HostName : aggiornamenti.prova\r\n";
}

// Runs the updater from start-up to its exit. True means that an exit code was recorded within ms;
// it says nothing about success, which the caller reads from the notices and files. It writes the
// key file into the temporary folder itself, so tests with another program folder, or whose run
// does not end in an exit, go through the same steps by hand.
bool TestAggiornamento::esegui(const QStringList& argomenti, int ms)
{
    scrivi(p("Vostrel.cfg"), fileChiavi());
    AvvioUpdate(argomenti);
    finestra.reset(new FrmMain);
    finestra->Form_Load();
    // With /A, Form_Load begins the update by itself. Without it the window waits for its button,
    // so the test presses it.
    if (!Automatico)
        finestra->PUpdate_Click();
    return QTest::qWaitFor([this] { return !seams->uscita.codici.isEmpty(); }, ms);
}

void TestAggiornamento::avvio()
{
    // With a proxy in the catalogue's options, the connection goes to the proxy's address and
    // port, while the host name still comes from the key file. The two values are also written at
    // the end of that file.
    db::Database::open(fixtureDatabase(cartella()))
        .value()
        ->execute("UPDATE OPZIONI SET NOMEPROXY = 'proxy.lan', PORTAPROXY = '3128'");
    scrivi(p("Vostrel.cfg"), fileChiavi());
    AvvioUpdate({"/A", "/C"});
    QVERIFY(Automatico);
    QVERIFY(InRigaComando("/C"));
    QCOMPARE(IndirizzoConnessione, QString("proxy.lan"));
    QCOMPARE(PortaConnessione, QString("3128"));
    QVERIFY(TramiteProxy);
    QCOMPARE(NomeHost, QString("aggiornamenti.prova"));
    QCOMPARE(NomeApplicazione, QString("Vostrel_SPA"));
    QCOMPARE(ReliseApplicazione, QString("1.0.2"));
    QCOMPARE(PercorsoTemp, cartella() + "/Temp/");
    QVERIFY(leggi(p("Vostrel.cfg")).endsWith("@Proxy.Name : proxy.lan\r\n@Proxy.Port : 3128\r\n"));

    VO_VALORE(auto aperto1, db::Database::open(fixtureDatabase(cartella())));
    // Just the name is cleared; PORTAPROXY still holds 3128. The expected port is the server's
    // own, so an empty name alone is enough to turn the proxy off.
    aperto1->execute("UPDATE OPZIONI SET NOMEPROXY = ''");
    // Switches compare with case: "/a" is not "/A", and the run is not automatic.
    AvvioUpdate({"/a"});
    QVERIFY(!Automatico);
    QCOMPARE(IndirizzoConnessione, QString("127.0.0.1"));
    QCOMPARE(PortaConnessione, QString::number(server->porta()));
    QVERIFY(!TramiteProxy);
}

// Queues the answer to the first request, the POST that asks whether an update exists. Replies are
// used in the order they were queued, so this call comes before those for the downloads.
void TestAggiornamento::preparaServer(const QByteArray& risposta) { server->accoda({ok200(risposta), risposta}); }

void TestAggiornamento::nessunAggiornamento_data()
{
    QTest::addColumn<QStringList>("argomenti");
    QTest::addColumn<bool>("avvia");
    // When there is nothing to install, the main program is started just if /C was given. The last
    // row shows that a lower-case /c does not count, and that the button leads to the same notice
    // as /A.
    QTest::newRow("/A /C") << QStringList{"/A", "/C"} << true;
    QTest::newRow("/A") << QStringList{"/A"} << false;
    QTest::newRow("button, /c") << QStringList{"/c"} << false;
}

void TestAggiornamento::nessunAggiornamento()
{
    QFETCH(QStringList, argomenti);
    QFETCH(bool, avvia);
    preparaServer("UpD@UPD_NX KO\r\n");
    QVERIFY(esegui(argomenti));
    QCOMPARE(avvisiProva.testi, QStringList{TestoUpdate(18)});
    QCOMPARE(avvisiProva.titoli, QStringList{"VOSTREL - Software Update 1.0.0"});
    QCOMPARE(seams->avviatore.programmi.size(), avvia ? 1 : 0);
    if (avvia)
        QCOMPARE(seams->avviatore.programmi.first().programma, p("Tessaro02"));
    // The whole request is compared byte for byte. The body is 46 characters long: 12 for
    // Submit=Invia, 20 for the software, 12 for the release and two ampersands, as Content-Length
    // says.
    QCOMPARE(server->richieste(),
             QList<QByteArray>{"POST HTTP://aggiornamenti.prova/Update.asp HTTP/1.1\r\nHost: aggiornamenti.prova\r\n"
                               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 46\r\n\r\n"
                               "Submit=Invia&software=Vostrel_SPA&relise=1.0.2"});
    QVERIFY(seams->modali.mostrate.isEmpty());
}

// The path with everything in it: an archive with a library, a database to merge and the main
// program, then a plain file whose transfer breaks. That makes four requests: the POST, the
// archive, the text file and its remainder.
void TestAggiornamento::aggiornamentoCompleto()
{
    // A template database with a table the catalogue lacks.
    const QString modello = p("modello.xdb");
    {
        VO_VALORE(auto d, db::Database::create(modello));
        QVERIFY(d);
        db::TableDef t;
        t.name = "NUOVA";
        t.fields = {{"IDNUOVA", db::dbLong}, {"NOME", db::dbText, 50}};
        QVERIFY(d->createTable(t));
    }
    // The archive names its entry "bin/a.dll" with a slash while the manifest says "bin\a.dll";
    // the updater has to match the two.
    QVERIFY(
        zippa(p("Dati.zip"), {{"bin/a.dll", "AAA"}, {"Catalogo.xdb", leggi(modello)}, {"Tessaro02", "new program"}}));
    const QByteArray zip = leggi(p("Dati.zip"));
    // The local archive goes away once its bytes are in memory, so the run can get it from the
    // server and nowhere else.
    QFile::remove(p("Dati.zip"));
    const QByteArray leggimi = QByteArray(3000, 'L');
    preparaServer(manifesto(recordFile(1, "Dati.zip", "ZIP", zip.size())
                            + recordSub(1, 1, "bin\\a.dll", "DLL", "<AppPath>\\bin\\a.dll")
                            + recordSub(1, 2, "Catalogo.xdb", "MDB", "<AppPath>\\DB\\CatalogoZT.xdb", true)
                            + recordSub(1, 3, "Tessaro02", "EXE", "<AppPath>\\Tessaro02", true)
                            + recordFile(2, "Leggimi.txt", "TXT", leggimi.size())
                            + recordSub(2, 1, "Leggimi.txt", "TXT", "<AppPath>\\Doc\\Leggimi.txt")));
    server->accoda({ok200(zip), zip});
    RispostaFinta rotta{ok200(leggimi), leggimi};
    rotta.chiudiDopo = 1000; // broken mid-file, then resumed
    server->accoda(rotta);
    // The second part of the text file: 1000 bytes came before the break, so bytes 1000 to 2999
    // follow, 2000 in all. The file on disk is right just if they are appended rather than written
    // over the first part.
    server->accoda({"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 1000-2999/3000\r\n"
                    "Content-Length: 2000\r\n\r\n",
                    leggimi.mid(1000)});

    QVERIFY(esegui({"/A", "/C"}));
    QCOMPARE(avvisiProva.testi, QStringList{TestoUpdate(4)});
    QCOMPARE(seams->modali.mostrate, QStringList{"FrmMessage"});
    FrmMessage* m = finestra->frmMessage();
    QCOMPARE(m->BoxMessaggi->toPlainText(), QString("Note italiane\nseconda riga"));
    QCOMPARE(m->LDimDownload->text(), QString("2"));

    const QList<QByteArray> r = server->richieste();
    QCOMPARE(r.size(), 4);
    QVERIFY(r[1].startsWith(
        "GET HTTP://aggiornamenti.prova/aggiornamenti/Dati.zip?software=Vostrel_SPA&relise=1.0.2 HTTP/1.1\r\n"));
    // The updater asks up to 3000, one past the last byte of a 3000-byte file. In HTTP a range end
    // beyond the content means its last byte, hence the 1000-2999 in the reply.
    QVERIFY(r[3].contains("\r\nRange: bytes=1000-3000\r\n"));

    QCOMPARE(leggi(p("bin/a.dll")), QByteArray("AAA"));
    QCOMPARE(leggi(p("Tessaro02")), QByteArray("new program"));
    QCOMPARE(leggi(p("Backup/Tessaro02")), QByteArray("old program"));
    QCOMPARE(leggi(p("Doc/Leggimi.txt")), leggimi);
    QVERIFY(!QFile::exists(p("Backup/Catalogo.xdb"))); // a merged database is never backed up
    VO_VALORE(auto aperto51, db::Database::open(fixtureDatabase(cartella())));
    QVERIFY(aperto51->tableDef("NUOVA").has_value());
    QVERIFY(!QDir(p("Temp")).exists());
    // The whole key file is compared, order included: entries already there keep their place and
    // change value (the release), and new ones are added at the end, with the company and
    // description taken from the manifest's header. The proxy entries are present though empty.
    QCOMPARE(leggi(p("Vostrel.cfg")),
             "@Application.Name : Vostrel_SPA\r\n@Application.Relise : 1.0.3\r\n"
             "@Application.FileName : Tessaro02\r\n@Server.IP : 127.0.0.1\r\n@Server.Port : "
                 + QByteArray::number(server->porta())
                 + "\r\n@Server.HostName : aggiornamenti.prova\r\n@Proxy.Name : \r\n@Proxy.Port : \r\n"
                   "@Application.Company : Vostrel S.p.A.\r\n@Application.Description : Catalogo 2012\r\n");
    QCOMPARE(seams->avviatore.programmi.size(), 1);
    QCOMPARE(seams->avviatore.programmi.first().programma, p("Tessaro02"));
    QCOMPARE(seams->avviatore.programmi.first().argomenti, QStringList{});
}

// Four targets in this order: a program replaced, a database merged, a file in a new folder, and
// one that cannot be written. The first three leave something different to undo: old content to
// put back, a database to restore byte for byte, a file to remove.
void TestAggiornamento::copiaFallitaRipristina()
{
    const QString modello = p("modello.xdb");
    {
        VO_VALORE(auto d, db::Database::create(modello));
        db::TableDef t;
        t.name = "NUOVA";
        t.fields = {{"IDNUOVA", db::dbLong}};
        QVERIFY(d->createTable(t));
    }
    QVERIFY(zippa(p("Dati.zip"), {{"Catalogo.xdb", leggi(modello)}, {"Tessaro02", "new program"}, {"x.txt", "x"}}));
    const QByteArray zip = leggi(p("Dati.zip"));
    QFile::remove(p("Dati.zip"));
    // Kept as raw bytes: the catalogue must come back identical, not merely without the new table.
    const QByteArray dbPrima = leggi(fixtureDatabase(cartella()));
    // The last target's folder is a file: its copy fails after the others were done.
    scrivi(p("Occupata"), "a file");
    // The download's Size is 0 here, so no length check can end the run before the copies begin.
    // The single archive entry x.txt serves two targets, one that works and one that fails.
    preparaServer(manifesto(recordFile(1, "Dati.zip", "ZIP")
                            + recordSub(1, 1, "Tessaro02", "EXE", "<AppPath>\\Tessaro02", true)
                            + recordSub(1, 2, "Catalogo.xdb", "MDB", "<AppPath>\\DB\\CatalogoZT.xdb")
                            + recordSub(1, 3, "x.txt", "TXT", "<AppPath>\\Nuova\\x.txt")
                            + recordSub(1, 4, "x.txt", "TXT", "<AppPath>\\Occupata\\x.txt")));
    server->accoda({ok200(zip), zip});
    const QByteArray chiaviPrima = fileChiavi();
    QVERIFY(esegui({"/A"}));
    QCOMPARE(avvisiProva.testi, QStringList{TestoUpdate(20)});
    QCOMPARE(leggi(p("Tessaro02")), QByteArray("old program"));
    QVERIFY(!QFile::exists(p("Nuova/x.txt")));
    QCOMPARE(leggi(fixtureDatabase(cartella())), dbPrima);
    VO_VALORE(auto aperto52, db::Database::open(fixtureDatabase(cartella())));
    QVERIFY(!aperto52->tableDef("NUOVA").has_value());
    QVERIFY(leggi(p("Vostrel.cfg")).contains("@Application.Relise : 1.0.2\r\n"));
    QVERIFY(!leggi(p("Vostrel.cfg")).contains("Application.Company"));
    // The main program still starts, on the old release.
    QCOMPARE(seams->avviatore.programmi.size(), 1);
}

void TestAggiornamento::collegamentiNonSeguiti_data()
{
    QTest::addColumn<QString>("collegamento"); // the work folder made a link to a folder elsewhere
    QTest::addColumn<bool>("duranteLaCorsa");  // made while the run waits on the release notes
    QTest::newRow("Temp") << "Temp" << false;
    // The link can be made just once Temp exists, since a link needs its parent folder. The notes
    // window is a point in the run where that holds and the install has not begun.
    QTest::newRow("Temp/.ripristino") << "Temp/.ripristino" << true;
    QTest::newRow("Backup") << "Backup" << false;
}

// A work folder that is a link must be replaced by a real folder, never written or emptied
// through. The update is expected to succeed all the same, with the old program in a real Backup
// folder and the folder elsewhere unchanged.
void TestAggiornamento::collegamentiNonSeguiti()
{
    QFETCH(QString, collegamento);
    QFETCH(bool, duranteLaCorsa);
    // A folder elsewhere whose files bear the names the run writes, removes or copies.
    QTemporaryDir altrove;
    const QString fuori = altrove.filePath("fuori");
    scrivi(fuori + "/Tessaro02", "someone else's");
    scrivi(fuori + "/Update.txt", "someone else's");
    scrivi(fuori + "/1", "someone else's");
    scrivi(fuori + "/.ripristino/1", "someone else's");
    scrivi(fuori + "/sub/a.txt", "someone else's");
    // Taken before the run, names and contents together, so the final comparison shows files
    // added, removed or changed there.
    const QMap<QString, QByteArray> prima = contenuto(fuori);
    if (duranteLaCorsa) {
        seams->modali.azioni["FrmMessage"] = [&](QDialog* d) {
            QVERIFY(QFile::link(fuori, p(collegamento)));
            static_cast<FrmMessage*>(d)->PSI_Click();
        };
    } else {
        QVERIFY(QFile::link(fuori, p(collegamento)));
    }
    const QByteArray nuovo = "new program";
    preparaServer(manifesto(recordFile(1, "Tessaro02", "EXE", nuovo.size())
                            + recordSub(1, 1, "Tessaro02", "EXE", "<AppPath>\\Tessaro02", true)));
    server->accoda({ok200(nuovo), nuovo});
    QVERIFY(esegui({"/A"}));
    QCOMPARE(avvisiProva.testi, QStringList{TestoUpdate(4)});
    QCOMPARE(leggi(p("Tessaro02")), nuovo);
    QCOMPARE(leggi(p("Backup/Tessaro02")), QByteArray("old program"));
    QVERIFY(!QFileInfo(p("Backup")).isSymLink());
    // Both tests are needed: QFileInfo::exists follows links, so a link left behind with no target
    // would read as missing, and isSymLink is what finds it.
    QVERIFY(!QFileInfo::exists(p("Temp")) && !QFileInfo(p("Temp")).isSymLink());
    QCOMPARE(contenuto(fuori), prima);
}

void TestAggiornamento::tipiConMaiuscole()
{
    // "zip" is not unpacked and "mdb" is copied, not merged: types compare with case.
    QVERIFY(zippa(p("Pacchetto.zip"), {{"dentro.txt", "d"}}));
    const QByteArray zip = leggi(p("Pacchetto.zip"));
    QFile::remove(p("Pacchetto.zip"));
    // Text that no merge could read as a database. If the type "mdb" were taken for "MDB" the
    // install would fail, so finding these same bytes at the destination shows a plain copy.
    const QByteArray base = "not really a database";
    preparaServer(manifesto(recordFile(1, "Pacchetto.zip", "zip", zip.size())
                            + recordSub(1, 1, "Pacchetto.zip", "ZIP", "<AppPath>\\Pacchetto.zip")
                            + recordFile(2, "Base.xdb", "XDB", base.size())
                            + recordSub(2, 1, "Base.xdb", "mdb", "<AppPath>\\DB\\Base.xdb", true)));
    server->accoda({ok200(zip), zip});
    server->accoda({ok200(base), base});
    QVERIFY(esegui({"/A"}));
    QCOMPARE(avvisiProva.testi, QStringList{TestoUpdate(4)});
    QCOMPARE(leggi(p("Pacchetto.zip")), zip);
    QVERIFY(!QFile::exists(p("dentro.txt")));
    QCOMPARE(leggi(p("DB/Base.xdb")), base);
    // The release comes from the main program's version file.
    QVERIFY(leggi(p("Vostrel.cfg")).contains("@Application.Relise : 1.0.3\r\n"));
}

void TestAggiornamento::catalogoApertoNellaFase3_data()
{
    QTest::addColumn<bool>("chiude"); // the user closes the catalogue and retries; otherwise cancels
    QTest::newRow("closed, then Retry") << true;
    QTest::newRow("Cancel") << false;
}

void TestAggiornamento::catalogoApertoNellaFase3()
{
    QFETCH(bool, chiude);
    // The catalogue started again while the update downloaded (this process holds it).
    QCOMPARE(AvvioDati(cartella()), EsitoAvvio::Continua);
    // Releases the catalogue on every way out, including an early return by a failed check.
    // Otherwise this process would still hold it in the tests that follow.
    auto chiudi = qScopeGuard([] { ChiudiDati(); });
    const int attesaPrima = AttesaCatalogo;
    // No waiting: the question comes at once. The value is a global of the updater, so the guard
    // below puts it back for the other tests.
    AttesaCatalogo = 0;
    auto attesa = qScopeGuard([attesaPrima] { AttesaCatalogo = attesaPrima; });
    const QByteArray nuovo = "new program";
    preparaServer(manifesto(recordFile(1, "Tessaro02", "EXE", nuovo.size())
                            + recordSub(1, 1, "Tessaro02", "EXE", "<AppPath>\\Tessaro02", true)));
    server->accoda({ok200(nuovo), nuovo});
    int chieste = 0;
    // Plays the user in front of the question. QVERIFY cannot be used in a function that returns
    // bool, so a folder already changed is answered with a refusal; in the Retry row the list of
    // texts then lacks the final 4 and the test fails.
    avvisiProva.alRiprova = [&] {
        ++chieste;
        // Nothing of the folder changed while the catalogue is open.
        if (leggi(p("Tessaro02")) != "old program" || QFileInfo::exists(p("Backup"))
            || QFileInfo::exists(p("Update.jnl")))
            return false;
        if (chiude)
            ChiudiDati();
        return chiude;
    };
    QVERIFY(esegui({"/A", "/C"}));
    QCOMPARE(chieste, 1);
    if (chiude) {
        QCOMPARE(avvisiProva.testi, (QStringList{TestoUpdate(27), TestoUpdate(4)}));
        QCOMPARE(leggi(p("Tessaro02")), nuovo);
        QCOMPARE(seams->avviatore.programmi.size(), 1);
    } else {
        // Cancelling gives no further notice and does not start the main program even with /C. The
        // release stays 1.0.2.
        QCOMPARE(avvisiProva.testi, QStringList{TestoUpdate(27)});
        QCOMPARE(leggi(p("Tessaro02")), QByteArray("old program"));
        QVERIFY(!QFileInfo::exists(p("Backup")));
        QVERIFY(leggi(p("Vostrel.cfg")).contains("@Application.Relise : 1.0.2\r\n"));
        QVERIFY(seams->avviatore.programmi.isEmpty());
        // The downloads wait in Temp for the next run.
        QCOMPARE(leggi(p("Temp/Tessaro02")), nuovo);
    }
}

void TestAggiornamento::catalogoChiusoDuranteLAttesa()
{
    // The catalogue ends while the install waits for it: the wait lets the window's
    // events run (the catalogue is closed by one of them here), the install goes on
    // without asking, and the window refuses to close meanwhile.
    QCOMPARE(AvvioDati(cartella()), EsitoAvvio::Continua);
    auto chiudi = qScopeGuard([] { ChiudiDati(); });
    const int attesaPrima = AttesaCatalogo;
    // Long enough that the wait must end because the catalogue closed, not because the time ran
    // out. If the time did run out, the retry question, text 27, would appear in the list of
    // notices.
    AttesaCatalogo = 120000; // ctest's limit, never reached when the events run
    auto attesa = qScopeGuard([attesaPrima] { AttesaCatalogo = attesaPrima; });
    const QByteArray nuovo = "new program";
    preparaServer(manifesto(recordFile(1, "Tessaro02", "EXE", nuovo.size())
                            + recordSub(1, 1, "Tessaro02", "EXE", "<AppPath>\\Tessaro02", true)));
    server->accoda({ok200(nuovo), nuovo});
    bool chiusuraRifiutata = false;
    QTimer osserva;
    // An interval of 0 fires at each pass of the event loop, so the timer gets its turn just if
    // the wait lets events run. That is the very thing tested.
    osserva.setInterval(0);
    connect(&osserva, &QTimer::timeout, this, [&] {
        if (!AttendeCatalogo())
            return;
        // Stopped before anything else, so that the steps below happen once. The close is tried
        // before ChiudiDati, while the install is still waiting; afterwards a refusal would prove
        // nothing about the wait.
        osserva.stop();
        chiusuraRifiutata = finestra && !finestra->close();
        ChiudiDati();
    });
    osserva.start();
    QVERIFY(esegui({"/A", "/C"}));
    QVERIFY(chiusuraRifiutata);
    QCOMPARE(avvisiProva.testi, QStringList{TestoUpdate(4)});
    QCOMPARE(leggi(p("Tessaro02")), nuovo);
}

void TestAggiornamento::unioneIncompleta()
{
    // A template table whose name the target already gives to a saved query cannot be
    // created: the merge goes on, and says that it left something out.
    const QString modello = p("modello.xdb"), bersaglio = p("bersaglio.xdb");
    {
        // QX is a table in the template and a saved query in the target, so that one step cannot
        // succeed. BUONA has no such clash and must still arrive. The inner block closes both
        // databases before the merge opens them.
        VO_VALORE(auto m, db::Database::create(modello));
        db::TableDef t;
        t.name = "QX";
        t.fields = {{"ID", db::dbLong}};
        QVERIFY(m->createTable(t));
        t.name = "BUONA";
        QVERIFY(m->createTable(t));
        VO_VALORE(auto b, db::Database::create(bersaglio));
        QVERIFY(b->createQueryDef("QX", "SELECT 1 AS UNO"));
    }
    bool ogniPasso = true;
    // Two results with different meanings: the returned value tells whether the merge ran to its
    // end, ogniPasso whether each step of it succeeded. Here the first is good and the second
    // false.
    QVERIFY(AggiornaStrutturaDB(modello, bersaglio, false, false, &ogniPasso).ok());
    QVERIFY(!ogniPasso);
    VO_VALORE(auto aperto53, db::Database::open(bersaglio));
    QVERIFY(aperto53->tableDef("BUONA").has_value());
    // The same template into an empty database: every step succeeds.
    const QString vuoto = p("vuoto.xdb");
    VO_VALORE(auto aperto2, db::Database::create(vuoto));
    // Closes the new database before the merge opens the same file.
    aperto2.reset();
    // ogniPasso is still false from the merge above, so the check after this also shows that the
    // function sets it to true itself when nothing was left out.
    QVERIFY(AggiornaStrutturaDB(modello, vuoto, false, false, &ogniPasso).ok());
    QVERIFY(ogniPasso);
}

void TestAggiornamento::modelloDanneggiato()
{
    // The database sub-file is a copy of the catalogue with a damaged page among its
    // field definitions: the merge stops before the catalogue is touched, the update
    // fails (text 20) and what it had already put in place is put back.
    const QString modello = p("modello.xdb");
    QVERIFY(QFile::copy(fixtureDatabase(cartella()), modello));
    QVERIFY(prova::danneggiaFoglia(modello, "sqlite_autoindex__jet_fields_1"));
    QVERIFY(zippa(p("Dati.zip"), {{"Tessaro02", "new program"}, {"Catalogo.xdb", leggi(modello)}}));
    const QByteArray zip = leggi(p("Dati.zip"));
    QFile::remove(p("Dati.zip"));
    const QByteArray dbPrima = leggi(fixtureDatabase(cartella()));
    // The program comes before the database in the manifest, so it is already replaced when the
    // merge stops. Finding "old program" afterwards shows that it was put back, not that it was
    // never touched.
    preparaServer(manifesto(recordFile(1, "Dati.zip", "ZIP", zip.size())
                            + recordSub(1, 1, "Tessaro02", "EXE", "<AppPath>\\Tessaro02", true)
                            + recordSub(1, 2, "Catalogo.xdb", "MDB", "<AppPath>\\DB\\CatalogoZT.xdb")));
    server->accoda({ok200(zip), zip});
    QVERIFY(esegui({"/A"}));
    QCOMPARE(avvisiProva.testi, QStringList{TestoUpdate(20)});
    QCOMPARE(leggi(fixtureDatabase(cartella())), dbPrima);
    QCOMPARE(leggi(p("Tessaro02")), QByteArray("old program"));
    QVERIFY(leggi(p("Vostrel.cfg")).contains("@Application.Relise : 1.0.2\r\n"));
    QCOMPARE(seams->avviatore.programmi.size(), 1);
}

// Refusing the notes ends the run before any download: the POST is the one request made, Temp is
// gone, no notice appears and, even with /C, the main program is not started.
void TestAggiornamento::noSulleNote()
{
    seams->modali.azioni["FrmMessage"] = [](QDialog* d) { static_cast<FrmMessage*>(d)->PNO_Click(); };
    preparaServer(manifesto(recordFile(1, "Dati.zip", "ZIP")));
    QVERIFY(esegui({"/A", "/C"}));
    QVERIFY(!QDir(p("Temp")).exists());
    QVERIFY(seams->avviatore.programmi.isEmpty());
    QVERIFY(avvisiProva.testi.isEmpty());
    QCOMPARE(server->richieste().size(), 1);
    QVERIFY(!finestra->frmMessage()->X);
    QVERIFY(!leggi(p("Vostrel.cfg")).contains("1.0.3"));
}

void TestAggiornamento::annullaDuranteIlDownload()
{
    const QByteArray grande(100000, 'g');
    preparaServer(manifesto(recordFile(1, "Grande.bin", "BIN")));
    // Cancel has to be pressed while data is still expected, so the reply stops after 5000 of its
    // 100000 bytes and stays unfinished.
    RispostaFinta ferma{ok200(grande), grande};
    ferma.chiudiDopo = 5000;
    ferma.blocca = true;
    server->accoda(ferma);
    // The steps of esegui by hand, because esegui waits for an exit code and a cancelled download
    // gives none: the window goes back to its starting state.
    scrivi(p("Vostrel.cfg"), fileChiavi());
    AvvioUpdate({"/A"});
    finestra.reset(new FrmMain);
    finestra->Form_Load();
    QVERIFY(QTest::qWaitFor([this] { return finestra->Winsock().InRicezione(); }, 10000));
    auto* pUpdate = finestra->findChild<QPushButton*>("PUpdate");
    auto* pAnnulla = finestra->findChild<QPushButton*>("PAnnulla");
    QVERIFY(pAnnulla->isEnabled());
    QVERIFY(!pUpdate->isEnabled());
    // Closing is refused while a transfer is under way.
    QVERIFY(!finestra->close());
    finestra->PAnnulla_Click();
    QCOMPARE(finestra->FaseAggiornamento, 0);
    QVERIFY(!finestra->Winsock().Occupato());
    QVERIFY(pUpdate->isEnabled());
    QVERIFY(!pAnnulla->isEnabled());
    QCOMPARE(finestra->findChild<QLabel*>("LMsg")->text(), QString());
    eseguiEventiInCoda(); // the transfer dropped its socket: only what was queued could follow
    // Cancelling does not leave the updater. The exit code comes from closing the window, which is
    // allowed again now that no transfer is under way.
    QVERIFY(seams->uscita.codici.isEmpty());
    QVERIFY(avvisiProva.testi.isEmpty());
    QVERIFY(seams->avviatore.programmi.isEmpty());
    QVERIFY(finestra->close());
    QCOMPARE(seams->uscita.codici.size(), 1);
}

void TestAggiornamento::erroriDiConnessione()
{
    // Nobody listening: text 10, and the window stays with only its close button.
    {
        // Listening on port 0 makes the system pick a free port. Closing the socket then gives a
        // port number where a connection finds nobody, without relying on a fixed one.
        QTcpServer chiuso;
        QVERIFY(chiuso.listen(QHostAddress::LocalHost, 0));
        const quint16 porta = chiuso.serverPort();
        chiuso.close();
        scrivi(p("Vostrel.cfg"), fileChiavi().replace(QByteArray::number(server->porta()), QByteArray::number(porta)));
        AvvioUpdate({"/A", "/C"});
        finestra.reset(new FrmMain);
        finestra->Form_Load();
        // Waits for the notice and not for an exit code: after this error the updater stays open,
        // as the empty list of codes below confirms.
        QVERIFY(QTest::qWaitFor([this] { return !avvisiProva.testi.isEmpty(); }, 10000));
        QCOMPARE(avvisiProva.testi, QStringList{TestoUpdate(10)});
        QCOMPARE(avvisiProva.titoli, QStringList{"UPDATE"});
        QVERIFY(seams->uscita.codici.isEmpty());
        QVERIFY(!finestra->findChild<QPushButton*>("PAnnulla")->isEnabled());
    }
    // A download broken again and again: after its reconnections, text 19; Cancel ends
    // the updater without starting the main program.
    avvisiProva = AvvisiScriptati();
    avvisiProva.riprovaRisposta = false;
    preparaServer(manifesto(recordFile(1, "Dati.bin", "BIN")));
    RispostaFinta rotta{ok200(QByteArray(5000, 'd')), QByteArray(5000, 'd')};
    rotta.chiudiDopo = 100;
    server->accoda(rotta); // every later connection is closed unanswered
    QVERIFY(esegui({"/A", "/C"}, 30000));
    QCOMPARE(avvisiProva.testi, QStringList{TestoUpdate(19)});
    QCOMPARE(avvisiProva.titoli, QStringList{"Update"});
    // One connection for the POST, one for the download that breaks after 100 bytes, and 100
    // attempts to connect again: 102. The question is asked when these are used up.
    QCOMPARE(server->connessioni(), 1 + 1 + 100);
    QVERIFY(seams->avviatore.programmi.isEmpty());
    QVERIFY(!leggi(p("Vostrel.cfg")).contains("1.0.3"));
}

void TestAggiornamento::versioneBreve()
{
    QCOMPARE(VersioneBreve("3.4.0.12"), QString("3.4.12"));
    QCOMPARE(VersioneBreve("1.0.0.2"), QString("1.0.2"));
    QCOMPARE(VersioneBreve("3.4"), QString("3.4.0"));
    QCOMPARE(VersioneBreve(""), QString("0.0.0"));
    QCOMPARE(VersioneBreve("1.x.0.7.9"), QString("1.0.7"));
    // Whole units of 1024 bytes, rounded down: 1023 gives 0 and 2147483647 gives 2097151. Text
    // that is not a number gives an empty string, which differs from "0".
    QCOMPARE(DimensioneKB("1048576"), QString("1024"));
    QCOMPARE(DimensioneKB("1023"), QString("0"));
    QCOMPARE(DimensioneKB("500"), QString("0"));
    QCOMPARE(DimensioneKB("mille"), QString());
    // A size beyond what the manifest's sizes can be keeps the design text.
    QCOMPARE(DimensioneKB("99999999999999999999999"), QString());
    QCOMPARE(DimensioneKB("2147483647"), QString("2097151"));
}

void TestAggiornamento::barraAvanzamento()
{
    QFont f("DejaVu Sans");
    f.setPointSizeF(8.25);
    QImage box(302, 21, QImage::Format_RGB32);
    const QRgb blu = qRgb(0, 0, 128), bianco = qRgb(255, 255, 255);
    // Counts the pixels of exactly one colour between columns x0 and x1, x1 left out, over the
    // full height. Smoothed edges of letters match neither colour, so checks on the text ask for
    // more than 0, while those on plain areas ask for the full 21 * 40 = 840.
    auto conta = [&box](int x0, int x1, QRgb c) {
        int n = 0;
        for (int y = 0; y < box.height(); ++y)
            for (int x = x0; x < x1; ++x)
                n += box.pixel(x, y) == c;
        return n;
    };
    const int area = box.height() * 40;

    DisegnaAvanzamento(box, 0, f);
    QCOMPARE(conta(0, 40, bianco), area); // no bar
    QVERIFY(conta(120, 182, blu) > 0);    // the text, dark blue, centred
    // All the blue in the box lies between columns 120 and 182, so at 0 the text is the one blue
    // thing drawn and it stays in the middle. This is why columns 0 to 40 and 262 to 302 can be
    // used to look at the bar alone.
    QCOMPARE(conta(0, box.width(), blu), conta(120, 182, blu));

    DisegnaAvanzamento(box, 100, f);
    QCOMPARE(conta(0, 40, blu), area);    // the whole box is blue
    QVERIFY(conta(120, 182, bianco) > 0); // with the text in white
    QCOMPARE(conta(0, 40, bianco), 0);

    // The same image is drawn on again after 100, so the right half must be repainted white. Half
    // of 302 columns is 151, which is where the colours change sides and the text is split.
    DisegnaAvanzamento(box, 50, f);
    QCOMPARE(conta(0, 40, blu), area);       // left half blue
    QCOMPARE(conta(262, 302, bianco), area); // right half white
    QVERIFY(conta(120, 151, bianco) > 0);    // text's left half white on blue
    QVERIFY(conta(151, 182, blu) > 0);       // its right half blue on white
}

void TestAggiornamento::versioneNelFile()
{
    // The version lives in the program file: a copy elsewhere, without any file beside
    // it, still tells it; a version file beside it does not override it.
    const QString versionato = QStringLiteral(VO_VERSIONATO);
    QCOMPARE(versione::versioneFile(versionato), QString("2.5.0.7"));
    QVERIFY(QFile::copy(versionato, p("Nuovo")));
    // Two functions are compared here: versione::versioneFile reads the program file alone, while
    // the updater's VersioneFile also looks at the ".version" file beside it when the program has
    // none. The copy has no such file yet.
    QCOMPARE(VersioneFile(p("Nuovo")), QString("2.5.0.7"));
    scrivi(p("Nuovo.version"), "9.9.0.9\n");
    QCOMPARE(VersioneFile(p("Nuovo")), QString("2.5.0.7"));
    // A program without it: the version file beside it, else nothing.
    QCOMPARE(VersioneFile(p("Tessaro02")), QString("1.0.0.3"));
    QFile::remove(p("Tessaro02.version"));
    QCOMPARE(VersioneFile(p("Tessaro02")), QString());
    // A cut or damaged program file reads as no version, never as a wrong one.
    const QByteArray intero = leggi(versionato);
    // From a 4-byte stub to a file that lacks just its last byte. Even this last cut must give no
    // version, though nearly all of the program is there.
    for (const qsizetype n : {qsizetype(4), qsizetype(64), intero.size() / 2, intero.size() - 1}) {
        scrivi(p("Tagliato"), intero.left(n));
        QCOMPARE(versione::versioneFile(p("Tagliato")), QString());
    }
    // Full length but with bytes 0x28 to 0x3F set to 0xFF, so offsets and counts point far outside
    // the file. Reading must stop at the bounds and give nothing.
    QByteArray guasto = intero;
    for (qsizetype i = 0x28; i < 0x40; ++i) // section header offset, sizes and counts
        guasto[i] = char(0xFF);
    scrivi(p("Guasto"), guasto);
    QCOMPARE(versione::versioneFile(p("Guasto")), QString());
}

void TestAggiornamento::cartellaInstallata()
{
    // A folder as the setup installs it (release 1.0.0 in the key file), updated with a
    // new main program that carries its own version.
    const QString casa = cartella() + "/casa";
    const QByteArray casaPrima = qgetenv("HOME"), configPrima = qgetenv("XDG_CONFIG_HOME"),
                     datiPrima = qgetenv("XDG_DATA_HOME");
    // Done before the install, so that whatever is looked up through these variables stays inside
    // the temporary folder and the real home is not used.
    qputenv("HOME", casa.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (casa + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (casa + "/.local/share").toLocal8Bit());
    auto ripristina = qScopeGuard([&] {
        qputenv("HOME", casaPrima);
        qputenv("XDG_CONFIG_HOME", configPrima);
        qputenv("XDG_DATA_HOME", datiPrima);
    });
    const QString czt = cartella() + "/media/SPA/CZT";
    scrivi(czt + "/Setup.lst",
           "Lingua=SPA\nRelise=1.0.0\nServer.IP=127.0.0.1\nServer.Port=" + QByteArray::number(server->porta())
               + "\nServer.HostName=aggiornamenti.prova\nProgramma=Tessaro02\n");
    // The installed program exits with 3 and the new one with 0, so the exit code checked at the
    // end shows which of the two was really started.
    scrivi(czt + "/Tessaro02", "#!/bin/sh\nexit 3\n");
    const QString prog = cartella() + "/installato";
    const db::Esito<void> installato = installer::installa(czt, prog);
    QVERIFY2(installato.ok(), qPrintable(installato.fault().text));
    // init pointed the program folder at the temporary folder. From here on the updater works on
    // the installed one, which has its own key file.
    files::setProgramFolder(prog);
    QVERIFY(leggi(prog + "/Vostrel.cfg").contains("@Application.Relise : 1.0.0\r\n"));

    const QByteArray nuovo = leggi(QStringLiteral(VO_VERSIONATO));
    QVERIFY(zippa(p("Dati.zip"), {{"bin/a.dll", "AAA"},
                                  {"Tessaro02", nuovo},
                                  {"strumento*", "#!/bin/sh\nexit 0\n"},
                                  {"win.dll", "W"},
                                  {"Leggimi.txt", "leggimi"}}));
    const QByteArray zip = leggi(p("Dati.zip"));
    // Each record tries another form of destination: a full file path, one ending in a separator,
    // where the file keeps its own name (bin\a.dll goes to DLL/a.dll), a system folder, and
    // doubled backslashes. The skipped system file does not make the run fail, as the others were
    // installed.
    preparaServer(manifesto(recordFile(1, "Dati.zip", "ZIP", zip.size())
                            + recordSub(1, 1, "Tessaro02", "EXE", "<AppPath>\\Tessaro02", true)
                            + recordSub(1, 2, "bin\\a.dll", "DLL", "<AppPath>\\DLL\\")
                            + recordSub(1, 3, "strumento", "BIN", "<AppPath>\\Strumenti\\strumento")
                            + recordSub(1, 4, "win.dll", "DLL", "<WinSysDir>\\win.dll")
                            + recordSub(1, 5, "Leggimi.txt", "TXT", "<AppPath>\\\\Doc\\\\Leggimi.txt")));
    server->accoda({ok200(zip), zip});
    // Not esegui: that would write a new key file into the temporary folder, while here the one
    // made by the setup, with release 1.0.0, has to be read.
    AvvioUpdate({"/A"});
    QCOMPARE(ReliseApplicazione, QString("1.0.0"));
    finestra.reset(new FrmMain);
    finestra->Form_Load();
    QVERIFY(QTest::qWaitFor([this] { return !seams->uscita.codici.isEmpty(); }, 20000));

    QCOMPARE(avvisiProva.testi, QStringList{TestoUpdate(4)});
    // The release of the program now installed, read from the program itself.
    QVERIFY(leggi(prog + "/Vostrel.cfg").contains("@Application.Relise : 2.5.7\r\n"));
    QCOMPARE(leggi(prog + "/DLL/a.dll"), QByteArray("AAA"));           // a folder destination
    QCOMPARE(leggi(prog + "/Doc/Leggimi.txt"), QByteArray("leggimi")); // doubled separators
    QVERIFY(!QFileInfo::exists(prog + "/win.dll"));                    // a system folder: skipped
    // The new program and a file the archive marks executable can be started.
    QVERIFY(QFileInfo(prog + "/Strumenti/strumento").isExecutable());
    QProcess programma;
    programma.start(prog + "/Tessaro02", {});
    QVERIFY(programma.waitForFinished(10000));
    QCOMPARE(programma.exitCode(), 0);
    QCOMPARE(programma.readAllStandardOutput(), QByteArray("versionato 2.5.7\n"));
    QCOMPARE(seams->avviatore.programmi.size(), 1);

    // The files the update added are in the install log, so uninstalling removes them.
    installer::RegistroInstallazione log;
    // The update has to add its files and new folders to the setup's log. The uninstall below
    // works from that log, and the DLL folder can go because it is listed as created.
    QVERIFY(installer::RegistroInstallazione::leggi(prog + "/ST6UNST.LOG", &log));
    for (const QString f : {"/DLL/a.dll", "/Strumenti/strumento", "/Doc/Leggimi.txt"})
        QVERIFY2(log.file.contains(prog + f), qPrintable(f));
    QVERIFY(log.cartelleCreate.contains(prog + "/DLL"));
    QStringList rimasti;
    QVERIFY(installer::rimuoviInstallazione(prog + "/ST6UNST.LOG", &rimasti).ok());
    for (const QString f : {"/DLL/a.dll", "/DLL", "/Strumenti/strumento", "/Doc/Leggimi.txt", "/Tessaro02"})
        QVERIFY2(!QFileInfo::exists(prog + f), qPrintable(f));
}

void TestAggiornamento::fallimenti_data()
{
    QTest::addColumn<qint64>("piuDelVero");     // the manifest's Size less the real size
    QTest::addColumn<QStringList>("sottofile"); // after Tessaro02 into its place
    QTest::addColumn<QStringList>("attesi");    // the messages

    // Sub-file 1 is a normal program that would install; the row under test comes second. A bad
    // second entry must therefore either stop the run before the first is touched, or have the
    // first undone.
    const QStringList tessaro = recordSub(1, 1, "Tessaro02", "EXE", "<AppPath>\\Tessaro02", true);
    auto sub = [](const QString& nome, const QString& dest) { return recordSub(1, 2, nome, "TXT", dest); };
    // Refused before the first change: nothing was restored either (text 30).
    const QStringList nonInstallata{TestoUpdate(30)};
    const QStringList fallita{TestoUpdate(20)};
    // The manifest claims 100 bytes more than are sent; in the next row it claims one byte fewer.
    // In both the server itself sends the archive whole, so the difference can be found just by
    // comparing with Size.
    QTest::newRow("arrived shorter than its Size") << qint64(100) << QStringList() << nonInstallata;
    QTest::newRow("arrived longer than its Size") << qint64(-1) << QStringList() << nonInstallata;
    QTest::newRow("dot dot") << qint64(0) << sub("x.txt", "<AppPath>\\..\\x.txt") << nonInstallata;
    QTest::newRow("absolute") << qint64(0) << sub("x.txt", "/tmp/x.txt") << nonInstallata;
    QTest::newRow("drive") << qint64(0) << sub("x.txt", "C:\\x.txt") << nonInstallata;
    QTest::newRow("drive after the token") << qint64(0) << sub("x.txt", "<AppPath>\\C:\\x.txt") << nonInstallata;
    QTest::newRow("name leaving the archive") << qint64(0) << sub("..\\x.txt", "<AppPath>\\x.txt") << nonInstallata;
    QTest::newRow("not in the archive") << qint64(0) << sub("manca.txt", "<AppPath>\\manca.txt") << nonInstallata;
    // The install's own files, which its journal would not name.
    QTest::newRow("the journal") << qint64(0) << sub("x.txt", "<AppPath>\\Update.jnl") << nonInstallata;
    QTest::newRow("the journal, other letters") << qint64(0) << sub("x.txt", "<AppPath>\\UPDATE.jnl") << nonInstallata;
    QTest::newRow("a copy for undoing") << qint64(0) << sub("x.txt", "<AppPath>\\Temp\\.ripristino\\1")
                                        << nonInstallata;
    QTest::newRow("the copies' folder") << qint64(0) << sub("x.txt", "<AppPath>\\Temp\\.ripristino\\") << nonInstallata;
    QTest::newRow("archive unpacks far beyond its size")
        << qint64(0) << sub("zeri.bin", "<AppPath>\\zeri.bin")
        << QStringList{QString::number(unzip::kTroppoGrande), TestoUpdate(30)};
    // A database whose structure cannot be merged: the files installed before it go back.
    QTest::newRow("damaged database to merge")
        << qint64(0) << recordSub(1, 2, "guasto.xdb", "MDB", "<AppPath>\\DB\\CatalogoZT.xdb") << fallita;
    // Nothing installed at all is no success either.
    QTest::newRow("only system folders") << qint64(0) << QStringList() << nonInstallata;
}

void TestAggiornamento::fallimenti()
{
    QFETCH(qint64, piuDelVero);
    QFETCH(QStringList, sottofile);
    QFETCH(QStringList, attesi);
    // Recognised by the row's name, because this row changes the first record and not the second:
    // renaming it in the data function needs the same change here.
    const bool soloSistema = QTest::currentDataTag() == QByteArray("only system folders");
    QList<QPair<QByteArray, QByteArray>> voci{{"Tessaro02", "new program"}, {"x.txt", "x"}};
    // The special entries are added just for the rows that name them. With the zeros in each
    // archive, every row would meet the limit on the unpacked size instead of its own case.
    if (sottofile.join(' ').contains("zeri.bin"))
        voci.append({"zeri.bin", QByteArray(16 * 1024 * 1024, '\0')});
    if (sottofile.join(' ').contains("guasto.xdb"))
        voci.append({"guasto.xdb", QByteArray("SQLite format 3") + QByteArray(4000, '\x5a')});
    const QByteArray dbPrima = leggi(fixtureDatabase(cartella()));
    QVERIFY(zippa(p("Dati.zip"), voci));
    const QByteArray zip = leggi(p("Dati.zip"));
    QFile::remove(p("Dati.zip"));
    const QStringList primo = soloSistema ? recordSub(1, 1, "Tessaro02", "EXE", "<WinDir>\\Tessaro02")
                                          : recordSub(1, 1, "Tessaro02", "EXE", "<AppPath>\\Tessaro02", true);
    preparaServer(manifesto(recordFile(1, "Dati.zip", "ZIP", zip.size() + piuDelVero) + primo + sottofile));
    server->accoda({ok200(zip), zip});
    // Taken before the run and sorted by name, so the two lists can be compared as they are.
    // Backup is left out on both sides, since an install that is undone later may already have
    // made its copy there.
    QStringList prima = QDir(cartella()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    prima.removeAll("Backup");

    QVERIFY(esegui({"/A"}));
    QCOMPARE(avvisiProva.testi, attesi);
    QCOMPARE(leggi(p("Tessaro02")), QByteArray("old program"));
    // The old program was written as a plain file. Putting it back must restore that too, and not
    // leave the executable mark given to an installed program.
    QVERIFY(!QFileInfo(p("Tessaro02")).isExecutable());
    QVERIFY(!QFile::exists(p("x.txt")) && !QFile::exists(cartella() + "/../x.txt"));
    QVERIFY(!QFile::exists(p("zeri.bin")));
    QVERIFY(!QDir(p("Temp")).exists());
    // Nothing new in the program folder (a backup copy apart).
    QStringList dopo = QDir(cartella()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    dopo.removeAll("Backup");
    QCOMPARE(dopo, prima);
    QCOMPARE(leggi(fixtureDatabase(cartella())), dbPrima);
    QVERIFY(leggi(p("Vostrel.cfg")).contains("@Application.Relise : 1.0.2\r\n"));
    QVERIFY(!leggi(p("Vostrel.cfg")).contains("Application.Company"));
    // The old program starts again.
    QCOMPARE(seams->avviatore.programmi.size(), 1);
    QCOMPARE(seams->avviatore.programmi.first().programma, p("Tessaro02"));
}

namespace {

// A small tmpfs of its own, mounted for one test (root only).
struct DiscoPiccolo {
    explicit DiscoPiccolo(const QString& dove, int megabyte) : cartella(dove)
    {
        QDir().mkpath(dove);
        QProcess m;
        m.start("mount", {"-t", "tmpfs", "-o", QString("size=%1k").arg(megabyte * 1024), "tmpfs", dove});
        // False also when mount is not there or may not be used; the test is then skipped rather
        // than failed.
        montato = m.waitForFinished(10000) && m.exitStatus() == QProcess::NormalExit && m.exitCode() == 0;
    }
    ~DiscoPiccolo()
    {
        // Unmounts just what was mounted here. The -l option detaches the folder even while
        // something in it is still open, so the temporary folder can be removed afterwards.
        if (montato)
            QProcess::execute("umount", {"-l", cartella});
    }
    QString cartella;
    bool montato = false;
};

} // namespace

void TestAggiornamento::discoPieno_data()
{
    QTest::addColumn<int>("scaricato"); // bytes of the download (a disk of 3 MB)
    QTest::addColumn<bool>("archivio"); // an archive that would unpack beyond the free space
    QTest::addColumn<int>("testo");     // 30 nothing changed yet, 20 undone
    QTest::newRow("during the download") << 6 * 1024 * 1024 << false << 30;
    // The disk has 3072 KB. One copy of 1700 KB fits, so the download succeeds, but a second makes
    // 3400 KB and the install fails halfway: text 20, with the old data put back.
    QTest::newRow("while installing") << 1700 * 1024 << false << 20; // fits once, not twice
    // The entries are 900 KB of random data and 2048 KB of zeros. They would fit alone, 2948 KB,
    // but the archive of about 900 KB is already on the disk, so together they go beyond 3072 KB.
    // The run stops before any change: text 30.
    QTest::newRow("unpacking") << 900 * 1024 << true << 30;
}

void TestAggiornamento::discoPieno()
{
    QFETCH(int, scaricato);
    QFETCH(bool, archivio);
    QFETCH(int, testo);
    DiscoPiccolo disco(cartella() + "/piccolo", 3);
    if (!disco.montato)
        QSKIP("a tmpfs cannot be mounted here");
    const QString prog = disco.cartella;
    files::setProgramFolder(prog);
    scrivi(prog + "/Tessaro02", "old program");
    scrivi(prog + "/Tessaro02.version", "1.0.0.3\n");
    scrivi(prog + "/Dati.bin", "old data");
    QByteArray dati = ServerAggiornamento::generati(0, scaricato);
    if (archivio) {
        // Data that does not compress, and zeros that do: a small archive for the disk,
        // whose entries would not fit on it.
        QByteArray casuali(scaricato, Qt::Uninitialized);
        // A fixed seed gives the same bytes in each run. fillRange counts 32-bit words, hence the
        // division: 921600 bytes are 230400 words, which fill the array exactly.
        QRandomGenerator(31).fillRange(reinterpret_cast<quint32*>(casuali.data()), scaricato / 4);
        // p() is the ordinary temporary folder and not the small disk, so building the archive
        // takes none of the space under test.
        QVERIFY(zippa(p("Dati.zip"), {{"Dati.bin", casuali}, {"zeri.bin", QByteArray(2 * 1024 * 1024, '\0')}}));
        dati = leggi(p("Dati.zip"));
    }
    const QString nome = archivio ? "Dati.zip" : "Dati.bin";
    preparaServer(manifesto(recordFile(1, nome, archivio ? "ZIP" : "BIN", dati.size())
                            + recordSub(1, 1, "Dati.bin", "BIN", "<AppPath>\\Dati.bin", true)));
    server->accoda({ok200(dati), dati});
    // The key file goes beside the program on the small disk, where the updater now looks; esegui
    // would write it elsewhere.
    scrivi(prog + "/Vostrel.cfg", fileChiavi());
    AvvioUpdate({"/A"});
    finestra.reset(new FrmMain);
    finestra->Form_Load();
    QVERIFY(QTest::qWaitFor([this] { return !seams->uscita.codici.isEmpty(); }, 30000));

    // When the disk is the cause, text 21 follows the usual one in the same notice, on a second
    // line. For the archive, the notice with the unpacking error's number comes first.
    QStringList attesi{TestoUpdate(testo) + "\n" + TestoUpdate(21)};
    if (archivio)
        attesi.prepend(QString::number(unzip::kTroppoGrande));
    QCOMPARE(avvisiProva.testi, attesi);
    QCOMPARE(leggi(prog + "/Dati.bin"), QByteArray("old data"));
    QCOMPARE(leggi(prog + "/Tessaro02"), QByteArray("old program"));
    QVERIFY(leggi(prog + "/Vostrel.cfg").contains("@Application.Relise : 1.0.2\r\n"));
    QVERIFY(!QDir(prog + "/Temp").exists());
    QCOMPARE(seams->avviatore.programmi.size(), 1);
    QCOMPARE(seams->avviatore.programmi.first().programma, prog + "/Tessaro02");
    // disco is a local and is unmounted on return, before cleanup runs. The window goes first,
    // while its program folder still exists.
    finestra.reset();
}

void TestAggiornamento::proxyNonSuUnaRiga()
{
    // A proxy name from the catalogue that would add lines to the key file is refused:
    // the file keeps one entry a line, and no key of the value's own appears.
    db::Database::open(fixtureDatabase(cartella()))
        .value()
        ->execute("UPDATE OPZIONI SET NOMEPROXY = 'proxy.lan\r\n@Server.HostName : cattivo.example', "
                  "PORTAPROXY = '3128'");
    scrivi(p("Vostrel.cfg"), fileChiavi());
    AvvioUpdate({});
    const QByteArray file = leggi(p("Vostrel.cfg"));
    QVERIFY(!file.contains("cattivo"));
    // Six entries from fileChiavi and the proxy's port make seven. The refused name gets no entry
    // at all, not even an empty one; with it there would be eight.
    QCOMPARE(file.count("\r\n"), 7);
    QCOMPARE(NomeHost, QString("aggiornamenti.prova"));
    QVERIFY(!TramiteProxy);
    QCOMPARE(IndirizzoConnessione, QString("127.0.0.1"));
    QVERIFY(file.endsWith("@Proxy.Port : 3128\r\n"));
}

void TestAggiornamento::bottoniInSpagnolo()
{
    // The updater's message boxes: Qt's standard buttons in Spanish.
    QVERIFY(lingua::caricaTraduzioniQt("es"));
    // The boxes are built but not shown: the texts of standard buttons are set on creation, so the
    // translation has to be loaded before. The '&' that marks a shortcut key is removed, as it is
    // not part of the word.
    QMessageBox b(QMessageBox::Critical, "Update", TestoUpdate(19), QMessageBox::Retry | QMessageBox::Cancel);
    QCOMPARE(b.button(QMessageBox::Retry)->text().remove('&'), QString("Reintentar"));
    QCOMPARE(b.button(QMessageBox::Cancel)->text().remove('&'), QString("Cancelar"));
    QMessageBox ok(QMessageBox::Warning, "Update", TestoUpdate(4), QMessageBox::Ok);
    QCOMPARE(ok.button(QMessageBox::Ok)->text().remove('&'), QString("Aceptar"));
}

// The full application object is needed here because the tests create widgets, message boxes and
// fonts.
QTEST_MAIN(TestAggiornamento)
#include "test_aggiornamento.moc"
