#include "platform/engine_misura.h"

#include "platform/engine_conn.h"
#include "platform/engine_traccia.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QHash>
#include <QString>

#include <atomic>

namespace db {

namespace {

constexpr qint64 kDefaultRows = 2'000'000;
constexpr qint64 kDefaultBytes = qint64(512) << 20;

std::atomic<qint64> budgetRows{kDefaultRows};
std::atomic<qint64> budgetBytes{kDefaultBytes};
std::atomic<qint64> rowsRead{0};

constexpr qint64 kDefaultStatementMemory = qint64(256) << 20;
constexpr qint64 kDefaultStatementSteps = 2'000'000'000;
// How often the bound is looked at, in SQLite's steps: a look costs about as much as a
// hundred steps, and a statement adds a few hundred kilobytes at most between two.
constexpr int kStepsBetweenLooks = 10000;

std::atomic<qint64> statementMemory{kDefaultStatementMemory};
std::atomic<qint64> statementSteps{kDefaultStatementSteps};
std::atomic<qint64> peakMemory{0};
std::atomic<qint64> peakSteps{0};

void raise(std::atomic<qint64>& peak, qint64 value)
{
    qint64 now = peak.load(std::memory_order_relaxed);
    while (value > now && !peak.compare_exchange_weak(now, value, std::memory_order_relaxed)) {
    }
}

// A run of a statement on this thread: where SQLite's heap stood when it started, and
// whether its steps are bounded too.
struct Corsa {
    qint64 memoria = 0;
    bool limitata = true;
    bool nonAttesa = false;
    // The looks at it so far: SQLite counts a statement's steps only when a step call
    // returns, so its steps inside one are told by the looks.
    qint64 sguardi = 0;
};

// What this thread keeps of the runs of its statements. Every connection is used on one
// thread, so the statements its runs belong to are stepped, reset and finalised there.
struct MisuraFilo {
    QHash<sqlite3_stmt*, Corsa> corse;
    int nonAttese = 0;
    int manutenzione = 0;
    // The last statement stopped for its budget: its connection and the engine's words.
    sqlite3* fermata = nullptr;
    QString parole;
};

// A connection held by an object of static duration is closed while the process ends,
// after the main thread's thread-local objects are gone: the pointer below outlives
// them (it has no destructor), and a closing met after its holder went gets a new one.
thread_local MisuraFilo* t_misura = nullptr;
struct CustodeMisura {
    ~CustodeMisura()
    {
        delete t_misura;
        t_misura = nullptr;
    }
};
thread_local CustodeMisura t_custode;

MisuraFilo& misura()
{
    if (!t_misura) {
        t_misura = new MisuraFilo;
        (void)&t_custode; // made on the thread's first use, so that it frees the record
    }
    return *t_misura;
}

qint64 passiDi(sqlite3_stmt* st) { return qint64(quint32(sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 0))); }

// Looks at the statement being stepped on `context`'s connection: 1 stops it.
int guardaLavoro(void* context)
{
    sqlite3_stmt* st = detail::statementBeingStepped();
    if (!st || sqlite3_db_handle(st) != static_cast<sqlite3*>(context))
        return 0;
    MisuraFilo& m = misura();
    const auto it = m.corse.find(st);
    if (it == m.corse.end() || !it->limitata)
        return 0;
    const qint64 memoria = sqlite3_memory_used() - it->memoria;
    const qint64 passi = ++it->sguardi * kStepsBetweenLooks;
    raise(peakMemory, memoria);
    raise(peakSteps, passi);
    QString parole;
    if (const qint64 limite = statementMemory.load(std::memory_order_relaxed); memoria > limite)
        parole = QStringLiteral("The statement needs more than %1 MB of memory for its sorts, groupings or "
                                "temporary results, past the program's limit (a saved query may join tables "
                                "without a condition).")
                     .arg(limite >> 20);
    else if (const qint64 passiMassimi = statementSteps.load(std::memory_order_relaxed);
             it->nonAttesa && passi > passiMassimi)
        parole = QStringLiteral("The statement takes more than %1 million steps, past what the program allows a "
                                "check nobody waits for (a saved query may join tables without a condition).")
                     .arg(passiMassimi / 1'000'000);
    if (parole.isEmpty())
        return 0;
    qCInfo(lcEngine) << "a statement stopped:" << parole;
    m.fermata = sqlite3_db_handle(st);
    m.parole = parole;
    return 1;
}

} // namespace

void setStatementBudget(StatementBudget budget)
{
    statementMemory.store(budget.memory > 0 ? budget.memory : kDefaultStatementMemory, std::memory_order_relaxed);
    statementSteps.store(budget.steps > 0 ? budget.steps : kDefaultStatementSteps, std::memory_order_relaxed);
}

