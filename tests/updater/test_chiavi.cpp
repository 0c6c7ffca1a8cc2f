// The key file "Vostrel.cfg": loading, the collection's rules and saving.

#include "updater/chiavi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace updater;

namespace {

QByteArray leggi(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void scrivi(const QString& percorso, const QByteArray& testo)
{
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(testo);
}

const QByteArray kCompleto = "@Application.Name : Vostrel_SPA\r\n"
                             "@Application.Relise : 1.0.2\r\n"
                             "@Application.FileName : Tessaro02\r\n"
                             "@Server.IP : 127.0.0.1\r\n"
                             "@Server.Port : 8080\r\n"
                             "@Server.HostName : aggiornamenti.vostrel.example\r\n"
                             "@Application.Company : Vostrel S.p.A.\r\n"
                             "@Application.Description : Catalogo\r\n";

} // namespace

class TestChiavi : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        cfg = dir.filePath("Vostrel.cfg");
        QFile::remove(cfg);
    }

    void caricamento_data();
    void caricamento();
    void fileMancanteCreatoVuoto();
    void aggiuntaESalvataggio();
    void salvataggioRiscriveSempre();
    void rimozioneEPulizia();
    void salvataggioFallitoLasciaIlFile();
    void testoAnsi();
    void valoriSuUnaRiga();

private:
    QTemporaryDir dir;
    QString cfg;
};

void TestChiavi::caricamento_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("nomi"); // entries in order
    QTest::addColumn<QStringList>("valori");

    QTest::newRow("empty") << QByteArray() << QStringList{} << QStringList{};
    QTest::newRow("full") << kCompleto << QStringList{"Application.Name",     "Application.Relise",
                                                      "Application.FileName", "Server.IP",
                                                      "Server.Port",          "Server.HostName",
                                                      "Application.Company",  "Application.Description"}
                          << QStringList{"Vostrel_SPA",    "1.0.2",   "Tessaro02",
                                         "127.0.0.1",      "8080",    "aggiornamenti.vostrel.example",
                                         "Vostrel S.p.A.", "Catalogo"};
    // The later line's value wins; the entry keeps its first place and name.
    QTest::newRow("duplicate and case variant")
        << QByteArray("@Server.IP : 1.1.1.1\r\n@Server.Port : 80\r\n@server.ip : 2.2.2.2\r\n@Server.IP : 3.3.3.3\r\n")
        << QStringList{"Server.IP", "Server.Port"} << QStringList{"3.3.3.3", "80"};
    QTest::newRow("value holding colons") << QByteArray("@Application.Description : a : b:c \r\n")
                                          << QStringList{"Application.Description"} << QStringList{"a : b:c "};
    // No colon, a colon too early to leave a name, an empty line: no entry.
    QTest::newRow("lines without a name")
        << QByteArray("senza due punti\r\n\r\n@:x\r\n@a:\r\n:abc\r\n@Proxy.Name : \r\n") << QStringList{"Proxy.Name"}
        << QStringList{""};
    // The name is what lies between the first character and the one before the colon,
    // whatever they are; the value follows "@", the name and three characters.
    QTest::newRow("positions, not blanks")
        << QByteArray("#Server.IP: 10.0.0.1\r\n@Proxy.Name :\r\n@Proxy.Port : 3128")
        << QStringList{"Server.I", "Proxy.Name", "Proxy.Port"} << QStringList{"10.0.0.1", "", "3128"};
    // An editor's UTF-8 byte-order mark: the first key keeps its name, the text is UTF-8.
    QTest::newRow("utf-8 byte-order mark")
        << QByteArray("\xEF\xBB\xBF@Application.Name : Vostrel_SPA\r\n@Application.Company : Se\xC3\xB1or\r\n")
        << QStringList{"Application.Name", "Application.Company"}
        << QStringList{"Vostrel_SPA", QString::fromUtf8("Se\xC3\xB1or")};
    QTest::newRow("lone line ends") << QByteArray("@A : 1\n@B : 2\r@C : 3\r\n") << QStringList{"A", "B", "C"}
                                    << QStringList{"1", "2", "3"};
}

