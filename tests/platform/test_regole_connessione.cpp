// The rules of a database connection: it is used from its own thread (the one that
// opened it), not from an event run while one of its statements waits for another
// connection's transaction, and a row callback does not read its own source again. A
// hook records a broken rule; without one, the tests' setting stops the program with a
// message (checked in a child run of this program).

#include "platform/engine.h"
#include "support/esito_prova.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <mutex>
#include <thread>
#include <utility>

using namespace db;

namespace {

const char kThread[] = "used from a thread other than its own";
const char kReentry[] = "used again while one of its statements waits for a lock";
const char kSameSource[] = "asked for a statement that a call is still stepping";

// Records the broken rules while it lives, instead of stopping the program.
struct Registro {
    std::mutex m;
    QStringList messaggi;
    Registro()
    {
        Database::setRuleHook([this](const QString& t) {
            const std::lock_guard<std::mutex> l(m);
            messaggi << t;
        });
    }
    ~Registro() { Database::setRuleHook({}); }
    QStringList presi()
    {
        const std::lock_guard<std::mutex> l(m);
        return std::exchange(messaggi, {});
    }
};

} // namespace

class TestRegoleConnessione : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    std::unique_ptr<Database> crea(const QString& nome)
    {
        VO_VALORE_O(auto d, Database::create(m_dir.filePath(nome)), {});
        if (!d)
            return nullptr;
        TableDef t;
        t.name = "T";
        t.fields = {{"ID", dbLong}};
        if (!d->createTable(t))
            return nullptr;
        return d;
    }

    // A second connection to the file waits in its busy handler while `a` holds a
    // transaction; `duranteAttesa` runs as an event during that wait, then `a` commits.
    // Whether b's write was made.
    static bool attesa(Database& a, Database& b, const std::function<void()>& duranteAttesa)
    {
        if (!a.beginTrans() || !a.execute("INSERT INTO T (ID) VALUES (1)"))
            return false;
        QTimer::singleShot(100, duranteAttesa);
        QTimer::singleShot(300, [&a] { a.commitTrans(); });
        const bool fatto = b.execute("INSERT INTO T (ID) VALUES (2)");
        return fatto;
    }

public:
    // What a child run does: break a rule with no hook in place.
    void rompiRegola(const QByteArray& quale)
    {
        auto d = crea("figlio-" + QString::fromLatin1(quale) + ".xdb");
        if (!d)
            return;
        if (quale == "filo") {
            std::thread([&] { d->openRecordset("SELECT * FROM T", dbOpenSnapshot); }).join();
        } else {
            VO_VALORE(auto b, Database::open(d->path()));
            attesa(*d, *b, [&b] { b->openRecordset("SELECT Count(*) FROM T", dbOpenSnapshot); });
        }
    }