StatementBudget statementBudget()
{
    return {statementMemory.load(std::memory_order_relaxed), statementSteps.load(std::memory_order_relaxed)};
}

StatementBudget statementWorkPeak()
{
    return {peakMemory.load(std::memory_order_relaxed), peakSteps.load(std::memory_order_relaxed)};
}

void resetStatementWorkPeak()
{
    peakMemory.store(0, std::memory_order_relaxed);
    peakSteps.store(0, std::memory_order_relaxed);
}

UnattendedStatements::UnattendedStatements() { ++misura().nonAttese; }
UnattendedStatements::~UnattendedStatements() { --misura().nonAttese; }

namespace detail {

EngineUpkeep::EngineUpkeep() { ++misura().manutenzione; }
EngineUpkeep::~EngineUpkeep() { --misura().manutenzione; }

void boundStatements(sqlite3* h) { sqlite3_progress_handler(h, kStepsBetweenLooks, guardaLavoro, h); }

void statementStarts(sqlite3_stmt* st)
{
    MisuraFilo& m = misura();
    m.fermata = nullptr;
    m.parole.clear();
    sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1); // counted from this run's start
    m.corse.insert(st, Corsa{sqlite3_memory_used(), m.manutenzione == 0, m.nonAttese > 0});
}

void statementRowOut(sqlite3_stmt* st)
{
    MisuraFilo& m = misura();
    const auto it = m.corse.constFind(st);
    if (it != m.corse.constEnd() && it->limitata) {
        raise(peakMemory, sqlite3_memory_used() - it->memoria);
        raise(peakSteps, passiDi(st));
    }
}

void statementEnds(sqlite3_stmt* st)
{
    MisuraFilo& m = misura();
    const auto it = m.corse.constFind(st);
    if (it == m.corse.constEnd())
        return;
    if (it->limitata)
        raise(peakSteps, passiDi(st));
    m.corse.erase(it);
}

void statementFinalized(sqlite3_stmt* st) { misura().corse.remove(st); }

bool budgetFault(sqlite3* h, int code, Fault* fault)
{
    const MisuraFilo& m = misura();
    if ((code & 0xff) != SQLITE_INTERRUPT || !h || m.fermata != h)
        return false;
    *fault = Fault{ErrorKind::TooLarge, code, m.parole};
    return true;
}

} // namespace detail

void setRecordsetBudget(RecordsetBudget budget)
{
    budgetRows.store(budget.rows > 0 ? budget.rows : kDefaultRows, std::memory_order_relaxed);
    budgetBytes.store(budget.bytes > 0 ? budget.bytes : kDefaultBytes, std::memory_order_relaxed);
}

RecordsetBudget recordsetBudget()
{
    return {budgetRows.load(std::memory_order_relaxed), budgetBytes.load(std::memory_order_relaxed)};
}

qint64 recordsetRowsRead() { return rowsRead.load(std::memory_order_relaxed); }

Esito<bool> hasRows(Database& database, const QString& source)
{
    bool found = false;
    if (!database.forEachRow(source, {}, [&found](const QVariantList&) {
            found = true;
            return false; // one row says it all
        }))
        return database.lastFault();
    return found;
}

Esito<void> fitsRecordset(Database& database, const QString& source)
{
    std::optional<detail::RowCost> cost;
    Fault tooLarge;
    const bool read = database.forEachRow(
        source, [&cost](const QStringList&, const QVector<int>&) { cost.emplace(0); },
        [&](const QVariantList& values) {
            for (const QVariant& v : values)
                cost->hold(detail::packedBytes(v));
            return cost->endRow(&tooLarge);
        });
    if (!tooLarge.none())
        return tooLarge;
    if (!read)
        return database.lastFault();
    return {};
}

namespace detail {

RowCost::RowCost(int rowids)
    // Beside its values a row keeps its rowids, its serial, where its packed values are
    // and where its unpacked ones would be.
    : m_perRow(qint64(rowids) * qint64(sizeof(qint64)) + qint64(sizeof(quint32)) + qint64(sizeof(const char*))
               + qint64(sizeof(qsizetype))),
      m_budget(recordsetBudget())
{
}

bool RowCost::endRow(Fault* err)
{
    rowsRead.fetch_add(1, std::memory_order_relaxed);
    ++m_rows;
    m_bytes += m_perRow;
    if (m_rows <= m_budget.rows && m_bytes <= m_budget.bytes)
        return true;
    *err = Fault::said(QStringLiteral("The result is too large to be read: it passes the program's limit of %1 rows "
                                      "or %2 MB (a saved query may join tables without a condition).")
                           .arg(m_budget.rows)
                           .arg(m_budget.bytes / (1024 * 1024)),
                       ErrorKind::TooLarge);
    return false;
}

} // namespace detail
} // namespace db
