// Faults of the database file as the engine reports them: a file that is no database
// or is cut short refused when it is opened, a damaged page found later failing the
// statement that reads it (never fewer rows), another process's lock, a write refused
// by the file or by a full disk. Each failure carries a kind the program can tell.

#include "platform/engine.h"
#include "platform/engine_attesa.h"
#include "support/blocco.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace db;

namespace {

// A database with one table of `righe` rows, long enough to take many pages.
bool creaDatabase(const QString& percorso, int righe)
{
    auto d = Database::create(percorso);
    if (!d)
        return false;
    TableDef t;
    t.name = QStringLiteral("T");
    t.fields = {{QStringLiteral("ID"), dbLong}, {QStringLiteral("TESTO"), dbText, 200}};
    if (!d->createTable(t) || !d->beginTrans())
        return false;
    for (int i = 0; i < righe; ++i)
        if (!d->execute(QStringLiteral("INSERT INTO T VALUES (%1, '%2')").arg(i).arg(QString(150, QChar(u'a' + i % 26)))))
            return false;
    return d->commitTrans();
}

int dimensionePagina(const QString& percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray h = f.read(100);
    const int p = (uchar(h[16]) << 8) | uchar(h[17]);
    return p == 1 ? 65536 : p;
}

} // namespace

class TestGuastiMotore : public QObject {
    Q_OBJECT

private slots:
    void tipi_data()
    {
        QTest::addColumn<QString>("errore");
        QTest::addColumn<int>("tipo");
        QTest::newRow("none") << QString() << int(ErrorKind::None);
        QTest::newRow("busy") << "database is locked" << int(ErrorKind::Busy);
        QTest::newRow("busy on open") << "Cannot open database '/x/DB/CatalogoZT.xdb': database is locked"
                                      << int(ErrorKind::Busy);
        QTest::newRow("damaged") << "database disk image is malformed" << int(ErrorKind::Damaged);
        QTest::newRow("not a database") << "file is not a database" << int(ErrorKind::Damaged);
        QTest::newRow("read-only") << "attempt to write a readonly database" << int(ErrorKind::ReadOnly);
        QTest::newRow("disk full") << "database or disk is full" << int(ErrorKind::DiskFull);
        QTest::newRow("i/o") << "disk I/O error" << int(ErrorKind::Io);
        QTest::newRow("syntax") << "near \"FROM\": syntax error" << int(ErrorKind::Other);
        QTest::newRow("field size")
            << "The field 'MARCA' is too small to accept the amount of data you attempted to add."
            << int(ErrorKind::Other);
    }
    void tipi()
    {
        QFETCH(QString, errore);
        QFETCH(int, tipo);
        QCOMPARE(int(errorKind(errore)), tipo);
    }

