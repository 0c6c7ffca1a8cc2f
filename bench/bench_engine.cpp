// The engine layer against raw SQLite: bulk adds through a record set, and reading
// a three-level saved-query join. Prints "name: ratio x (goal <= N)" lines.

#include "misura_comune.h"
#include "platform/engine.h"
#include "platform/engine_misura.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVariant>

#include <cstdio>
#include <ctime>

using namespace db;

namespace {

// The label passed to report in main spells out 100000 as text, so a change here has to be made
// there too.
constexpr int kRows = 100000;

// CPU time of this thread: the machine may be busy with other work, and time spent
// waiting for a processor would blur the ratios.
class CpuTimer {
public:
    // Call start and nsecsElapsed on the same thread: the clock belongs to the calling thread, and
    // a difference between two threads' clocks means nothing.
    void start() { m_start = now(); }
    qint64 nsecsElapsed() const { return now() - m_start; }

private:
    static qint64 now()
    {
        timespec ts{};
        // Work that a measured call hands to another thread is not counted by this clock.
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    qint64 m_start = 0;
};

// Both add benchmarks build their file here, so they insert into the same schema. The database
// comes back open with the table empty, or null if it could not be created.
std::unique_ptr<Database> makeDb(const QString& path)
{
    auto d = Database::create(path).value();
    if (!d)
        return nullptr;
    TableDef t;
    t.name = QStringLiteral("RISRICERCA");
    // Neither add loop supplies this column; its number is left to the database on both sides.
    t.fields = {{QStringLiteral("IDRISRICERCA"), dbLong, 0, false, dbAutoIncrField},
                {QStringLiteral("PROFILO"), dbText, 20},
                {QStringLiteral("MARCA"), dbText, 50},
                {QStringLiteral("FRONTALE"), dbLong},
                {QStringLiteral("IDCATEGORIACAT"), dbLong},
                {QStringLiteral("SELEZIONATO"), dbBoolean}};
    d->createTable(t);
    return d;
}

// Kept out of line so a profile of this program shows each side apart.
[[gnu::noinline]] double addThroughLayer(const QString& path)
{
    // Creating the file and the table stays outside the measured time, here and in addRaw.
    auto d = makeDb(path);
    CpuTimer timer;
    timer.start();
    // One transaction spans all the rows, begun and committed inside the measured time as in
    // addRaw. Without it each row could cost a commit of its own, and the ratio would no longer
    // compare the work per row.
    d->beginTrans();
    auto rs = d->openRecordset(QStringLiteral("RISRICERCA"));
    for (int i = 0; i < kRows; ++i) {
        rs->addNew();
        rs->setValue(QStringLiteral("PROFILO"), QStringLiteral("P%1").arg(i));
        rs->setValue(QStringLiteral("MARCA"), QStringLiteral("Brand %1").arg(i % 97));
        rs->setValue(QStringLiteral("FRONTALE"), i);
        rs->setValue(QStringLiteral("IDCATEGORIACAT"), i % 9);
        rs->setValue(QStringLiteral("SELEZIONATO"), (i & 1) != 0);
        if (!rs->update()) {
            std::fprintf(stderr, "update failed: %s\n", qPrintable(rs->lastError()));
            return -1;
        }
    }
    d->commitTrans();
    return double(timer.nsecsElapsed());
}

[[gnu::noinline]] double addRaw(const QString& path)
{
    // The reset destroys the layer's database object before SQLite opens the same file, so the raw
    // inserts do not share it with a second connection.
    makeDb(path).reset(); // same schema, then plain SQLite
    sqlite3* h = nullptr;
    // Without the create flag this opens only a file that already exists, which is why makeDb has
    // to come first.
    sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    CpuTimer timer;
    timer.start();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    // Prepared once and run again for every row, so parsing the SQL is paid a single time.
    sqlite3_prepare_v2(h,
                       "INSERT INTO RISRICERCA (PROFILO, MARCA, FRONTALE, IDCATEGORIACAT, SELEZIONATO) "
                       "VALUES (?1, ?2, ?3, ?4, ?5)",
                       -1, &st, nullptr);
    for (int i = 0; i < kRows; ++i) {
        const QString p = QStringLiteral("P%1").arg(i);
        const QString m = QStringLiteral("Brand %1").arg(i % 97);
        // The length is in bytes, two for each UTF-16 unit: "P12" has 3 units and passes 6.
        // SQLITE_TRANSIENT makes SQLite take its own copy, needed because p and m are destroyed at
        // the end of each turn while the binding lasts until the next one replaces it.
        sqlite3_bind_text16(st, 1, p.utf16(), int(p.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_text16(st, 2, m.utf16(), int(m.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 3, i);
        sqlite3_bind_int(st, 4, i % 9);
        sqlite3_bind_int(st, 5, i & 1);
        sqlite3_step(st);
        // A statement that has been stepped must be reset before it can be bound again. The reset
        // keeps the old bindings, but all five are overwritten in the next turn.
        sqlite3_reset(st);
    }
    // The statement has to be finalized before sqlite3_close, which refuses to close a connection
    // that still has one.
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    const double ns = double(timer.nsecsElapsed());
    sqlite3_close(h);
    return ns;
}

// Three levels: Q1 = profiles with their firm, Q2 = Q1 with publications,
// Q3 = Q2 with categories.
void makeJoinDb(const QString& path)
{
    auto d = Database::create(path).value();
    auto table = [&](const QString& name, const QVector<FieldDef>& f) {
        TableDef t;
        t.name = name;
        t.fields = f;
        d->createTable(t);
    };
    table(QStringLiteral("DITTE"), {{QStringLiteral("IDDITTA"), dbLong}, {QStringLiteral("DITTA"), dbText, 50}});
    table(QStringLiteral("PROFILI"), {{QStringLiteral("IDPROFILO"), dbLong},
                                      {QStringLiteral("PROFILO"), dbText, 20},
                                      {QStringLiteral("IDDITTA"), dbLong}});
    table(QStringLiteral("PUBBLICAZIONI"), {{QStringLiteral("IDPROFILO"), dbLong},
                                            {QStringLiteral("IDCATEGORIACAT"), dbLong},
                                            {QStringLiteral("NOVITA"), dbBoolean}});
    table(QStringLiteral("CATEGORIECAT"),
          {{QStringLiteral("IDCATEGORIACAT"), dbLong}, {QStringLiteral("CATEGORIACAT"), dbText, 50}});
    d->beginTrans();
    for (int i = 0; i < 20; ++i)
        d->execute(QStringLiteral("INSERT INTO DITTE VALUES (%1, 'Firm %1')").arg(i));
    for (int i = 0; i < 10; ++i)
        d->execute(QStringLiteral("INSERT INTO CATEGORIECAT VALUES (%1, 'Category %1')").arg(i));
    auto p = d->openRecordset(QStringLiteral("PROFILI"));
    auto u = d->openRecordset(QStringLiteral("PUBBLICAZIONI"));
    // The keys are chosen so that every row finds its partner: i % 20 stays within the firms 0 to
    // 19 and (i + k) % 10 within the categories 0 to 9. Profile 19 gets firm 19 and the categories
    // 9 and 0.
    for (int i = 0; i < 30000; ++i) {
        p->addNew();
        p->setValue(0, i);
        p->setValue(1, QStringLiteral("K%1").arg(i));
        p->setValue(2, i % 20);
        p->update();
        // Two publications for each profile, with NOVITA true on the first alone. The joins
        // therefore carry 60,000 rows, and the filter on NOVITA used by both readers leaves
        // 30,000.
        for (int k = 0; k < 2; ++k) {
            u->addNew();
            u->setValue(0, i);
            u->setValue(1, (i + k) % 10);
            u->setValue(2, k == 0);
            u->update();
        }
    }
    // Built after the rows are in, so the inserts do not have to maintain them. They cover
    // IDPROFILO, the key that joins the two large tables.
    d->execute(QStringLiteral("CREATE INDEX IXP ON PROFILI (IDPROFILO)"));
    d->execute(QStringLiteral("CREATE INDEX IXU ON PUBBLICAZIONI (IDPROFILO)"));
    d->commitTrans();
    d->createQueryDef(QStringLiteral("Q1"),
                      QStringLiteral("SELECT PROFILI.IDPROFILO, PROFILI.PROFILO, DITTE.DITTA FROM "
                                     "PROFILI INNER JOIN DITTE ON PROFILI.IDDITTA = DITTE.IDDITTA;"));
    d->createQueryDef(QStringLiteral("Q2"),
                      QStringLiteral("SELECT Q1.IDPROFILO, Q1.PROFILO, Q1.DITTA, PUBBLICAZIONI.IDCATEGORIACAT, "
                                     "PUBBLICAZIONI.NOVITA FROM Q1 INNER JOIN PUBBLICAZIONI ON "
                                     "Q1.IDPROFILO = PUBBLICAZIONI.IDPROFILO;"));
    d->createQueryDef(QStringLiteral("Q3"),
                      QStringLiteral("SELECT Q2.PROFILO, Q2.DITTA, Q2.NOVITA, CATEGORIECAT.CATEGORIACAT "
                                     "FROM Q2 INNER JOIN CATEGORIECAT ON Q2.IDCATEGORIACAT = "
                                     "CATEGORIECAT.IDCATEGORIACAT;"));
}

// Reads the join through the saved queries and reports the row count by pointer, for main to
// compare with readRaw. Opening the file is not measured, but opening the record set is, just as
// readRaw measures its prepare.
[[gnu::noinline]] double readThroughLayer(const QString& path, int* count)
{
    auto d = Database::open(path).value();
    CpuTimer timer;
    timer.start();
    auto rs = d->openRecordset(
        QStringLiteral("SELECT PROFILO, DITTA, NOVITA, CATEGORIACAT FROM Q3 WHERE NOVITA = TRUE"));
    int n = 0;
    qsizetype sum = 0;
    // A record set that could not be opened is skipped and leaves a count of 0, which main then
    // shows as a difference from the raw count.
    while (rs && !rs->eof()) {
        for (int i = 0; i < 4; ++i)
            sum += rs->value(i).toString().size();
        ++n;
        rs->moveNext();
    }
    *count = n;
    const double ns = double(timer.nsecsElapsed());
    // Both arms return the same time; the test is there only to make use of sum, so that the
    // values read are not left without a reader.
    return sum >= 0 ? ns : ns;
}

[[gnu::noinline]] double readRaw(const QString& path, int* count)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    // The collation exists only in the layer; declare a stand-in so the schema loads.
    sqlite3_create_collation(h, "JET", SQLITE_UTF8, nullptr, [](void*, int na, const void* a, int nb, const void* b) {
        // Compares the bytes both texts have, then the lengths: "AB" against "ABC" ties on two
        // bytes and gives 2 - 3 = -1, so the shorter sorts first.
        const int c = std::memcmp(a, b, size_t(std::min(na, nb)));
        return c ? c : na - nb;
    });
    CpuTimer timer;
    timer.start();
    sqlite3_stmt* st = nullptr;
    // Q1, Q2 and Q3 written out as a single join over the base tables. The filter relies on true
    // being stored as 1; if the layer stored something else, the two row counts would differ.
    sqlite3_prepare_v2(h,
                       "SELECT PROFILI.PROFILO, DITTE.DITTA, PUBBLICAZIONI.NOVITA, CATEGORIECAT.CATEGORIACAT "
                       "FROM ((PROFILI INNER JOIN DITTE ON PROFILI.IDDITTA = DITTE.IDDITTA) "
                       "INNER JOIN PUBBLICAZIONI ON PROFILI.IDPROFILO = PUBBLICAZIONI.IDPROFILO) "
                       "INNER JOIN CATEGORIECAT ON PUBBLICAZIONI.IDCATEGORIACAT = CATEGORIECAT.IDCATEGORIACAT "
                       "WHERE PUBBLICAZIONI.NOVITA = 1",
                       -1, &st, nullptr);
    int n = 0;
    qsizetype sum = 0;
    // The same work a caller does with the values: keep them as Qt values.
    QVector<QVector<QVariant>> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QVector<QVariant> r(4);
        for (int i = 0; i < 4; ++i) {
            // Column 2 is NOVITA, turned into a bool so that toString gives "true" or "false" and
            // not a digit. The other three are text.
            if (i == 2)
                r[i] = QVariant(sqlite3_column_int(st, i) != 0);
            else
                r[i] = QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                                  sqlite3_column_bytes(st, i)));
        }
        rows.push_back(std::move(r));
    }
    for (const auto& r : std::as_const(rows)) {
        for (int i = 0; i < 4; ++i)
            sum += r[i].toString().size();
        ++n;
    }
    sqlite3_finalize(st);
    *count = n;
    const double ns = double(timer.nsecsElapsed());
    sqlite3_close(h);
    return sum >= 0 ? ns : ns;
}

// Takes both times in nanoseconds and prints them in milliseconds: 3e8 against 2e8 gives 1.50 x,
// 300.0 ms and 200.0 ms. The goal is only printed beside the ratio; missing it does not change the
// exit code.
void report(const char* name, double layer, double raw, double goal)
{
    std::printf("%s: %.2f x (goal <= %.1f)  [CPU: layer %.1f ms, raw %.1f ms]\n", name, layer / raw, goal, layer / 1e6,
                raw / 1e6);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // An optional argument names a folder to work in (and keep the files).
    QTemporaryDir tmp;
    // tmp has to live until the end of main, since its destructor deletes the folder the databases
    // lie in. With an argument it stays empty and the files remain in the named folder.
    QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path());
    {
        // Best of three each, alternating, so disk noise counts against neither side.
        double layer = 1e30, raw = 1e30;
        // The start value of 1e30 is above any real time, so the first round always replaces it.
        // Each round works in files of its own, layer0.xdb and raw0.xdb, then 1 and 2, and so
        // starts from an empty table.
        for (int round = 0; round < 3; ++round) {
            layer = std::min(layer, addThroughLayer(dir.filePath(QStringLiteral("layer%1.xdb").arg(round))));
            raw = std::min(raw, addRaw(dir.filePath(QStringLiteral("raw%1.xdb").arg(round))));
        }
        report("add 100000 rows through a record set in a transaction vs raw prepared inserts", layer, raw, 2.0);
    }
    {
        const QString path = dir.filePath(QStringLiteral("join.xdb"));
        // Built once and only read afterwards, so all seven rounds on both sides see the same
        // rows.
        makeJoinDb(path);
        double layer = 1e30, raw = 1e30;
        int n1 = 0, n2 = 0;
        for (int round = 0; round < 7; ++round) {
            layer = std::min(layer, readThroughLayer(path, &n1));
            raw = std::min(raw, readRaw(path, &n2));
        }
        // The ratio means something only if both sides read the same rows. A difference is
        // printed, and the run carries on to the report.
        if (n1 != n2)
            std::printf("row counts differ: layer %d, raw %d\n", n1, n2);
        report("read a three-level saved-query join vs the same join written by hand", layer, raw, 1.2);
    }
    stampaIstruzionePiuGrande();
    return 0;
}
