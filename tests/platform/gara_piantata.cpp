// The ThreadSanitizer build exists to find races of our own threads with the window's
// thread: a read-ahead, a print-rows or a picture thread handing its results back to a
// slot or a test function, all of which run under Qt's frames (QMetaMethod::invoke, the
// event loop). This test plants such races in child runs of this program and checks that
// tools/tsan.supp and tools/tsan_qt.cpp, which leave out what happens inside Qt, let
// them through: a rule naming Qt too broadly would hide them and pass silently.
// Two of them have one access made by Qt's own code, as most hand-overs do: our buffer
// copied into a QByteArray (Qt copies it) while a thread writes it, and a QList grown on
// a QThread (Qt moves its elements and frees the old block) while the main thread reads
// it (every program of the build carries tools/tsan_qt.cpp, this one's children too).
//
// Built by every build; run only by the ThreadSanitizer build (tests/platform/CMakeLists.txt).

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QProcess>
#include <QTest>
#include <QThread>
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

// Our buffer, written by a thread while Qt's code copies it into a QByteArray: the copy
// is Qt's (QByteArray's constructor lives in Qt Core), the writes are ours.
char buffer[64];

int copiaMentreScrive()
{
    std::thread filo([] {
        for (char& c : buffer)
            c = 'x';
        scritto.store(true, std::memory_order_relaxed);
    });
    while (!scritto.load(std::memory_order_relaxed))
        std::this_thread::yield();
    const QByteArray copia(buffer, sizeof buffer);
    filo.join();
    return int(copia.count('x'));
}

// A QList grown on a QThread while the main thread reads its elements: the list is full,
// so the append moves the elements to a new block and frees the old one, inside Qt's
// code (QArrayData), after the main thread read them with nothing ordering the two.
class Crescita : public QThread {
public:
    explicit Crescita(QList<int>* lista) : lista_(lista) {}
    std::atomic<bool> letta{false};

protected:
    void run() override
    {
        while (!letta.load(std::memory_order_relaxed))
            QThread::yieldCurrentThread();
        lista_->append(2);
    }

private:
    QList<int>* lista_;
};

int leggeMentreCresce()
{
    QList<int> lista(64, 1);
    if (lista.capacity() != lista.size())
        return -1; // no room to grow into: the append would not move the elements
    // Taken before the thread starts, so only the elements are shared with it.
    const int* elementi = lista.constData();
    const qsizetype n = lista.size();
    Crescita crescita(&lista);
    crescita.start();
    int somma = 0;
    for (qsizetype i = 0; i < n; ++i)
        somma += elementi[i];
    crescita.letta.store(true, std::memory_order_relaxed);
    crescita.wait();
    return somma;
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
        // The Qt function that makes one of the racing accesses, where Qt makes one: the
        // report must be of that race. (With Qt Core's calls unwatched, the QList's own
        // race went unseen, and the tool, blind to QThread::wait too, reported the list's
        // destruction after it instead.)
        QTest::addColumn<QString>("qt");
        QTest::newRow("test function") << QStringLiteral("funzione") << QString();
        QTest::newRow("slot") << QStringLiteral("slot") << QString();
        QTest::newRow("buffer copied by Qt") << QStringLiteral("copia") << QStringLiteral("QByteArray::QByteArray");
        QTest::newRow("QList grown on a QThread")
            << QStringLiteral("lista") << QStringLiteral("QArrayData::reallocateUnaligned");
    }
    // The child ends with ThreadSanitizer's exit code and a report that names this file,
    // with the project's suppressions and tools/tsan_qt.cpp in force.
    void riportata()
    {
        QFETCH(QString, dove);
        QFETCH(QString, qt);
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
        if (!qt.isEmpty())
            QVERIFY2(uscita.contains(qt), qPrintable(uscita));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The child runs: the race where the parent names it.
    if (argc > 2 && qstrcmp(argv[1], "figlio") == 0) {
        if (qstrcmp(argv[2], "copia") == 0)
            return copiaMentreScrive() == int(sizeof buffer) ? 0 : 1;
        if (qstrcmp(argv[2], "lista") == 0)
            return leggeMentreCresce() == 64 ? 0 : 1;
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