    // Files that are no whole database are refused as damaged when opened, and are
    // left as they were: a zero-byte file never becomes an empty catalogue.
    void fileNonDatabase_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("zero bytes") << "vuoto";
        QTest::newRow("text") << "testo";
        QTest::newRow("cut in half") << "meta";
        QTest::newRow("cut inside a page") << "pagina";
        QTest::newRow("garbled header") << "intestazione";
    }
    void fileNonDatabase()
    {
        QFETCH(QString, caso);
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("c.xdb"));
        QByteArray contenuto;
        if (caso == QLatin1String("testo")) {
            contenuto = QByteArray("PROFILO;MARCA\nAB1;ABUS\n").repeated(200);
        } else if (caso != QLatin1String("vuoto")) {
            const QString sano = dir.filePath(QStringLiteral("sano.xdb"));
            QVERIFY(creaDatabase(sano, 400));
            QFile f(sano);
            QVERIFY(f.open(QIODevice::ReadOnly));
            contenuto = f.readAll();
            const int pagina = dimensionePagina(sano);
            QVERIFY(pagina >= 512);
            if (caso == QLatin1String("meta"))
                contenuto.truncate(contenuto.size() / pagina / 2 * pagina);
            else if (caso == QLatin1String("pagina"))
                contenuto.truncate(contenuto.size() - pagina / 2);
            else
                contenuto.replace(0, 6, "GARBLE");
        }
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contenuto);
        f.close();

        QString errore;
        QVERIFY(!Database::open(p, &errore));
        QCOMPARE(int(errorKind(errore)), int(ErrorKind::Damaged));
        QCOMPARE(QFileInfo(p).size(), qint64(contenuto.size()));
    }

    // A page damaged after the file was opened: the statement that reads it fails as
    // damaged, and the quick check finds it.
    void paginaDanneggiata()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("c.xdb"));
        QVERIFY(creaDatabase(p, 2000));
        auto d = Database::open(p);
        QVERIFY(d);
        QVERIFY(d->checkIntegrity());
        auto tutte = d->openRecordset(QStringLiteral("SELECT * FROM T"), dbOpenSnapshot);
        QVERIFY(tutte);
        tutte->moveLast();
        QCOMPARE(tutte->recordCount(), 2000);
        d->close();

        const int pagina = dimensionePagina(p);
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 pagine = f.size() / pagina;
        QVERIFY(pagine > 10);
        QVERIFY(f.seek((pagine - 3) * pagina));
        f.write(QByteArray(pagina, '\xA5'));
        f.close();

        d = Database::open(p);
        QVERIFY2(d, "the header is whole: the file opens");
        auto rs = d->openRecordset(QStringLiteral("SELECT * FROM T"), dbOpenSnapshot);
        QVERIFY2(!rs, "a damaged page is an error, not fewer rows");
        QCOMPARE(int(errorKind(d->lastError())), int(ErrorKind::Damaged));
        QVERIFY(!d->checkIntegrity());
        QCOMPARE(int(errorKind(d->lastError())), int(ErrorKind::Damaged));
    }

    // Another process holds a write lock: opening, reading and writing each fail as
    // busy after the engine's wait, and all work again once the lock is gone.
    void bloccoDiUnAltroProcesso()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("c.xdb"));
        QVERIFY(creaDatabase(p, 10));
        auto prima = Database::open(p);
        QVERIFY(prima);
        {
            BloccoEsterno blocco(p);
            QVERIFY(blocco.attivo());
            const int attese = db::otherProgramLockWaitsRunOut();
            QString errore;
            QVERIFY(!Database::open(p, &errore));
            QCOMPARE(int(errorKind(errore)), int(ErrorKind::Busy));
            QVERIFY(!prima->openRecordset(QStringLiteral("SELECT * FROM T")));
            QCOMPARE(int(errorKind(prima->lastError())), int(ErrorKind::Busy));
            QVERIFY(!prima->execute(QStringLiteral("DELETE FROM T")));
            QCOMPARE(int(errorKind(prima->lastError())), int(ErrorKind::Busy));
            // The first call waited for another program (not the minute the engine gives
            // a transaction of its own program); the calls right after it failed at once.
            QCOMPARE(db::otherProgramLockWaitsRunOut() - attese, 1);
        }
        QVERIFY(Database::open(p));
        auto rs = prima->openRecordset(QStringLiteral("SELECT * FROM T"), dbOpenSnapshot);
        QVERIFY(rs);
        rs->moveLast();
        QCOMPARE(rs->recordCount(), 10);
    }

    // A write the file refuses (a read-only file) or the disk cannot take: a fault of
    // the file, never a silent "nothing changed".
    void scritturaRifiutata()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("c.xdb"));
        QVERIFY(creaDatabase(p, 10));
        if (::geteuid() == 0)
            QSKIP("permissions do not bind the superuser");
        QVERIFY(QFile::setPermissions(p, QFileDevice::ReadOwner));
        auto d = Database::open(p);
        QVERIFY(d);
        QVERIFY(!d->execute(QStringLiteral("DELETE FROM T")));
        QCOMPARE(int(errorKind(d->lastError())), int(ErrorKind::ReadOnly));
        QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // A full disk, made by a file-size limit of this process: no file may grow, so the
    // engine's journal cannot be written.
    void discoPieno()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("c.xdb"));
        QVERIFY(creaDatabase(p, 10));
        auto d = Database::open(p);
        QVERIFY(d);
        struct rlimit prima;
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &prima) == 0);
        const auto segnale = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit pieno = prima;
        pieno.rlim_cur = 0;
        if (::setrlimit(RLIMIT_FSIZE, &pieno) != 0) {
            std::signal(SIGXFSZ, segnale);
            QSKIP("no file-size limit can be set here");
        }
        const bool fatto = d->execute(QStringLiteral("INSERT INTO T VALUES (99, 'x')"));
        const QString errore = d->lastError();
        ::setrlimit(RLIMIT_FSIZE, &prima);
        std::signal(SIGXFSZ, segnale);
        QVERIFY(!fatto);
        QVERIFY2(isFileFault(errorKind(errore)), qPrintable(errore));
        QVERIFY(d->execute(QStringLiteral("INSERT INTO T VALUES (99, 'x')")));
    }
};

QTEST_GUILESS_MAIN(TestGuastiMotore)
#include "test_guasti_motore.moc"
