// Faults of the database file as the engine reports them: a file that is no database
// or is cut short refused when it is opened, a damaged page found later failing the
// statement that reads it (never fewer rows), another process's lock, a write refused
// by the file or by a full disk, a row a table's rules refuse. Each failure carries the
// kind and SQLite's code recorded where it failed; the wording is never read.

#include "platform/engine.h"
#include "platform/engine_attesa.h"
#include "support/blocco.h"
#include "support/esito_prova.h"
#include "support/pagina_guasta.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sqlite3.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace db;

namespace {

// A database with one table of `righe` rows, long enough to take many pages.
bool creaDatabase(const QString& percorso, int righe)
{
    VO_VALORE_O(auto d, Database::create(percorso), {});
    if (!d)
        return false;
    TableDef t;
    t.name = QStringLiteral("T");
    t.fields = {{QStringLiteral("ID"), dbLong}, {QStringLiteral("TESTO"), dbText, 200}};
    if (!d->createTable(t) || !d->beginTrans())
        return false;
    for (int i = 0; i < righe; ++i)
        if (!d->execute(
                QStringLiteral("INSERT INTO T VALUES (%1, '%2')").arg(i).arg(QString(150, QChar(u'a' + i % 26)))))
            return false;
    return d->commitTrans();
}

// A small file system of its own (a tmpfs mounted for the test), for faults only a
// file system gives: a full disk, a read-only one. Absent where nothing can be mounted.
class DiscoPiccolo {
public:
    explicit DiscoPiccolo(const QString& cartella, int kilobyte) : m_cartella(cartella)
    {
        m_montato = QProcess::execute(QStringLiteral("mount"),
                                      {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                       QStringLiteral("size=%1k").arg(kilobyte), QStringLiteral("tmpfs"), cartella})
                    == 0;
    }
    ~DiscoPiccolo()
    {
        if (m_montato)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_cartella});
    }
    bool montato() const { return m_montato; }
    bool soloLettura()
    {
        return QProcess::execute(QStringLiteral("mount"),
                                 {QStringLiteral("-o"), QStringLiteral("remount,ro"), m_cartella})
               == 0;
    }

