#include "platform/engine.h"

#include "platform/engine_attesa.h"
#include "platform/engine_conn.h"
#include "platform/engine_text.h"
#include "platform/engine_traccia.h"
#include "platform/jetsql.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace db {

Q_LOGGING_CATEGORY(lcEngine, "vo.engine", QtWarningMsg)

using detail::bindValue;
using detail::Conn;
using detail::execAll;
using detail::quoteIdent;
using detail::readValue;
using detail::step;
using detail::StmtGuard;

int TableDef::fieldIndex(const QString& fieldName) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const FieldDef* TableDef::field(const QString& fieldName) const
{
    const int i = fieldIndex(fieldName);
    return i < 0 ? nullptr : &fields[i];
}

const IndexDef* TableDef::index(const QString& indexName) const
{
    for (const IndexDef& ix : indexes)
        if (ix.name.compare(indexName, Qt::CaseInsensitive) == 0)
            return &ix;
    return nullptr;
}

double toDaySerial(int year, int month, int day, int hour, int minute, double second)
{
    const double days = double(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
    return days + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

QString daySerialLiteral(double serial)
{
    // QString::number never uses the locale: the decimal sign is always a point.
    return QString::number(serial, 'g', 15);
}

QString sqlText(const QString& value)
{
    QString q = value;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

namespace {

const char* kMetaSchema[] = {
    "CREATE TABLE IF NOT EXISTS _jet_tables (name TEXT PRIMARY KEY COLLATE NOCASE, "
    "attributes INTEGER NOT NULL DEFAULT 0, seq INTEGER)",
    "CREATE TABLE IF NOT EXISTS _jet_fields (tbl TEXT COLLATE NOCASE, fld TEXT COLLATE NOCASE, "
    "type INTEGER, size INTEGER, azl INTEGER, attrs INTEGER, required INTEGER, PRIMARY KEY (tbl, fld))",
    "CREATE TABLE IF NOT EXISTS _jet_indexes (tbl TEXT COLLATE NOCASE, idx TEXT COLLATE NOCASE, "
    "sqlname TEXT, isprimary INTEGER, PRIMARY KEY (tbl, idx))",
    "CREATE TABLE IF NOT EXISTS _jet_queries (name TEXT PRIMARY KEY COLLATE NOCASE, sql TEXT, seq INTEGER)",
};

// Guards the lock bookkeeping below: a catalogue run reads on a thread of its own
// while the program's thread may begin or end transactions on the same file.
QMutex& lockBookkeeping()
{
    static QMutex m;
    return m;
}

// Transactions open in this process, by database file: while one connection holds a
// transaction, a write from another connection of the program waits for it.
QHash<QString, int>& transactionsOpen()
{
    static QHash<QString, int> open;
    return open;
}

// The connections that hold one of those transactions.
QSet<const Conn*>& transactionHolders()
{
    static QSet<const Conn*> holders;
    return holders;
}

void noteTransaction(const Conn* c, int delta)
{
    const QMutexLocker lock(&lockBookkeeping());
    int& n = transactionsOpen()[c->path];
    n = std::max(0, n + delta);
    if (n == 0)
        transactionsOpen().remove(c->path);
    if (delta > 0)
        transactionHolders().insert(c);
    else
        transactionHolders().remove(c);
}

// Files another program was found holding, with the time until which a statement meeting
// its lock fails at once instead of waiting again.
QHash<QString, qint64>& heldElsewhere()
{
    static QHash<QString, qint64> until;
    return until;
}

qint64 monotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

std::atomic<int> otherProgramWaitMs{10000};
std::atomic<int> otherProgramWaitsRunOut{0};

// This thread's wait for a transaction of its own program (see busyWait and step):
// whether step() is running a statement, whether it is letting events run while it
// waits, and the connection whose statement the busy handler turned back because a
// connection of this program holds the file.
struct AttesaPropria {
    int passi = 0;
    bool eventi = false;
    Conn* respinta = nullptr;
};
AttesaPropria& attesaPropria()
{
    static thread_local AttesaPropria a;
    return a;
}

// The wait when another connection holds the file. When a connection of this program
// holds a transaction on it, that transaction ends only when the program's events run
// (the program has one thread). No event runs inside a statement's step: the handler
// turns the statement back (busy), and step() below lets events other than the user's
// run outside it, then runs the statement again, for up to a minute. Where it cannot
// (no application, or events already running for an outer wait) the handler sleeps and
// tries again, as for another program. Any other holder is another program: wait up to 10 seconds
// (otherProgramLockWait), then the statement fails with "database is locked". One step of the program runs many
// statements (a search translates saved queries, checks them, then reads): once a wait
// for another program has run out, the statements that follow it without a pause fail
// at once, so the user waits once and is told, not once per statement.
int busyWait(void* context, int attempt)
{
    constexpr qint64 kPause = 1000;
    const auto* c = static_cast<const Conn*>(context);
    static thread_local QElapsedTimer since;
    if (attempt == 0)
        since.start();
    // Only a transaction of another connection of the program can be what this one waits
    // for: its own transaction never blocks it, so then the holder is another program.
    QMutexLocker lock(&lockBookkeeping());
    const bool ours = transactionsOpen().value(c->path) - (transactionHolders().contains(c) ? 1 : 0) > 0;
    if (!ours) {
        auto& held = heldElsewhere();
        const auto it = held.find(c->path);
        const qint64 now = monotonicMs();
        if (it != held.end()) {
            if (now < *it) {
                *it = now + kPause;
                return 0;
            }
            held.erase(it);
        }
        if (since.elapsed() > otherProgramWaitMs.load(std::memory_order_relaxed)) {
            held.insert(c->path, now + kPause);
            otherProgramWaitsRunOut.fetch_add(1, std::memory_order_relaxed);
            qCInfo(lcEngine) << "the wait for another program's lock ran out:" << c->path;
            return 0;
        }
    } else if (since.elapsed() > 60000) {
        return 0;
    }
    lock.unlock();
    AttesaPropria& a = attesaPropria();
    if (ours && a.passi > 0 && !a.eventi && QCoreApplication::instance()) {
        a.respinta = const_cast<Conn*>(c);
        return 0;
    }
    sqlite3_sleep(attempt < 10 ? 1 : 10);
    return 1;
}

} // namespace

int detail::step(sqlite3_stmt* st)
{
    AttesaPropria& a = attesaPropria();
    // Only a statement not yet stepped is run again: one that handed out rows would
    // hand them out twice.
    const bool nuovo = !sqlite3_stmt_busy(st);
    ++a.passi;
    a.respinta = nullptr;
    int rc = sqlite3_step(st);
    QElapsedTimer since;
    while (nuovo && (rc & 0xff) == SQLITE_BUSY && a.respinta) {
        Conn* c = std::exchange(a.respinta, nullptr);
        if (!since.isValid())
            since.start();
        else if (since.elapsed() > 60000)
            break;
        // The events run here may use any other connection (the one holding the
        // transaction must, to end it), never this one: its statement waits to run
        // again, and Conn::checkUse refuses a slot that would reset, finalise or step one
        // of its statements now.
        a.eventi = true;
        c->waitingInStep = true;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        c->waitingInStep = false;
        a.eventi = false;
        sqlite3_sleep(1);
        sqlite3_reset(st); // the bindings stay
        rc = sqlite3_step(st);
    }
    a.respinta = nullptr;
    --a.passi;
    return rc;
}

int detail::execAll(sqlite3* h, const char* sql)
{
    int rc = SQLITE_OK;
    while (sql && *sql) {
        sqlite3_stmt* st = nullptr;
        const char* resto = nullptr;
        rc = sqlite3_prepare_v2(h, sql, -1, &st, &resto);
        if (rc != SQLITE_OK)
            return rc;
        sql = resto;
        if (!st)
            continue; // only white space or a comment
        while ((rc = step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(st);
            return rc;
        }
        rc = sqlite3_finalize(st);
        if (rc != SQLITE_OK)
            return rc;
    }
    return rc;
}

namespace {

// The file defends itself against the statements it runs: saved queries come from the
// catalogue, a template or an update's database, so their text is outside input.
// Defensive mode makes the pragmas and writes that corrupt a file no-ops; the
// two-argument fts3_tokenizer (which takes a code address) and extension loading are
// switched off. A connection where one of them does not hold is not opened.
bool defend(sqlite3* h, Fault* err)
{
    int defensive = 0, tokenizer = 1, extensions = 1;
    const bool held = sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive) == SQLITE_OK
                      && sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, &tokenizer) == SQLITE_OK
                      && sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &extensions) == SQLITE_OK
                      && defensive == 1 && tokenizer == 0 && extensions == 0;
    if (!held && err)
        *err = Fault::said(QStringLiteral("Cannot set the database engine's defences"));
    return held;
}

bool configure(sqlite3* h, Fault* err, const Conn* conn = nullptr)
{
    if (!defend(h, err))
        return false;
    if (!text::registerOn(h)) {
        if (err)
            *err = Fault::said(QStringLiteral("Cannot register the Jet text rules"));
        return false;
    }
    // Another connection may hold a write for a moment: wait for it (see busyWait).
    if (conn)
        sqlite3_busy_handler(h, busyWait, const_cast<Conn*>(conn));
    else
        sqlite3_busy_timeout(h, 3000);
    // A statement's undo record stays in memory: once it outgrew SQLite's small
    // threshold it went to a temporary file for the rest of the transaction, and every
    // later row written in that transaction paid for file writes (five times the work
    // of a long run of adds).
    execAll(h, "PRAGMA temp_store = MEMORY");
    // A damaged page is found when it is read and fails the statement, instead of
    // being read as fewer rows or worse.
    execAll(h, "PRAGMA cell_size_check = ON");
    return true;
}

quint32 be32(const QByteArray& b, int at)
{
    return (quint32(uchar(b[at])) << 24) | (quint32(uchar(b[at + 1])) << 16) | (quint32(uchar(b[at + 2])) << 8)
           | quint32(uchar(b[at + 3]));
}

// Reads the file's header before the engine sees it: the engine would take an empty
// file for a new database, and would read a file cut short as one with fewer rows.
// No fault when the file looks whole; otherwise why it does not.
Fault headerFault(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Fault::said(QStringLiteral("unable to open database file (%1)").arg(f.errorString()), ErrorKind::Io);
    const qint64 size = f.size();
    const QByteArray h = f.read(100);
    static const char magic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    if (h.size() < 100 || memcmp(h.constData(), magic, sizeof magic) != 0)
        return Fault::said(QStringLiteral("file is not a database"), ErrorKind::Damaged);
    quint32 pageSize = (quint32(uchar(h[16])) << 8) | quint32(uchar(h[17]));
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return Fault::said(QStringLiteral("database disk image is malformed (page size %1)").arg(pageSize),
                           ErrorKind::Damaged);
    // A journal beside the file means a write that is under way or was cut off: the
    // engine finishes or undoes it when it reads, and the length may differ until then.
    if (QFileInfo::exists(path + QStringLiteral("-journal")) || QFileInfo::exists(path + QStringLiteral("-wal")))
        return Fault();
    if (size % pageSize != 0)
        return Fault::said(QStringLiteral("database disk image is malformed (the file ends inside a page)"),
                           ErrorKind::Damaged);
    const quint32 pages = be32(h, 28);
    const bool pagesValid = pages > 0 && be32(h, 24) == be32(h, 92);
    if (pagesValid && size < qint64(pages) * pageSize)
        return Fault::said(
            QStringLiteral("database disk image is malformed (%1 of %2 pages)").arg(size / pageSize).arg(pages),
            ErrorKind::Damaged);
    return Fault();
}

QString ynTrigger(const QString& table, const QString& field, bool insert)
{
    const QString t = quoteIdent(table);
    const QString f = quoteIdent(field);
    const QString name = quoteIdent(
        QStringLiteral("_jet_yn_%1_%2_%3").arg(table, field, QLatin1String(insert ? "i" : "u")));
    return QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 WHEN NEW.%4 IS NULL OR NEW.%4 NOT IN (0, 1) "
                          "BEGIN UPDATE %3 SET %4 = CASE WHEN NEW.%4 IS NULL OR NEW.%4 = 0 THEN 0 ELSE 1 END "
                          "WHERE rowid = NEW.rowid; END")
        .arg(name, insert ? QStringLiteral("INSERT") : QStringLiteral("UPDATE OF ") + f, t, f);
}

QString dropYnTriggers(const QString& table, const QString& field)
{
    return QStringLiteral("DROP TRIGGER IF EXISTS %1; DROP TRIGGER IF EXISTS %2")
        .arg(quoteIdent(QStringLiteral("_jet_yn_%1_%2_i").arg(table, field)),
             quoteIdent(QStringLiteral("_jet_yn_%1_%2_u").arg(table, field)));
}

class DatabaseImpl final : public Database {
public:
    explicit DatabaseImpl(std::shared_ptr<Conn> c) : m_c(std::move(c)) {}
    ~DatabaseImpl() override { close(); }

    QString path() const override { return m_c->path; }
    bool isOpen() const override { return m_c->h != nullptr; }
    void close() override
    {
        if (m_depth > 0)
            noteTransaction(m_c.get(), -1);
        m_depth = 0;
        m_c->close();
    }
    Fault lastFault() const override { return m_err; }

    bool execute(const QString& sqlOrQueryName, int* rowsAffected) override;
    bool executeNative(const QString& sqliteSql, const QVariantList& args) override;
    std::optional<QVariant> nativeValue(const QString& sqliteSql, const QVariantList& args) override;
    std::optional<QString> translate(const QString& jetSql) override;
    bool setTriggersEnabled(bool on) override
    {
        if (!open())
            return false;
        int now = -1;
        if (sqlite3_db_config(m_c->h, SQLITE_DBCONFIG_ENABLE_TRIGGER, on ? 1 : 0, &now) != SQLITE_OK
            || now != (on ? 1 : 0))
            return fail(QStringLiteral("The connection's triggers cannot be turned %1.")
                            .arg(on ? QStringLiteral("on") : QStringLiteral("off")));
        return ok();
    }
    bool compactInPlace() override
    {
        if (!open())
            return false;
        if (m_depth > 0 || !sqlite3_get_autocommit(m_c->h))
            return fail(QStringLiteral("Cannot compact a database inside a transaction."));
        if (execAll(m_c->h, "VACUUM") != SQLITE_OK)
            return fail(detail::sqliteError(m_c->h));
        return ok();
    }
    int recordsAffected() const override { return m_affected; }
    std::unique_ptr<Recordset> openRecordset(const QString& source, int type, int options) override;
    bool forEachRow(const QString& source, const ColumnsFn& columns, const RowFn& row) override;

    // Transactions nest as under Jet: the outer one is SQLite's, inner ones savepoints.
    bool beginTrans() override
    {
        if (!simple(m_depth == 0 ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT jettrans%1").arg(m_depth)))
            return false;
        if (m_depth == 0)
            noteTransaction(m_c.get(), +1);
        ++m_depth;
        return true;
    }
    bool commitTrans() override
    {
        if (m_depth == 0)
            return fail(QStringLiteral("Commit or Rollback without BeginTrans."));
        const int level = m_depth - 1;
        if (!simple(level == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE jettrans%1").arg(level)))
            return false;
        m_depth = level;
        if (level == 0)
            noteTransaction(m_c.get(), -1);
        return true;
    }
    bool rollback() override
    {
        if (m_depth == 0)
            return fail(QStringLiteral("Commit or Rollback without BeginTrans."));
        const int level = m_depth - 1;
        const bool done = level == 0 ? simple(QStringLiteral("ROLLBACK"))
                                     : simple(QStringLiteral("ROLLBACK TO jettrans%1").arg(level))
                                           && simple(QStringLiteral("RELEASE jettrans%1").arg(level));
        if (done || sqlite3_get_autocommit(m_c->h)) {
            if (sqlite3_get_autocommit(m_c->h) && m_depth > 0) {
                noteTransaction(m_c.get(), -1);
                m_depth = 0;
            } else {
                m_depth = level;
            }
        }
        return done;
    }

    std::optional<QStringList> tableNames() const override;
    bool tableExists(const QString& name) const override;
    bool checkIntegrity() override;
    std::optional<TableDef> tableDef(const QString& name) const override;
    bool createTable(const TableDef& def) override;
    bool deleteTable(const QString& name) override;
    bool appendField(const QString& table, const FieldDef& field) override;
    bool deleteField(const QString& table, const QString& field) override;
    bool setAllowZeroLength(const QString& table, const QString& field, bool allow) override;
    bool createIndex(const QString& table, const IndexDef& index) override;
    bool deleteIndex(const QString& table, const QString& indexName) override;

    std::optional<QStringList> queryNames() const override;
    std::optional<QueryDef> queryDef(const QString& name) const override;
    bool createQueryDef(const QString& name, const QString& sql) override;
    bool deleteQueryDef(const QString& name) override;

private:
    bool fail(const Fault& e) const
    {
        m_err = e;
        return false;
    }
    // After the last step of a read: false, with the fault recorded, unless the rows
    // really ended (a damaged page or a lock is never the end of the rows).
    bool readToEnd(int rc) const { return rc == SQLITE_DONE || fail(detail::sqliteError(m_c->h)); }
    // A fault of the engine's own words.
    bool fail(const QString& words) const { return fail(Fault::said(words)); }
    bool ok() const
    {
        m_err = Fault();
        return true;
    }
    bool open() const
    {
        if (m_c->h)
            return true;
        return fail(QStringLiteral("Database is closed"));
    }
    bool simple(const QString& sql)
    {
        if (!open())
            return false;
        Fault e;
        if (!m_c->exec(sql, &e))
            return fail(e);
        return ok();
    }
    // Runs several statements as one unit, inside or outside a user transaction.
    bool atomically(const std::function<bool(Fault*)>& body)
    {
        if (!open())
            return false;
        Fault e;
        if (execAll(m_c->h, "SAVEPOINT jetdef") != SQLITE_OK)
            return fail(detail::sqliteError(m_c->h));
        if (!body(&e)) {
            execAll(m_c->h, "ROLLBACK TO jetdef; RELEASE jetdef");
            return fail(e);
        }
        if (execAll(m_c->h, "RELEASE jetdef") != SQLITE_OK) {
            const Fault msg = detail::sqliteError(m_c->h);
            execAll(m_c->h, "ROLLBACK TO jetdef; RELEASE jetdef");
            return fail(msg);
        }
        return ok();
    }
    // A caller's statement as translated: logged, then prepared as a caller's. nullptr
    // after fail() when the translation or the preparation failed.
    sqlite3_stmt* prepareCallers(const QString& jet, const jetsql::Translation& tr)
    {
        detail::logStatement(jet, tr.sql);
        Fault e;
        if (!m_c->lookupError.none())
            e = m_c->lookupError;
        else if (!tr.ok)
            e = Fault::said(tr.error);
        else if (sqlite3_stmt* st = m_c->prepare(tr.sql, &e, true))
            return st;
        fail(e);
        return nullptr;
    }
    bool nameTaken(const QString& name) const
    {
        return !detail::tableName(*m_c, name).isEmpty() || detail::savedQuerySql(*m_c, name).has_value();
    }
    bool validName(const QString& name) const
    {
        return !name.trimmed().isEmpty() && !name.startsWith(QLatin1String("_jet_"), Qt::CaseInsensitive)
               && !name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) && !name.contains(u'\0');
    }
    QString columnSql(const FieldDef& f, bool inCreate, bool* counter, Fault* err) const;
    bool addFieldMeta(const QString& table, const FieldDef& f, Fault* err);

    std::shared_ptr<Conn> m_c;
    mutable Fault m_err;
    int m_affected = 0;
    int m_depth = 0; // open transactions
};

bool DatabaseImpl::execute(const QString& sqlOrQueryName, int* rowsAffected)
{
    if (!open())
        return false;
    QString jet = sqlOrQueryName;
    const QString trimmed = sqlOrQueryName.trimmed();
    m_c->lookupError = Fault();
    if (!trimmed.contains(u' ')) {
        if (auto q = detail::savedQuerySql(*m_c, trimmed))
            jet = *q;
    }
    const auto lookup = [this](const QString& n) { return detail::savedQuerySql(*m_c, n); };
    const jetsql::Translation tr = jetsql::translate(jet, lookup, false);
    sqlite3_stmt* st = prepareCallers(jet, tr);
    if (!st)
        return false;
    StmtGuard g(st);
    if (sqlite3_column_count(st) > 0 && sqlite3_stmt_readonly(st))
        return fail(QStringLiteral("Cannot execute a select query."));
    int rc;
    while ((rc = step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        return fail(detail::sqliteError(m_c->h));
    m_affected = sqlite3_changes(m_c->h);
    if (rowsAffected)
        *rowsAffected = m_affected;
    return ok();
}

bool DatabaseImpl::executeNative(const QString& sqliteSql, const QVariantList& args)
{
    if (!open())
        return false;
    detail::logStatement(sqliteSql, sqliteSql);
    Fault e;
    if (!m_c->exec(sqliteSql, &e, args))
        return fail(e);
    m_affected = sqlite3_changes(m_c->h);
    return ok();
}

std::optional<QVariant> DatabaseImpl::nativeValue(const QString& sqliteSql, const QVariantList& args)
{
    if (!open())
        return std::nullopt;
    detail::logStatement(sqliteSql, sqliteSql);
    Fault e;
    sqlite3_stmt* st = m_c->prepare(sqliteSql, &e);
    if (!st)
        return fail(e), std::nullopt;
    StmtGuard g(st);
    for (int i = 0; i < args.size(); ++i)
        detail::bindValue(st, i + 1, args[i]);
    const int rc = step(st);
    if (rc == SQLITE_DONE)
        return ok(), QVariant();
    if (rc != SQLITE_ROW)
        return fail(detail::sqliteError(m_c->h)), std::nullopt;
    const QVariant v = detail::readValue(st, 0, 0);
    ok();
    return v;
}

std::optional<QString> DatabaseImpl::translate(const QString& jetSql)
{
    if (!open())
        return std::nullopt;
    m_c->lookupError = Fault();
    const jetsql::Translation tr = detail::translateCached(*m_c, jetSql, false);
    if (!m_c->lookupError.none())
        return fail(m_c->lookupError), std::nullopt;
    if (!tr.ok)
        return fail(tr.error), std::nullopt;
    ok();
    return tr.sql;
}

std::unique_ptr<Recordset> DatabaseImpl::openRecordset(const QString& source, int type, int options)
{
    (void)options; // inconsistent updates and locking make no difference here
    if (!open())
        return nullptr;
    Fault e;
    auto rs = detail::openRecordsetOn(m_c, source, type, &e);
    if (!rs)
        fail(e);
    else
        ok();
    return rs;
}

bool DatabaseImpl::forEachRow(const QString& source, const ColumnsFn& columns, const RowFn& row)
{
    if (!open())
        return false;
    const QString src = source.trimmed();
    QString jet = source;
    m_c->lookupError = Fault();
    if (!src.isEmpty() && !src.contains(u' ') && !src.contains(u'\n') && !src.contains(u'\t')) {
        const QString name = src.startsWith(u'[') && src.endsWith(u']') ? src.mid(1, src.size() - 2) : src;
        const QString table = detail::tableName(*m_c, name);
        if (!table.isEmpty())
            jet = QStringLiteral("SELECT * FROM [%1]").arg(table);
        else if (auto q = detail::savedQuerySql(*m_c, src))
            jet = *q;
    }
    sqlite3_stmt* st = prepareCallers(jet, detail::translateCached(*m_c, jet, false));
    if (!st)
        return false;
    StmtGuard g(st);
    const int n = sqlite3_column_count(st);
    if (n == 0 || !sqlite3_stmt_readonly(st))
        return fail(QStringLiteral("Cannot open a record set on an action statement."));
    QStringList names;
    QVector<int> types(n);
    for (int i = 0; i < n; ++i) {
        names << QString::fromUtf8(sqlite3_column_name(st, i));
        types[i] = detail::typeFromDecl(sqlite3_column_decltype(st, i));
    }
    if (columns)
        columns(names, types);
    QVariantList values;
    values.reserve(n);
    int rc;
    while ((rc = step(st)) == SQLITE_ROW) {
        values.clear();
        for (int i = 0; i < n; ++i)
            values.push_back(detail::readValue(st, i, types[i]));
        if (row && !row(values))
            return ok();
    }
    if (rc != SQLITE_DONE)
        return fail(detail::sqliteError(m_c->h));
    return ok();
}

std::optional<QStringList> DatabaseImpl::tableNames() const
{
    if (!open())
        return std::nullopt;
    sqlite3_stmt* st = m_c->prepare(
        QStringLiteral(
            "SELECT m.name FROM sqlite_master m LEFT JOIN _jet_tables t ON t.name = m.name "
            "WHERE m.type = 'table' AND substr(m.name, 1, 5) <> '_jet_' AND substr(m.name, 1, 7) <> 'sqlite_' "
            "ORDER BY coalesce(t.seq, 1e18), m.rowid"),
        &m_err);
    if (!st)
        return std::nullopt;
    StmtGuard g(st);
    QStringList out;
    int rc;
    while ((rc = step(st)) == SQLITE_ROW)
        out << readValue(st, 0, dbText).toString();
    if (!readToEnd(rc))
        return std::nullopt;
    ok();
    return out;
}

bool DatabaseImpl::tableExists(const QString& name) const
{
    if (!open())
        return false;
    m_c->lookupError = Fault();
    const bool found = !detail::tableName(*m_c, name).isEmpty();
    if (!m_c->lookupError.none())
        return fail(m_c->lookupError);
    ok();
    return found;
}

std::optional<TableDef> DatabaseImpl::tableDef(const QString& name) const
{
    if (!open())
        return std::nullopt;
    m_c->lookupError = Fault();
    const QString actual = detail::tableName(*m_c, name);
    if (!m_c->lookupError.none()) {
        fail(m_c->lookupError);
        return std::nullopt;
    }
    if (actual.isEmpty()) {
        fail(
            Fault::said(QStringLiteral("Item not found in this collection: table '%1'").arg(name), ErrorKind::Missing));
        return std::nullopt;
    }
    TableDef def;
    def.name = actual;
    {
        sqlite3_stmt* st = m_c->prepare(QStringLiteral("SELECT attributes FROM _jet_tables WHERE name = ?1"), &m_err);
        if (!st)
            return std::nullopt;
        StmtGuard g(st);
        bindValue(st, 1, actual);
        const int rc = step(st);
        if (rc == SQLITE_ROW)
            def.attributes = sqlite3_column_int(st, 0);
        else if (!readToEnd(rc))
            return std::nullopt;
    }
    {
        sqlite3_stmt* st = m_c->prepare(
            QStringLiteral("SELECT p.name, p.type, p.pk, p.\"notnull\", f.type, f.size, f.azl, f.attrs, f.required "
                           "FROM pragma_table_info(?1) p LEFT JOIN _jet_fields f ON f.tbl = ?1 AND f.fld = p.name "
                           "ORDER BY p.cid"),
            &m_err);
        if (!st)
            return std::nullopt;
        StmtGuard g(st);
        bindValue(st, 1, actual);
        int rc;
        while ((rc = step(st)) == SQLITE_ROW) {
            FieldDef f;
            f.name = readValue(st, 0, dbText).toString();
            const QByteArray decl = readValue(st, 1, dbText).toString().toUtf8();
            const bool pk = sqlite3_column_int(st, 2) != 0;
            if (sqlite3_column_type(st, 4) != SQLITE_NULL) {
                f.type = sqlite3_column_int(st, 4);
                f.size = sqlite3_column_int(st, 5);
                f.allowZeroLength = sqlite3_column_int(st, 6) != 0;
                f.attributes = sqlite3_column_int(st, 7);
                f.required = sqlite3_column_int(st, 8) != 0;
            } else {
                f.type = detail::typeFromDecl(decl.constData());
                if (f.type == 0)
                    f.type = dbText;
                f.required = sqlite3_column_int(st, 3) != 0;
                if (pk && decl.toUpper() == "INTEGER")
                    f.attributes = dbAutoIncrField;
            }
            if (f.size == 0) {
                switch (f.type) {
                case dbBoolean:
                case dbByte:
                    f.size = 1;
                    break;
                case dbInteger:
                    f.size = 2;
                    break;
                case dbLong:
                case dbSingle:
                    f.size = 4;
                    break;
                case dbCurrency:
                case dbDouble:
                case dbDate:
                    f.size = 8;
                    break;
                case dbText:
                    f.size = 255;
                    break;
                case dbGUID:
                    f.size = 16;
                    break;
                default:
                    break;
                }
            }
            def.fields.push_back(f);
        }
        if (!readToEnd(rc))
            return std::nullopt;
    }
    {
        sqlite3_stmt* st = m_c->prepare(
            QStringLiteral("SELECT l.name, l.\"unique\", l.origin, x.idx, x.isprimary FROM pragma_index_list(?1) l "
                           "LEFT JOIN _jet_indexes x ON x.tbl = ?1 AND x.sqlname = l.name ORDER BY l.seq DESC"),
            &m_err);
        if (!st)
            return std::nullopt;
        QVector<std::pair<QString, IndexDef>> list;
        {
            StmtGuard g(st);
            bindValue(st, 1, actual);
            int rc;
            while ((rc = step(st)) == SQLITE_ROW) {
                IndexDef ix;
                const QString sqlname = readValue(st, 0, dbText).toString();
                ix.unique = sqlite3_column_int(st, 1) != 0;
                const QString origin = readValue(st, 2, dbText).toString();
                if (sqlite3_column_type(st, 3) != SQLITE_NULL) {
                    ix.name = readValue(st, 3, dbText).toString();
                    ix.primary = sqlite3_column_int(st, 4) != 0;
                } else {
                    ix.name = sqlname;
                    ix.primary = origin == QLatin1String("pk");
                }
                list.push_back({sqlname, ix});
            }
            if (!readToEnd(rc))
                return std::nullopt;
        }
        for (auto& [sqlname, ix] : list) {
            sqlite3_stmt* ci = m_c->prepare(QStringLiteral("SELECT name FROM pragma_index_info(?1) ORDER BY seqno"),
                                            &m_err);
            if (!ci)
                return std::nullopt;
            StmtGuard g(ci);
            bindValue(ci, 1, sqlname);
            int rc;
            while ((rc = step(ci)) == SQLITE_ROW)
                ix.fields << readValue(ci, 0, dbText).toString();
            if (!readToEnd(rc))
                return std::nullopt;
            def.indexes.push_back(ix);
        }
    }
    ok();
    return def;
}

QString DatabaseImpl::columnSql(const FieldDef& f, bool inCreate, bool* counter, Fault* err) const
{
    const QString name = quoteIdent(f.name);
    if (f.attributes & dbAutoIncrField) {
        if (!inCreate || (counter && *counter) || (f.type != dbLong && f.type != 0)) {
            *err = Fault::said(
                QStringLiteral("A counter field can only be created with its table, once, as a long integer"));
            return QString();
        }
        if (counter)
            *counter = true;
        return name + QStringLiteral(" INTEGER PRIMARY KEY");
    }
    const QString decl = detail::declForField(f);
    if (decl.isEmpty()) {
        *err = Fault::said(QStringLiteral("Invalid field data type %1").arg(f.type));
        return QString();
    }
    QString sql = name + u' ' + decl;
    if (f.type == dbText) {
        const int size = f.size > 0 ? f.size : 255;
        // Jet refuses a text longer than the field's size.
        sql += QStringLiteral(" COLLATE JET CHECK (length(%1) <= %2)").arg(name).arg(size);
    } else if (f.type == dbMemo) {
        sql += QStringLiteral(" COLLATE JET");
    } else if (f.type == dbBoolean) {
        sql += QStringLiteral(" DEFAULT 0");
    } else if (f.type == dbByte || f.type == dbInteger || f.type == dbLong || f.type == dbCurrency || f.type == dbSingle
               || f.type == dbDouble || f.type == dbDate) {
        // Jet refuses a text in a number or date field. The column's numeric affinity has
        // already turned a number written as text ('12') into that number, so only a
        // text that is no number is left to refuse.
        sql += QStringLiteral(" CHECK (typeof(%1) <> 'text')").arg(name);
    }
    if (f.required && inCreate)
        sql += QStringLiteral(" NOT NULL");
    return sql;
}

bool DatabaseImpl::addFieldMeta(const QString& table, const FieldDef& f, Fault* err)
{
    int size = f.size;
    if (f.type == dbText && size <= 0)
        size = 255;
    if (!m_c->exec(QStringLiteral("INSERT OR REPLACE INTO _jet_fields (tbl, fld, type, size, azl, attrs, required) "
                                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
                   err, {table, f.name, f.type, size, f.allowZeroLength ? 1 : 0, f.attributes, f.required ? 1 : 0}))
        return false;
    if (f.type == dbBoolean) {
        if (!m_c->exec(ynTrigger(table, f.name, true), err) || !m_c->exec(ynTrigger(table, f.name, false), err))
            return false;
    }
    return true;
}

bool DatabaseImpl::createTable(const TableDef& def)
{
    if (!open())
        return false;
    if (!validName(def.name))
        return fail(QStringLiteral("Invalid table name '%1'").arg(def.name));
    if (nameTaken(def.name))
        return fail(QStringLiteral("Table '%1' already exists.").arg(def.name));
    if (def.fields.isEmpty())
        return fail(QStringLiteral("Table '%1' has no fields").arg(def.name));
    QStringList cols;
    QSet<QString> names;
    bool counter = false;
    for (const FieldDef& f : def.fields) {
        if (f.name.trimmed().isEmpty() || names.contains(f.name.toUpper()))
            return fail(QStringLiteral("Invalid or repeated field name '%1'").arg(f.name));
        names.insert(f.name.toUpper());
        Fault e;
        const QString c = columnSql(f, true, &counter, &e);
        if (c.isEmpty())
            return fail(e);
        cols << c;
    }
    return atomically([&](Fault* e) {
        if (!m_c->exec(
                QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdent(def.name), cols.join(QStringLiteral(", "))), e))
            return false;
        if (!m_c->exec(QStringLiteral("INSERT OR REPLACE INTO _jet_tables (name, attributes, seq) VALUES "
                                      "(?1, ?2, (SELECT coalesce(max(seq), 0) + 1 FROM _jet_tables))"),
                       e, {def.name, def.attributes}))
            return false;
        for (const FieldDef& f : def.fields)
            if (!addFieldMeta(def.name, f, e))
                return false;
        return true;
    });
}

bool DatabaseImpl::deleteTable(const QString& name)
{
    if (!open())
        return false;
    const QString actual = detail::tableName(*m_c, name);
    if (actual.isEmpty())
        return fail(
            Fault::said(QStringLiteral("Item not found in this collection: table '%1'").arg(name), ErrorKind::Missing));
    return atomically([&](Fault* e) {
        return m_c->exec(QStringLiteral("DROP TABLE %1").arg(quoteIdent(actual)), e)
               && m_c->exec(QStringLiteral("DELETE FROM _jet_tables WHERE name = ?1"), e, {actual})
               && m_c->exec(QStringLiteral("DELETE FROM _jet_fields WHERE tbl = ?1"), e, {actual})
               && m_c->exec(QStringLiteral("DELETE FROM _jet_indexes WHERE tbl = ?1"), e, {actual});
    });
}

bool DatabaseImpl::appendField(const QString& table, const FieldDef& field)
{
    const std::optional<TableDef> def = tableDef(table);
    if (!def)
        return false;
    if (field.name.trimmed().isEmpty())
        return fail(QStringLiteral("Invalid field name"));
    if (def->fieldIndex(field.name) >= 0)
        return fail(QStringLiteral("Field '%1' already exists in table '%2'.").arg(field.name, def->name));
    Fault e;
    const QString c = columnSql(field, false, nullptr, &e);
    if (c.isEmpty())
        return fail(e);
    return atomically([&](Fault* err) {
        return m_c->exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteIdent(def->name), c), err)
               && addFieldMeta(def->name, field, err);
    });
}

bool DatabaseImpl::deleteField(const QString& table, const QString& field)
{
    const std::optional<TableDef> def = tableDef(table);
    if (!def)
        return false;
    const FieldDef* f = def->field(field);
    if (!f)
        return fail(Fault::said(QStringLiteral("Item not found in this collection: field '%1'").arg(field),
                                ErrorKind::Missing));
    const QString fname = f->name;
    for (const IndexDef& ix : def->indexes) {
        if (ix.fields.contains(fname, Qt::CaseInsensitive) && ix.name.compare(fname, Qt::CaseInsensitive) != 0)
            return fail(QStringLiteral("Cannot delete a field that is part of the index '%1'.").arg(ix.name));
    }
    return atomically([&](Fault* e) {
        for (const IndexDef& ix : def->indexes) {
            if (ix.name.compare(fname, Qt::CaseInsensitive) == 0) {
                sqlite3_stmt* st
                    = m_c->prepare(QStringLiteral("SELECT sqlname FROM _jet_indexes WHERE tbl = ?1 AND idx = ?2"), e);
                if (!st)
                    return false;
                QString sqlname = ix.name;
                {
                    StmtGuard g(st);
                    bindValue(st, 1, def->name);
                    bindValue(st, 2, ix.name);
                    const int rc = step(st);
                    if (rc == SQLITE_ROW) {
                        sqlname = readValue(st, 0, dbText).toString();
                    } else if (rc != SQLITE_DONE) {
                        *e = detail::sqliteError(m_c->h);
                        return false;
                    }
                }
                if (!m_c->exec(QStringLiteral("DROP INDEX %1").arg(quoteIdent(sqlname)), e)
                    || !m_c->exec(QStringLiteral("DELETE FROM _jet_indexes WHERE tbl = ?1 AND idx = ?2"), e,
                                  {def->name, ix.name}))
                    return false;
            }
        }
        if (execAll(m_c->h, dropYnTriggers(def->name, fname).toUtf8().constData()) != SQLITE_OK) {
            *e = detail::sqliteError(m_c->h);
            return false;
        }
        return m_c->exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(quoteIdent(def->name), quoteIdent(fname)),
                         e)
               && m_c->exec(QStringLiteral("DELETE FROM _jet_fields WHERE tbl = ?1 AND fld = ?2"), e,
                            {def->name, fname});
    });
}

bool DatabaseImpl::setAllowZeroLength(const QString& table, const QString& field, bool allow)
{
    const std::optional<TableDef> def = tableDef(table);
    if (!def)
        return false;
    const FieldDef* f = def->field(field);
    if (!f)
        return fail(Fault::said(QStringLiteral("Item not found in this collection: field '%1'").arg(field),
                                ErrorKind::Missing));
    if (f->type != dbText && f->type != dbMemo)
        return fail(QStringLiteral("Invalid operation: field '%1' has no allow-zero-length property").arg(f->name));
    FieldDef nf = *f;
    nf.allowZeroLength = allow;
    Fault e;
    if (!m_c->exec(QStringLiteral("INSERT OR REPLACE INTO _jet_fields (tbl, fld, type, size, azl, attrs, required) "
                                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
                   &e, {def->name, nf.name, nf.type, nf.size, allow ? 1 : 0, nf.attributes, nf.required ? 1 : 0}))
        return fail(e);
    return ok();
}

bool DatabaseImpl::createIndex(const QString& table, const IndexDef& index)
{
    const std::optional<TableDef> def = tableDef(table);
    if (!def)
        return false;
    if (index.name.trimmed().isEmpty() || index.fields.isEmpty())
        return fail(QStringLiteral("Invalid index definition"));
    if (def->index(index.name))
        return fail(QStringLiteral("Index '%1' already exists.").arg(index.name));
    if (index.primary) {
        for (const IndexDef& ix : def->indexes)
            if (ix.primary)
                return fail(QStringLiteral("Primary key already exists."));
    }
    QStringList cols;
    for (const QString& f : index.fields) {
        const FieldDef* fd = def->field(f);
        if (!fd)
            return fail(Fault::said(QStringLiteral("Item not found in this collection: field '%1'").arg(f),
                                    ErrorKind::Missing));
        cols << quoteIdent(fd->name);
    }
    const QString sqlname = def->name + u'$' + index.name;
    return atomically([&](Fault* e) {
        return m_c->exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                             .arg(index.unique || index.primary ? QStringLiteral("UNIQUE ") : QString(),
                                  quoteIdent(sqlname), quoteIdent(def->name), cols.join(QStringLiteral(", "))),
                         e)
               && m_c->exec(
                   QStringLiteral(
                       "INSERT OR REPLACE INTO _jet_indexes (tbl, idx, sqlname, isprimary) VALUES (?1, ?2, ?3, ?4)"),
                   e, {def->name, index.name, sqlname, index.primary ? 1 : 0});
    });
}

bool DatabaseImpl::deleteIndex(const QString& table, const QString& indexName)
{
    const std::optional<TableDef> def = tableDef(table);
    if (!def)
        return false;
    const IndexDef* ix = def->index(indexName);
    if (!ix)
        return fail(Fault::said(QStringLiteral("Item not found in this collection: index '%1'").arg(indexName),
                                ErrorKind::Missing));
    QString sqlname = ix->name;
    {
        Fault e;
        sqlite3_stmt* st = m_c->prepare(QStringLiteral("SELECT sqlname FROM _jet_indexes WHERE tbl = ?1 AND idx = ?2"),
                                        &e);
        if (!st)
            return fail(e);
        StmtGuard g(st);
        bindValue(st, 1, def->name);
        bindValue(st, 2, ix->name);
        const int rc = step(st);
        if (rc == SQLITE_ROW)
            sqlname = readValue(st, 0, dbText).toString();
        else if (!readToEnd(rc))
            return false;
    }
    const QString ixName = ix->name;
    return atomically([&](Fault* e) {
        return m_c->exec(QStringLiteral("DROP INDEX %1").arg(quoteIdent(sqlname)), e)
               && m_c->exec(QStringLiteral("DELETE FROM _jet_indexes WHERE tbl = ?1 AND idx = ?2"), e,
                            {def->name, ixName});
    });
}

std::optional<QStringList> DatabaseImpl::queryNames() const
{
    if (!open())
        return std::nullopt;
    sqlite3_stmt* st = m_c->prepare(QStringLiteral("SELECT name FROM _jet_queries ORDER BY seq, rowid"), &m_err);
    if (!st)
        return std::nullopt;
    StmtGuard g(st);
    QStringList out;
    int rc;
    while ((rc = step(st)) == SQLITE_ROW)
        out << readValue(st, 0, dbText).toString();
    if (!readToEnd(rc))
        return std::nullopt;
    ok();
    return out;
}

std::optional<QueryDef> DatabaseImpl::queryDef(const QString& name) const
{
    if (!open())
        return std::nullopt;
    sqlite3_stmt* st = m_c->prepare(QStringLiteral("SELECT name, sql FROM _jet_queries WHERE name = ?1"), &m_err);
    if (!st)
        return std::nullopt;
    StmtGuard g(st);
    bindValue(st, 1, name);
    const int rc = step(st);
    if (rc == SQLITE_ROW) {
        QueryDef q;
        q.name = readValue(st, 0, dbText).toString();
        q.sql = readValue(st, 1, dbMemo).toString();
        ok();
        return q;
    }
    if (!readToEnd(rc))
        return std::nullopt;
    fail(Fault::said(QStringLiteral("Item not found in this collection: query '%1'").arg(name), ErrorKind::Missing));
    return std::nullopt;
}

bool DatabaseImpl::createQueryDef(const QString& name, const QString& sql)
{
    if (!open())
        return false;
    if (!validName(name))
        return fail(QStringLiteral("Invalid query name '%1'").arg(name));
    if (nameTaken(name))
        return fail(QStringLiteral("Object '%1' already exists.").arg(name));
    // Jet checks a query's syntax when it is created, not the names it uses.
    const jetsql::Translation tr = jetsql::translate(sql, {}, false);
    if (!tr.ok)
        return fail(QStringLiteral("Syntax error in query '%1': %2").arg(name, tr.error));
    Fault e;
    if (!m_c->exec(QStringLiteral("INSERT INTO _jet_queries (name, sql, seq) VALUES "
                                  "(?1, ?2, (SELECT coalesce(max(seq), 0) + 1 FROM _jet_queries))"),
                   &e, {name, sql}))
        return fail(e);
    return ok();
}

bool DatabaseImpl::checkIntegrity()
{
    if (!open())
        return false;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_c->h, "PRAGMA quick_check(3)", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return fail(detail::sqliteError(m_c->h));
    }
    QStringList faults;
    int rc;
    while ((rc = step(st)) == SQLITE_ROW) {
        const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (line != QLatin1String("ok"))
            faults << line;
    }
    const Fault stepError = rc == SQLITE_DONE ? Fault() : detail::sqliteError(m_c->h);
    sqlite3_finalize(st);
    if (!stepError.none())
        return fail(stepError);
    if (!faults.isEmpty())
        return fail(
            Fault::said(QStringLiteral("database disk image is malformed (%1)").arg(faults.join(QStringLiteral("; "))),
                        ErrorKind::Damaged));
    return ok();
}

bool DatabaseImpl::deleteQueryDef(const QString& name)
{
    if (!open())
        return false;
    Fault e;
    if (!m_c->exec(QStringLiteral("DELETE FROM _jet_queries WHERE name = ?1"), &e, {name}))
        return fail(e);
    if (sqlite3_changes(m_c->h) == 0)
        return fail(
            Fault::said(QStringLiteral("Item not found in this collection: query '%1'").arg(name), ErrorKind::Missing));
    return ok();
}

// The text indexes follow the text order of the version stamped in the file: a file
// without the stamp, or with an older one, has them rebuilt (REINDEX) before anything
// reads them. A file that cannot be written now is left for its next opening.
void stampCollation(Conn& c, bool created)
{
    int stamped = 0;
    {
        sqlite3_stmt* st = nullptr;
        // No _jet_meta yet reads as no stamp; a stamp that cannot be read (a damaged
        // page) is no reason to rewrite every index of the file: left for later.
        int rc = SQLITE_DONE;
        if (sqlite3_prepare_v2(c.h, "SELECT value FROM _jet_meta WHERE key = 'collation'", -1, &st, nullptr)
            == SQLITE_OK)
            rc = step(st);
        else if (kindOfCode(sqlite3_extended_errcode(c.h)) != ErrorKind::Other)
            rc = sqlite3_extended_errcode(c.h);
        if (rc == SQLITE_ROW)
            stamped = sqlite3_column_int(st, 0);
        const Fault unread = rc == SQLITE_ROW || rc == SQLITE_DONE ? Fault() : detail::sqliteError(c.h);
        sqlite3_finalize(st);
        if (!unread.none()) {
            qCInfo(lcEngine) << "the text indexes of" << c.path << "are left for the next opening:" << unread;
            return;
        }
    }
    if (stamped >= text::kCollationVersion)
        return;
    QByteArray sql = "SAVEPOINT jetcoll; CREATE TABLE IF NOT EXISTS _jet_meta (key TEXT PRIMARY KEY, value); ";
    if (!created)
        sql += "REINDEX JET; ";
    sql += "INSERT OR REPLACE INTO _jet_meta (key, value) VALUES ('collation', "
           + QByteArray::number(text::kCollationVersion) + "); RELEASE jetcoll;";
    if (execAll(c.h, sql.constData()) != SQLITE_OK) {
        qCInfo(lcEngine) << "the text indexes of" << c.path
                         << "are left for the next opening:" << detail::sqliteError(c.h).text;
        execAll(c.h, "ROLLBACK TO jetcoll; RELEASE jetcoll;");
    }
}

// A fault met while opening, said with the file's name; the same fault as `cause`.
Fault openFault(const QString& path, const Fault& cause)
{
    return cause.wrapped(QStringLiteral("Cannot open database '%1': %2").arg(path, cause.text));
}

std::shared_ptr<Conn> connect(const QString& path, bool create, Fault* err)
{
    auto c = std::make_shared<Conn>();
    c->path = path;
    const QByteArray p = QFile::encodeName(path);
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(p.constData(), &c->h, flags, nullptr) != SQLITE_OK) {
        if (err)
            *err = openFault(path, detail::sqliteError(c->h));
        c->close();
        return nullptr;
    }
    if (!configure(c->h, err, c.get())) {
        c->close();
        return nullptr;
    }
    detail::guardBookkeeping(*c);
    // Tell a database from any other file, and add our definition tables when missing.
    int have = 0;
    {
        Fault e;
        sqlite3_stmt* st = c->prepare(QStringLiteral(
                                          "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                          "('_jet_tables', '_jet_fields', '_jet_indexes', '_jet_queries')"),
                                      &e);
        if (!st || step(st) != SQLITE_ROW) {
            if (err)
                *err = openFault(path, st ? detail::sqliteError(c->h) : e);
            c->close();
            return nullptr;
        }
        have = sqlite3_column_int(st, 0);
        sqlite3_reset(st);
    }
    if (have < 4) {
        for (const char* s : kMetaSchema) {
            if (execAll(c->h, s) != SQLITE_OK) {
                if (err)
                    *err = openFault(path, detail::sqliteError(c->h));
                c->close();
                return nullptr;
            }
        }
    }
    stampCollation(*c, create);
    // An earlier version kept change marks in the file; nothing reads them any more.
    // Removed when seen, when the file lets us; left alone (harmless) when not.
    {
        sqlite3_stmt* st = nullptr;
        bool marks = false;
        if (sqlite3_prepare_v2(c->h, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '_jet_marks'", -1,
                               &st, nullptr)
            == SQLITE_OK)
            marks = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        if (marks)
            sqlite3_exec(c->h, "DROP TABLE IF EXISTS _jet_marks", nullptr, nullptr, nullptr);
    }
    return c;
}

} // namespace

// Through a forward-only record set, for implementations that have no better way.
Esito<std::unique_ptr<Database>> Database::open(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return Fault::said(QStringLiteral("Could not find file '%1'.").arg(path), ErrorKind::Io);
    if (const Fault fault = headerFault(path); !fault.none())
        return openFault(path, fault);
    Fault err;
    auto c = connect(path, false, &err);
    if (!c)
        return err;
    return std::unique_ptr<Database>(std::make_unique<DatabaseImpl>(std::move(c)));
}

ErrorKind kindOfCode(int extendedCode)
{
    switch (extendedCode & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return ErrorKind::None;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ErrorKind::Busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return ErrorKind::Damaged;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return ErrorKind::ReadOnly;
    case SQLITE_FULL:
        return ErrorKind::DiskFull;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return ErrorKind::Io;
    case SQLITE_CONSTRAINT:
        return ErrorKind::Constraint;
    default:
        return ErrorKind::Other;
    }
}

Esito<std::unique_ptr<Database>> Database::create(const QString& path)
{
    if (QFileInfo::exists(path))
        return Fault::said(QStringLiteral("Database '%1' already exists.").arg(path));
    Fault err;
    auto c = connect(path, true, &err);
    if (!c)
        return err;
    return std::unique_ptr<Database>(std::make_unique<DatabaseImpl>(std::move(c)));
}

Esito<void> Database::compact(const QString& src, const QString& dst)
{
    if (!QFileInfo(src).isFile())
        return Fault::said(QStringLiteral("Could not find file '%1'.").arg(src), ErrorKind::Io);
    if (QFileInfo::exists(dst))
        return Fault::said(QStringLiteral("Database '%1' already exists.").arg(dst));
    sqlite3* h = nullptr;
    const QByteArray p = QFile::encodeName(src);
    if (sqlite3_open_v2(p.constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const Fault e = detail::sqliteError(h);
        sqlite3_close_v2(h);
        return e;
    }
    Fault e;
    bool ok = configure(h, &e);
    if (ok) {
        sqlite3_stmt* st = nullptr;
        ok = sqlite3_prepare_v2(h, "VACUUM INTO ?1", -1, &st, nullptr) == SQLITE_OK;
        if (ok) {
            const QByteArray d = QFile::encodeName(dst);
            sqlite3_bind_text(st, 1, d.constData(), int(d.size()), SQLITE_TRANSIENT);
            ok = step(st) == SQLITE_DONE;
        }
        if (!ok)
            e = detail::sqliteError(h);
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(h);
    if (!ok)
        return e.wrapped(QStringLiteral("Cannot compact '%1' into '%2': %3").arg(src, dst, e.text));
    return {};
}

void Database::setLogHook(LogHook hook) { detail::setHook(std::move(hook)); }
void Database::setRuleHook(RuleHook hook) { detail::setRuleHook(std::move(hook)); }

void setOtherProgramLockWait(int milliseconds)
{
    otherProgramWaitMs.store(std::max(0, milliseconds), std::memory_order_relaxed);
}

int otherProgramLockWait() { return otherProgramWaitMs.load(std::memory_order_relaxed); }

int otherProgramLockWaitsRunOut() { return otherProgramWaitsRunOut.load(std::memory_order_relaxed); }

} // namespace db