void TestChiavi::caricamento()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, nomi);
    QFETCH(QStringList, valori);
    scrivi(cfg, file);
    KeyCollection k;
    k.LoadKeyFile(cfg);
    QCOMPARE(k.Count(), nomi.size());
    QStringList n, v;
    for (const KeyClass& c : k) {
        n << c.KeyName;
        v << c.KeyValue;
    }
    QCOMPARE(n, nomi);
    QCOMPARE(v, valori);
    for (int i = 0; i < nomi.size(); ++i) {
        QCOMPARE(k.Item(nomi[i].toUpper()).KeyValue, valori[i]);
        QCOMPARE(k.Item(i + 1).KeyName, nomi[i]);
    }
    QCOMPARE(k.Item(0).KeyValue, QString());
    QCOMPARE(k.Item(nomi.size() + 1).KeyName, QString());
    QCOMPARE(k.Item("Nessuna.Chiave").KeyValue, QString());
    QCOMPARE(k.Count(), nomi.size()); // reading a missing entry adds nothing
    QCOMPARE(leggi(cfg), file);       // loading leaves the file as it was
}

void TestChiavi::fileMancanteCreatoVuoto()
{
    KeyCollection k;
    k.LoadKeyFile(cfg);
    QVERIFY(QFile::exists(cfg));
    QCOMPARE(leggi(cfg), QByteArray());
    QCOMPARE(k.Count(), 0);
    QCOMPARE(k.Item("Server.IP").KeyValue, QString());

    // A folder that cannot hold the file: nothing read, no crash.
    KeyCollection vuota;
    vuota.LoadKeyFile(dir.filePath("manca/Vostrel.cfg"));
    QCOMPARE(vuota.Count(), 0);
}

void TestChiavi::aggiuntaESalvataggio()
{
    scrivi(cfg, kCompleto);
    KeyCollection k;
    QVERIFY(!k.SaveKeyFile()); // nothing before a load
    k.LoadKeyFile(cfg);
    QVERIFY(k.Add("Proxy.Name", "proxy.lan", true));
    QByteArray atteso = kCompleto + "@Proxy.Name : proxy.lan\r\n";
    QCOMPARE(leggi(cfg), atteso);
    QCOMPARE(atteso.count("\r\n"), 9);

    // An existing key in another case: only the value changes, in place.
    QVERIFY(!k.Add("SERVER.PORT", "443", true));
    atteso.replace("@Server.Port : 8080", "@Server.Port : 443");
    QCOMPARE(leggi(cfg), atteso);

    // Without Save the file stays; a key text of its own (sKey) stores under it.
    QVERIFY(k.Add("Proxy.Port", "3128", false, "porta"));
    QCOMPARE(leggi(cfg), atteso);
    QCOMPARE(k.Item("PORTA").KeyName, QString("Proxy.Port"));
    QCOMPARE(k.Item("Proxy.Port").KeyName, QString());

    // A duplicate in the file is written back once, under its first name.
    scrivi(cfg, "@Server.IP : 1\r\n@server.ip : 2\r\n");
    k.LoadKeyFile(cfg);
    QVERIFY(k.SaveKeyFile());
    QCOMPARE(leggi(cfg), QByteArray("@Server.IP : 2\r\n"));
}

void TestChiavi::salvataggioRiscriveSempre()
{
    scrivi(cfg, "@A : 1\r\n");
    KeyCollection k;
    k.LoadKeyFile(cfg);
    scrivi(cfg, "changed behind our back");
    k.Add("A", "1", true);
    QCOMPARE(leggi(cfg), QByteArray("@A : 1\r\n"));
}