private:
    QString m_cartella;
    bool m_montato = false;
};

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
    // A fault is a value: its kind travels with it, never read from its words. Wrapped in
    // more words it keeps its kind and code; the same words as two kinds stay two faults.
    void tipoComeValore()
    {
        QVERIFY(Fault().none());
        QVERIFY(Fault::said(QString()).none());
        for (const char* parole :
             {"database is locked (written by hand)", "attempt to write a readonly database (by hand)",
              "database disk image is malformed (by hand)", "disk I/O error (by hand)"})
            QCOMPARE(int(Fault::said(QString::fromLatin1(parole)).kind), int(ErrorKind::Other));

        const Fault occupato{ErrorKind::Busy, SQLITE_BUSY, QStringLiteral("Il file è in uso altrove")};
        const Fault avvolto = occupato.wrapped(QStringLiteral("Apertura di 'x.xdb': ") + occupato.text);
        QCOMPARE(int(avvolto.kind), int(ErrorKind::Busy));
        QCOMPARE(avvolto.code, SQLITE_BUSY);
        QVERIFY(avvolto.text.startsWith(QLatin1String("Apertura")));
        QCOMPARE(int(Fault().wrapped(QStringLiteral("x")).kind), int(ErrorKind::Other));

        const Fault sintassi{ErrorKind::Other, SQLITE_ERROR, occupato.text};
        QCOMPARE(int(occupato.kind), int(ErrorKind::Busy));
        QCOMPARE(int(sintassi.kind), int(ErrorKind::Other));
        QVERIFY(occupato.isFileFault() && !sintassi.isFileFault());

        // A result carries the fault it failed with, or its value.
        const Esito<int> fallito(avvolto);
        QVERIFY(!fallito.ok());
        QCOMPARE(int(fallito.fault().kind), int(ErrorKind::Busy));
        const Esito<int> riuscito(7);
        QVERIFY(riuscito.ok() && riuscito.fault().none());
        QCOMPARE(riuscito.value(), 7);
        QVERIFY(!Esito<void>(Fault()).ok()); // a failure even when its fault says nothing
        QVERIFY(Esito<void>().ok());
    }

    // Two connections fail with the same words and different kinds: each keeps its own
    // fault (a record of faults by their words kept only the last one seen).
    void stesseParoleDueConnessioni()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("c.xdb"));
        QVERIFY(creaDatabase(p, 3));
        VO_VALORE(auto a, Database::open(p));
        VO_VALORE(auto b, Database::open(p));
        QVERIFY(a && b);
        // The engine's own "no such query" on one, a statement's fault with the same
        // words on the other.
        QVERIFY(!a->deleteQueryDef(QStringLiteral("Nessuna")));
        QCOMPARE(int(a->lastFault().kind), int(ErrorKind::Missing));
        const QString parole = a->lastError();
        QVERIFY2(b->executeNative(
                     QStringLiteral("CREATE TRIGGER rifiuta BEFORE INSERT ON T BEGIN SELECT RAISE(ABORT, %1); END")
                         .arg(sqlText(parole))),
                 qPrintable(b->lastError()));
        QVERIFY(!b->execute(QStringLiteral("INSERT INTO T VALUES (77, 'x')")));
        QCOMPARE(b->lastError(), parole);
        QCOMPARE(int(b->lastFault().kind), int(ErrorKind::Constraint));
        QCOMPARE(int(a->lastFault().kind), int(ErrorKind::Missing));
    }

    void tipiDeiCodici_data()
    {
        QTest::addColumn<int>("codice");
        QTest::addColumn<int>("tipo");
        QTest::newRow("ok") << SQLITE_OK << int(ErrorKind::None);
        QTest::newRow("busy") << SQLITE_BUSY << int(ErrorKind::Busy);
        QTest::newRow("busy snapshot") << SQLITE_BUSY_SNAPSHOT << int(ErrorKind::Busy);
        QTest::newRow("locked") << SQLITE_LOCKED_SHAREDCACHE << int(ErrorKind::Busy);
        QTest::newRow("corrupt index") << SQLITE_CORRUPT_INDEX << int(ErrorKind::Damaged);
        QTest::newRow("not a database") << SQLITE_NOTADB << int(ErrorKind::Damaged);
        QTest::newRow("read-only, moved") << SQLITE_READONLY_DBMOVED << int(ErrorKind::ReadOnly);
        QTest::newRow("permission") << SQLITE_PERM << int(ErrorKind::ReadOnly);
        QTest::newRow("authorisation") << SQLITE_AUTH << int(ErrorKind::ReadOnly);
        QTest::newRow("full") << SQLITE_FULL << int(ErrorKind::DiskFull);
        QTest::newRow("write") << SQLITE_IOERR_WRITE << int(ErrorKind::Io);
        QTest::newRow("cannot open") << SQLITE_CANTOPEN << int(ErrorKind::Io);
        QTest::newRow("unique") << SQLITE_CONSTRAINT_UNIQUE << int(ErrorKind::Constraint);
        QTest::newRow("check") << SQLITE_CONSTRAINT_CHECK << int(ErrorKind::Constraint);
        QTest::newRow("sql") << SQLITE_ERROR << int(ErrorKind::Other);
        QTest::newRow("too big") << SQLITE_TOOBIG << int(ErrorKind::Other);
    }
    void tipiDeiCodici()
    {
        QFETCH(int, codice);
        QFETCH(int, tipo);
        QCOMPARE(int(kindOfCode(codice)), tipo);
    }

    // Faults of a statement, provoked: the rules of a table, a value refused, the
    // engine's own records guarded, a missing saved query, a statement that is no SQL.
    // None is a fault of the file.
    void guastiDegliEnunciati_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("codice");
        QTest::newRow("unique key") << "chiave" << int(ErrorKind::Constraint) << SQLITE_CONSTRAINT_UNIQUE;
        QTest::newRow("field too small") << "lunghezza" << int(ErrorKind::Constraint) << SQLITE_CONSTRAINT_CHECK;
        QTest::newRow("text in a number") << "tipo" << int(ErrorKind::Constraint) << SQLITE_CONSTRAINT_CHECK;
        QTest::newRow("value refused") << "valore" << int(ErrorKind::Refused) << 0;
        QTest::newRow("engine's records") << "registri" << int(ErrorKind::Refused) << SQLITE_AUTH;
        QTest::newRow("missing saved query") << "query" << int(ErrorKind::Missing) << 0;
        QTest::newRow("syntax") << "sintassi" << int(ErrorKind::Other) << SQLITE_ERROR;
    }
    void guastiDegliEnunciati()
    {
        QFETCH(QString, caso);
        QFETCH(int, tipo);
        QFETCH(int, codice);
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("c.xdb"));
        QVERIFY(creaDatabase(p, 3));
        VO_VALORE(auto d, Database::open(p));
        QVERIFY(d);
        IndexDef chiave;
        chiave.name = QStringLiteral("PrimaryKey");
        chiave.fields = {QStringLiteral("ID")};
        chiave.primary = chiave.unique = true;
        QVERIFY2(d->createIndex(QStringLiteral("T"), chiave), qPrintable(d->lastError()));
        Fault f;
        if (caso == QLatin1String("valore")) {
            auto rs = d->openRecordset(QStringLiteral("T"), dbOpenDynaset);
            QVERIFY(rs);
            QVERIFY(rs->addNew());
            QVERIFY(!rs->setValue(QStringLiteral("ID"), QStringLiteral("nove")));
            f = rs->lastFault();
        } else if (caso == QLatin1String("query")) {
            QVERIFY(!d->deleteQueryDef(QStringLiteral("Nessuna")));
            f = d->lastFault();
        } else {
            const QString sql = caso == QLatin1String("chiave") ? QStringLiteral("INSERT INTO T VALUES (1, 'x')")
                                : caso == QLatin1String("lunghezza")
                                    ? QStringLiteral("INSERT INTO T VALUES (50, '%1')").arg(QString(300, u'x'))
                                : caso == QLatin1String("tipo") ? QStringLiteral("INSERT INTO T (ID) VALUES ('nove')")
                                : caso == QLatin1String("registri") ? QStringLiteral("DELETE FROM _jet_tables")
                                                                    : QStringLiteral("SELEC * FROM T");
            QVERIFY(!d->execute(sql));
            f = d->lastFault();
        }
        QCOMPARE(int(f.kind), tipo);
        QCOMPARE(f.code, codice);
        QVERIFY(!isFileFault(f.kind));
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

        const auto aperto = Database::open(p);
        QVERIFY(!aperto.ok());
        QCOMPARE(int(aperto.fault().kind), int(ErrorKind::Damaged));
        QCOMPARE(QFileInfo(p).size(), qint64(contenuto.size()));
    }

    // A page damaged after the file was opened: the statement that reads it fails as
    // damaged, and the quick check finds it.
    void paginaDanneggiata()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("c.xdb"));
        QVERIFY(creaDatabase(p, 2000));
        VO_VALORE(auto d, Database::open(p));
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

        VO_VALORE(d, Database::open(p));
        QVERIFY2(d, "the header is whole: the file opens");
        auto rs = d->openRecordset(QStringLiteral("SELECT * FROM T"), dbOpenSnapshot);
        QVERIFY2(!rs, "a damaged page is an error, not fewer rows");
        QCOMPARE(int(d->lastFault().kind), int(ErrorKind::Damaged));
        QCOMPARE(d->lastFault().code & 0xff, SQLITE_CORRUPT);
        QVERIFY(!d->checkIntegrity());
        QCOMPARE(int(d->lastFault().kind), int(ErrorKind::Damaged));
    }

    // A damaged page among the engine's own definitions: each read of them that meets
    // it fails as damaged, with SQLite's code, never as a shorter list, a table without
    // fields or a missing query; the reads that do not meet it are whole.
    void definizioniDanneggiate_data()
    {
        QTest::addColumn<QString>("albero");         // the b-tree whose leaf page is damaged
        QTest::addColumn<QStringList>("falliscono"); // the reads that fail
        QTest::newRow("fields") << "_jet_fields" << QStringList{"tableDef"};
        QTest::newRow("fields' index") << "sqlite_autoindex__jet_fields_1" << QStringList{"tableDef"};
        QTest::newRow("saved-query list") << "_jet_queries" << QStringList{"queryNames", "queryDef"};
        QTest::newRow("table list") << "_jet_tables" << QStringList{"tableNames", "tableDef"};
    }
    void definizioniDanneggiate()
    {
        QFETCH(QString, albero);
        QFETCH(QStringList, falliscono);
        QTemporaryDir dir;
        const QString sano = dir.filePath(QStringLiteral("sano.xdb"));
        QVERIFY(creaDatabase(sano, 3));
        {
            VO_VALORE(auto d, Database::open(sano));
            QVERIFY(d);
            QVERIFY(d->createQueryDef(QStringLiteral("Q"), QStringLiteral("SELECT ID FROM T")));
        }
        // A copy, damaged where the case says.
        const QString p = dir.filePath(QStringLiteral("c.xdb"));
        QVERIFY(QFile::copy(sano, p));
        QVERIFY(prova::danneggiaFoglia(p, albero));

        const auto danneggiato = [](const Fault& f) {
            return f.kind == ErrorKind::Damaged && (f.code & 0xff) == SQLITE_CORRUPT;
        };
        auto aperto = Database::open(p);
        QCOMPARE(!aperto.ok(), falliscono.contains(QStringLiteral("open")));
        if (!aperto.ok()) {
            QVERIFY2(danneggiato(aperto.fault()), qPrintable(aperto.fault().text));
            return;
        }
        auto d = std::move(aperto).value();
        const QMap<QString, std::function<bool()>> letture{
            {QStringLiteral("tableNames"),
             [&] { return d->tableNames() == std::optional<QStringList>(QStringList{QStringLiteral("T")}); }},
            {QStringLiteral("tableDef"),
             [&] {
                 const auto t = d->tableDef(QStringLiteral("T"));
                 return t && t->fields.size() == 2;
             }},
            {QStringLiteral("queryNames"),
             [&] { return d->queryNames() == std::optional<QStringList>(QStringList{QStringLiteral("Q")}); }},
            {QStringLiteral("queryDef"), [&] { return d->queryDef(QStringLiteral("Q")).has_value(); }},
        };
        for (auto it = letture.cbegin(); it != letture.cend(); ++it) {
            const bool riuscita = it.value()();
            const Fault f = d->lastFault();
            if (falliscono.contains(it.key()))
                QVERIFY2(!riuscita && danneggiato(f), qPrintable(it.key() + QStringLiteral(": ") + f.text));
            else
                QVERIFY2(riuscita && f.none(), qPrintable(it.key() + QStringLiteral(": ") + f.text));
        }
    }

    // While a statement of the program's thread waits for another program's lock, the
    // program's events run (here one ends the other program's lock), other than the
    // user's; the notice is told when the wait begins and when it ends; the statement
    // then runs once, in full.
    void attesaDiUnAltroProgrammaConGliEventi()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("c.xdb"));
        QVERIFY(creaDatabase(p, 10));
        VO_VALORE(auto d, Database::open(p));
        QVERIFY(d);
        static QList<bool> avvisi;
        avvisi.clear();
        db::setOtherProgramWaitNotice([](bool attende) { avvisi << attende; });
        auto senzaAvviso = qScopeGuard([] { db::setOtherProgramWaitNotice(nullptr); });
        BloccoEsterno blocco(p);
        QVERIFY(blocco.attivo());
        db::setOtherProgramLockWait(120000); // ctest's limit, never reached when the events run
        auto attesaBreve = qScopeGuard([] { db::setOtherProgramLockWait(kAttesaBloccoProva); });
        const int attese = db::otherProgramLockWaitsRunOut();
        bool durante = false;
        QTimer::singleShot(0, [&] {
            durante = avvisi == QList<bool>{true};
            blocco.rilascia();
        });
        QVERIFY2(d->execute(QStringLiteral("UPDATE T SET TESTO = 'x' WHERE ID = 3")), qPrintable(d->lastError()));
        QVERIFY(durante);
        QCOMPARE(avvisi, (QList<bool>{true, false}));
        QCOMPARE(db::otherProgramLockWaitsRunOut(), attese);
        auto rs = d->openRecordset(QStringLiteral("SELECT COUNT(*) FROM T WHERE TESTO = 'x'"), dbOpenSnapshot);
        QVERIFY(rs);
        QCOMPARE(rs->value(0).toInt(), 1);
    }

    // Another process holds a write lock: opening, reading and writing each fail as
    // busy after the engine's wait, and all work again once the lock is gone.
    void bloccoDiUnAltroProcesso()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("c.xdb"));
        QVERIFY(creaDatabase(p, 10));
        VO_VALORE(auto prima, Database::open(p));
        QVERIFY(prima);
        {
            BloccoEsterno blocco(p);
            QVERIFY(blocco.attivo());
            const int attese = db::otherProgramLockWaitsRunOut();
            const auto aperto = Database::open(p);
            QVERIFY(!aperto.ok());
            QCOMPARE(int(aperto.fault().kind), int(ErrorKind::Busy));
            QCOMPARE(aperto.fault().code & 0xff, SQLITE_BUSY);
            QVERIFY(!prima->openRecordset(QStringLiteral("SELECT * FROM T")));
            QCOMPARE(int(prima->lastFault().kind), int(ErrorKind::Busy));
            QCOMPARE(prima->lastFault().code & 0xff, SQLITE_BUSY);
            QVERIFY(!prima->execute(QStringLiteral("DELETE FROM T")));
            QCOMPARE(int(prima->lastFault().kind), int(ErrorKind::Busy));
            // The first call waited for another program (not the minute the engine gives
            // a transaction of its own program); the calls right after it failed at once.
            QCOMPARE(db::otherProgramLockWaitsRunOut() - attese, 1);
            // A look-up by name that cannot be made fails the step with the lock: never
            // "no such table", nor a name taken for free.
            QVERIFY(!prima->deleteTable(QStringLiteral("T")));
            QCOMPARE(int(prima->lastFault().kind), int(ErrorKind::Busy));
            QVERIFY(!prima->createQueryDef(QStringLiteral("Q"), QStringLiteral("SELECT * FROM T")));
            QCOMPARE(int(prima->lastFault().kind), int(ErrorKind::Busy));
            QVERIFY(!prima->tableExists(QStringLiteral("T")));
            QCOMPARE(int(prima->lastFault().kind), int(ErrorKind::Busy));
        }
        VO_VALORE(auto aperto51, Database::open(p));
        QVERIFY(aperto51);
        auto rs = prima->openRecordset(QStringLiteral("SELECT * FROM T"), dbOpenSnapshot);
        QVERIFY(rs);
        rs->moveLast();
        QCOMPARE(rs->recordCount(), 10);
    }

    // Another program on the file while a connection of ours holds it (in a write
    // transaction, or in the middle of a read of many pages): its write is kept out
    // before and after a second connection of this process opens and closes the file
    // (closing a descriptor of a file lets go of every lock the process holds on it),
    // gets in only once ours is done, and the file is whole.
    void altroProgrammaTenutoFuori_data()
    {
        QTest::addColumn<bool>("scrittura");
        QTest::newRow("a write transaction") << true;
        QTest::newRow("a read of many pages") << false;
    }
    void altroProgrammaTenutoFuori()
    {
        QFETCH(bool, scrittura);
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("c.xdb"));
        QVERIFY(creaDatabase(p, 2000));
        ScrittoreEsterno altro(p);
        QVERIFY(altro.attivo());
        const QByteArray suaScrittura = "UPDATE T SET TESTO = 'altro' WHERE ID = 1999";
        VO_VALORE(auto a, Database::open(p));
        QVERIFY(a);
        // The other program is kept out now, and after a second connection has come and
        // gone.
        const auto tenutoFuori = [&] {
            if ((altro.esegui(suaScrittura) & 0xff) != SQLITE_BUSY)
                return false;
            {
                auto b = Database::open(p);
                if (!b.ok() || !b.value()->tableExists(QStringLiteral("T")))
                    return false;
            }
            return (altro.esegui(suaScrittura) & 0xff) == SQLITE_BUSY;
        };
        int righe = 0;
        bool fuori = false;
        QStringList testi;
        if (scrittura) {
            QVERIFY(a->beginTrans());
            QVERIFY(a->execute(QStringLiteral("UPDATE T SET TESTO = TESTO")));
            fuori = tenutoFuori();
            QVERIFY(a->commitTrans());
        } else {
            QVERIFY(a->forEachRow(QStringLiteral("SELECT ID, TESTO FROM T ORDER BY ID"), nullptr,
                                  [&](const QVariantList& riga) {
                                      if (++righe == 10)
                                          fuori = tenutoFuori();
                                      testi << riga.value(1).toString().left(1);
                                      return true;
                                  }));
            QCOMPARE(righe, 2000);
            QCOMPARE(testi.last(), QString(QChar(u'a' + 1999 % 26)));
        }
        QVERIFY(fuori);
        QCOMPARE(altro.esegui(suaScrittura), SQLITE_OK);
        a->close();
        sqlite3* h = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(p).constData(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        const QByteArray esito(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(h);
        QCOMPARE(esito, QByteArray("ok"));
    }

    // A descriptor of a database file that is not the engine's (the instance lock's) is
    // closed only once no connection of the process has the file open.
    void descrittoreChiusoDopoLeConnessioni()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("c.xdb"));
        QVERIFY(creaDatabase(p, 10));
        VO_VALORE(auto a, Database::open(p));
        VO_VALORE(auto b, Database::open(p));
        QVERIFY(a && b);
        QCOMPARE(db::connectionsTo(p), 2);
        const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        db::closeWhenUnused(fd);
        a->close();
        QVERIFY(::fcntl(fd, F_GETFD) != -1);
        b.reset();
        QCOMPARE(db::connectionsTo(p), 0);
        QVERIFY(::fcntl(fd, F_GETFD) == -1);
        const int libero = ::open(QFile::encodeName(p).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(libero >= 0);
        db::closeWhenUnused(libero);
        QVERIFY(::fcntl(libero, F_GETFD) == -1);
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
        VO_VALORE(auto d, Database::open(p));
        QVERIFY(d);
        QVERIFY(!d->execute(QStringLiteral("DELETE FROM T")));
        QCOMPARE(int(d->lastFault().kind), int(ErrorKind::ReadOnly));
        QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // A full disk, made by a file-size limit of this process: no file may grow, so the
    // engine's journal cannot be written.
    void discoPieno()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("c.xdb"));
        QVERIFY(creaDatabase(p, 10));
        VO_VALORE(auto d, Database::open(p));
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
        const Fault errore = d->lastFault();
        ::setrlimit(RLIMIT_FSIZE, &prima);
        std::signal(SIGXFSZ, segnale);
        QVERIFY(!fatto);
        QVERIFY2(errore.isFileFault(), qPrintable(errore.text));
        QVERIFY(d->execute(QStringLiteral("INSERT INTO T VALUES (99, 'x')")));
    }

    // A disk of its own that fills up, then is made read-only: the write that meets the
    // full disk fails as a full disk, the one on the read-only disk as a write refused.
    void discoPiccolo()
    {
        QTemporaryDir dir;
        DiscoPiccolo disco(dir.path(), 256);
        if (!disco.montato())
            QSKIP("no file system can be mounted here");
        const QString p = dir.filePath(QStringLiteral("c.xdb"));
        {
            VO_VALORE(auto d, Database::create(p));
            QVERIFY(d);
            TableDef t;
            t.name = QStringLiteral("T");
            t.fields = {{QStringLiteral("ID"), dbLong}, {QStringLiteral("TESTO"), dbMemo}};
            QVERIFY(d->createTable(t));
            bool pieno = false;
            for (int i = 0; i < 1000 && !pieno; ++i)
                pieno = !d->execute(QStringLiteral("INSERT INTO T VALUES (%1, '%2')").arg(i).arg(QString(4000, u'z')));
            QVERIFY2(pieno, "the small disk filled up");
            const Fault f = d->lastFault();
            QCOMPARE(int(f.kind), int(ErrorKind::DiskFull));
            QCOMPARE(f.code & 0xff, SQLITE_FULL);
        }
        QVERIFY(disco.soloLettura());
        VO_VALORE(auto d, Database::open(p));
        QVERIFY2(d, "a database on a read-only disk is still read");
        QVERIFY(!d->execute(QStringLiteral("INSERT INTO T VALUES (1, 'x')")));
        const Fault f = d->lastFault();
        QCOMPARE(int(f.kind), int(ErrorKind::ReadOnly));
        QCOMPARE(f.code & 0xff, SQLITE_READONLY);
    }
};

QTEST_GUILESS_MAIN(TestGuastiMotore)
#include "test_guasti_motore.moc"