private slots:
    // Used from another thread: reported, for a read and for closing; its own thread
    // goes on using it.
    void filoProprio()
    {
        Registro r;
        auto d = crea("filo.xdb");
        QVERIFY(d);
        QVERIFY(d->openRecordset("SELECT * FROM T", dbOpenSnapshot));
        std::thread([&] { d->openRecordset("SELECT * FROM T", dbOpenSnapshot); }).join();
        QStringList m = r.presi();
        QVERIFY(!m.isEmpty());
        for (const QString& t : std::as_const(m))
            QVERIFY2(t.contains(kThread) && t.contains("filo.xdb"), qPrintable(t));

        QVERIFY(d->execute("INSERT INTO T (ID) VALUES (1)"));
        auto rs = d->openRecordset("SELECT Count(*) FROM T", dbOpenSnapshot);
        QVERIFY(rs);
        QCOMPARE(rs->value(0).toInt(), 1);
        QCOMPARE(r.presi(), QStringList());

        // Closed by a thread not its own.
        std::thread([&] { d.reset(); }).join();
        m = r.presi();
        QVERIFY(!m.isEmpty());
        QVERIFY2(m[0].contains(kThread), qPrintable(m[0]));
    }

    // While a statement of `b` waits for `a`'s transaction, an event may use `a` (it
    // must, to end the transaction) but not `b`.
    void rientroRifiutato()
    {
        Registro r;
        auto a = crea("rientro.xdb");
        QVERIFY(a);
        VO_VALORE(auto b, Database::open(m_dir.filePath("rientro.xdb")));
        QVERIFY(b);
        VO_VALORE(auto c, Database::open(m_dir.filePath("rientro.xdb")));
        QVERIFY(c);
        bool corso = false;
        QVERIFY2(attesa(*a, *b,
                        [&] {
                            corso = true;
                            c->openRecordset("SELECT Count(*) FROM T", dbOpenSnapshot); // another connection: allowed
                        }),
                 qPrintable(b->lastError()));
        QVERIFY(corso);
        QCOMPARE(r.presi(), QStringList());

        // With the hook in place the use goes on (what it does to the waiting statement
        // is what the rule is there to prevent): only the report is checked.
        attesa(*a, *b, [&] { b->openRecordset("SELECT Count(*) FROM T", dbOpenSnapshot); });
        const QStringList m = r.presi();
        QVERIFY(!m.isEmpty());
        QVERIFY2(m[0].contains(kReentry) && m[0].contains("rientro.xdb"), qPrintable(m[0]));
    }

    // A row callback may run any number of other statements on the connection: the
    // statement being read stays whole however full the statement cache runs (read on
    // after the cache was emptied several times over). Reading the same source again from
    // inside it is reported.
    void callbackDiRiga()
    {
        Registro r;
        auto d = crea("riga.xdb");
        QVERIFY(d);
        for (int i = 1; i <= 5; ++i)
            QVERIFY(d->execute(QStringLiteral("INSERT INTO T (ID) VALUES (%1)").arg(i)));
        const QString lettura = QStringLiteral("SELECT ID FROM T ORDER BY ID");
        // 300 statements of texts not seen before, each one's answer checked.
        qint64 prese = 0;
        const auto molte = [&] {
            for (int k = 0; k < 300; ++k, ++prese) {
                const std::optional<QVariant> v = d->nativeValue(QStringLiteral("SELECT %1").arg(prese));
                if (!v || v->toLongLong() != prese)
                    return false;
            }
            return true;
        };
        QStringList lette;
        bool tutte = true;
        QVERIFY2(d->forEachRow(
                     lettura, [&](const QStringList&, const QVector<int>&) { tutte = molte() && tutte; },
                     [&](const QVariantList& v) {
                         lette << v.value(0).toString();
                         tutte = molte() && tutte;
                         return true;
                     }),
                 qPrintable(d->lastError()));
        QVERIFY(tutte);
        QCOMPARE(lette, (QStringList{"1", "2", "3", "4", "5"}));
        QCOMPARE(r.presi(), QStringList());

        // The same source again, from inside: reported (with the hook the call goes on).
        d->forEachRow(lettura, {}, [&](const QVariantList&) {
            d->forEachRow(lettura, {}, [](const QVariantList&) { return false; });
            return false;
        });
        const QStringList m = r.presi();
        QVERIFY(!m.isEmpty());
        QVERIFY2(m[0].contains(kSameSource) && m[0].contains("riga.xdb"), qPrintable(m[0]));
    }

    // Without a hook, as the tests run, a broken rule stops the program with its message.
    void regolaRottaFerma_data()
    {
        QTest::addColumn<QByteArray>("quale");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("foreign thread") << QByteArray("filo") << QString(kThread);
        QTest::newRow("re-entry") << QByteArray("rientro") << QString(kReentry);
    }
    void regolaRottaFerma()
    {
        QFETCH(QByteArray, quale);
        QFETCH(QString, messaggio);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VO_DB_RULES", "fatal");
        env.insert("VO_REGOLA_DA_ROMPERE", QString::fromLatin1(quale));
        env.insert("QTEST_DISABLE_STACK_DUMP", "1");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels); // the test's own output says the fatal message
        p.start(QCoreApplication::applicationFilePath(), {"figlio"});
        QVERIFY(p.waitForFinished(120000));
        const QString err = QString::fromLocal8Bit(p.readAll());
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        QVERIFY2(err.contains(messaggio), qPrintable(err));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // The child run of regolaRottaFerma: breaks the rule the parent names, which must
    // stop the program.
    TestRegoleConnessione t;
    if (argc > 1 && qstrcmp(argv[1], "figlio") == 0) {
        t.rompiRegola(qgetenv("VO_REGOLA_DA_ROMPERE"));
        qWarning("the broken rule did not stop the program");
        return 1;
    }
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "test_regole_connessione.moc"
