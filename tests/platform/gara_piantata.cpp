// The ThreadSanitizer build exists to find races of our own threads with the window's
// thread: a read-ahead, a print-rows or a picture thread handing its results back to a
// slot or a test function, all of which run under Qt's frames (QMetaMethod::invoke, the
// event loop). This test plants such races in child runs of this program and checks that
// tools/tsan.supp, which leaves out what happens inside Qt's own libraries, still lets
// them through: a suppression naming Qt too broadly would hide them and pass silently.
//
// Built by every build; run only by the ThreadSanitizer build (tests/platform/CMakeLists.txt).

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

// The shared value and the flag that says it was written. The flag is a relaxed atomic
// on purpose: it orders nothing, so the read below races with the thread's write
// whatever the timing, and ThreadSanitizer sees the race on every run.
int condiviso = 0;
std::atomic<bool> scritto{false};

int leggiDopoIlFilo()
{
    std::thread filo([] {
        condiviso = 42;
        scritto.store(true, std::memory_order_relaxed);
    });
    while (!scritto.load(std::memory_order_relaxed))
        std::this_thread::yield();
    const int letto = condiviso;
    filo.join();
    return letto;
}

// The race inside a test function, run by Qt's test library.
class GaraInFunzione : public QObject {
    Q_OBJECT
private slots:
    void gara() { QCOMPARE(leggiDopoIlFilo(), 42); }
};

// The race inside a slot, called by the event loop.
class GaraInSlot : public QObject {
    Q_OBJECT
public slots:
    void gara()
    {
        esito = leggiDopoIlFilo();
        QCoreApplication::quit();
    }

public:
    int esito = 0;
};

} // namespace

class TestGaraPiantata : public QObject {
    Q_OBJECT

private slots:
    void riportata_data()
    {
        QTest::addColumn<QString>("dove");
        QTest::newRow("test function") << QStringLiteral("funzione");
        QTest::newRow("slot") << QStringLiteral("slot");
    }
    // The child ends with ThreadSanitizer's exit code and a report that names this file,
    // with the project's suppressions in force.
    void riportata()
    {
        QFETCH(QString, dove);
        const QString soppressioni = QStringLiteral(VO_SORGENTI "/tools/tsan.supp");
        QVERIFY2(QFile::exists(soppressioni), qPrintable(soppressioni));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TSAN_OPTIONS", "halt_on_error=1:exitcode=66:suppressions=" + soppressioni);
        env.insert("QTEST_DISABLE_STACK_DUMP", "1");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), {"figlio", dove});
        QVERIFY(p.waitForFinished(120000));
        const QString uscita = QString::fromLocal8Bit(p.readAll());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 66, qPrintable(uscita));
        QVERIFY2(uscita.contains("ThreadSanitizer: data race") && uscita.contains("gara_piantata.cpp"),
                 qPrintable(uscita));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The child runs: the race where the parent names it.
    if (argc > 2 && qstrcmp(argv[1], "figlio") == 0) {
        if (qstrcmp(argv[2], "funzione") == 0) {
            GaraInFunzione g;
            char* argomenti[] = {argv[0]};
            return QTest::qExec(&g, 1, argomenti);
        }
        GaraInSlot g;
        QTimer::singleShot(0, &g, &GaraInSlot::gara);
        QCoreApplication::exec();
        return g.esito == 42 ? 0 : 1;
    }
    TestGaraPiantata t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "gara_piantata.moc"