void TestChiavi::rimozioneEPulizia()
{
    scrivi(cfg, "@A : 1\r\n@B : 2\r\n@C : 3\r\n@D : 4\r\n@E : 5\r\n");
    KeyCollection k;
    k.LoadKeyFile(cfg);
    scrivi(cfg, "untouched");
    k.Remove("Z");
    k.Remove(9);
    QCOMPARE(leggi(cfg), QByteArray("untouched"));
    k.Remove("b");
    QCOMPARE(leggi(cfg), QByteArray("@A : 1\r\n@C : 3\r\n@D : 4\r\n@E : 5\r\n"));
    k.Remove(1);
    QCOMPARE(leggi(cfg), QByteArray("@C : 3\r\n@D : 4\r\n@E : 5\r\n"));
    k.Clear();
    QCOMPARE(k.Count(), 0);
    QCOMPARE(leggi(cfg), QByteArray("@C : 3\r\n@D : 4\r\n@E : 5\r\n"));
    // The file name stays remembered after Clear.
    k.Add("X", "y", true);
    QCOMPARE(leggi(cfg), QByteArray("@X : y\r\n"));
}

void TestChiavi::salvataggioFallitoLasciaIlFile()
{
    scrivi(cfg, kCompleto);
    KeyCollection k;
    k.LoadKeyFile(cfg);
    // A disk that takes no more than a few bytes: every write beyond them fails.
    rlimit prima{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &prima) == 0);
    auto vecchio = std::signal(SIGXFSZ, SIG_IGN);
    rlimit poco = prima;
    poco.rlim_cur = 16;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &poco) == 0);
    k.Add("Proxy.Name", "x", true);
    const bool salvato = k.SaveKeyFile();
    setrlimit(RLIMIT_FSIZE, &prima);
    std::signal(SIGXFSZ, vecchio);
    QVERIFY(!salvato);
    QCOMPARE(leggi(cfg), kCompleto);                       // the old file is whole
    QCOMPARE(k.Item("Proxy.Name").KeyValue, QString("x")); // memory keeps the entry
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Vostrel.cfg"});
}

void TestChiavi::testoAnsi()
{
    // The file is in the Windows Western character set both ways.
    scrivi(cfg, "@Application.Company : Se\xf1or \x80\r\n");
    KeyCollection k;
    k.LoadKeyFile(cfg);
    QCOMPARE(k.Item(1).KeyValue, QString::fromUtf8("Se\xc3\xb1or \xe2\x82\xac"));
    k.Add("Application.Description", QString::fromUtf8("\xe4\xb8\xad"), true);
    QCOMPARE(leggi(cfg), QByteArray("@Application.Company : Se\xf1or \x80\r\n@Application.Description : ?\r\n"));
}

void TestChiavi::valoriSuUnaRiga()
{
    // A value (or name) that is not one line is refused: nothing stored, nothing saved,
    // so it can never add a key of its own.
    scrivi(cfg, kCompleto);
    KeyCollection k;
    k.LoadKeyFile(cfg);
    const int n = k.Count();
    for (const QString& v : {QString("proxy.lan\r\n@Server.HostName : cattivo"), QString("a\nb"), QString("a\rb"),
                             QString("a\tb"), QString("a") + QChar(0) + "b", QString("a") + QChar(0x85) + "b"}) {
        QVERIFY(!k.Add("Proxy.Name", v, true));
        QVERIFY(!k.Add("Server.HostName", v, true)); // an existing key keeps its value
    }
    QVERIFY(!k.Add("Nome\r\n@Altro", "x", true));
    QVERIFY(!k.Add("Nome:Altro", "x", true));
    QCOMPARE(k.Count(), n);
    QCOMPARE(leggi(cfg), kCompleto);
    QCOMPARE(k.Item("Server.HostName").KeyValue, QString("aggiornamenti.vostrel.example"));
    // Colons and any printable text stay allowed.
    QVERIFY(k.Add("Proxy.Name", "http://proxy : 8080 àé", true));
    QCOMPARE(k.Item("Proxy.Name").KeyValue, QString("http://proxy : 8080 àé"));
}

QTEST_GUILESS_MAIN(TestChiavi)
#include "test_chiavi.moc"
