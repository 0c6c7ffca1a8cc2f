// The engine's database object: running statements, opening record sets and reading
// rows, transactions; and the small helpers of the engine's interface.

#include "platform/engine.h"

#include "platform/engine_conn.h"
#include "platform/engine_impl.h"
#include "platform/engine_piano.h"
#include "platform/engine_traccia.h"
#include "platform/jetsql.h"

#include <QDate>
#include <QStringList>
#include <QVector>

namespace db {

// Warnings and above are logged by default; debug and info messages need a logging rule that
// enables them.
Q_LOGGING_CATEGORY(lcEngine, "vo.engine", QtWarningMsg)

int TableDef::fieldIndex(const QString& fieldName) const
{
    // Names match without regard to case, and the first match wins.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const FieldDef* TableDef::field(const QString& fieldName) const
{
    const int i = fieldIndex(fieldName);
    // The pointer reaches into the fields list, so it holds only while that list is neither
    // changed nor destroyed.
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
    // Day 0 is 30 December 1899 and the time is the fraction of a day: 1 January 1900 at 12:00
    // gives 2 + 43200 / 86400 = 2.5. For an invalid date daysTo returns 0, which leaves the time
    // part alone.
    const double days = double(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
    return days + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

// Fifteen significant digits leave ten decimals after a five-digit day number, far finer than one
// second (about 0.0000116 of a day).
QString daySerialLiteral(double serial)
{
    // QString::number never uses the locale: the decimal sign is always a point.
    return QString::number(serial, 'g', 15);
}

// Returns the value with its enclosing quotes, and doubles those inside so they do not end the
// literal: O'Neil becomes 'O''Neil'.
QString sqlText(const QString& value)
{
    QString q = value;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

namespace detail {

// Runs one action statement, given as SQL or as the name of a saved query. A row-returning read is
// refused, a table definition goes to runDefinition, and anything else is stepped to its end.
bool DatabaseImpl::execute(const QString& sqlOrQueryName, int* rowsAffected)
{
    if (!open())
        return false;
    QString jet = sqlOrQueryName;
    const QString trimmed = sqlOrQueryName.trimmed();
    // Text without a space may be a saved query's name. If no such query is found, the text itself
    // goes on to be translated as SQL.
    if (!trimmed.contains(u' ')) {
        const Esito<std::optional<QString>> q = detail::savedQuerySql(*m_c, trimmed);
        if (!q.ok())
            return fail(q.fault());
        if (q.value())
            jet = *q.value();
    }
    sqlite3_stmt* st = prepareCallers(jet, detail::translateOnce(*m_c, jet, false));
    if (!st)
        return false;
    StmtGuard g(st);
    // Both tests are needed: a statement that writes can also return columns, and it is let
    // through. The loop below then discards its rows.
    if (sqlite3_column_count(st) > 0 && sqlite3_stmt_readonly(st))
        return fail(QStringLiteral("Cannot execute a select query."));
    if (const Conn::Definizione definition = m_c->definizione(st); !definition.tabella.isEmpty()) {
        g.st = nullptr; // reset by runDefinition, before the cache may finalise it
        if (!runDefinition(st, definition))
            return false;
        if (rowsAffected)
            *rowsAffected = m_affected;
        return true;
    }
    int rc;
    while ((rc = step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        return fail(detail::sqliteError(m_c->h));
    // Read straight after the last step, since another writing statement on this connection would
    // replace the count.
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

// The result has three cases: nullopt for a failure, a null QVariant when the statement gives no
// row, and otherwise the first column of the first row. Further rows are not read.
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
    // SQLite numbers its parameters from 1, the list from 0.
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

sqlite3_stmt* DatabaseImpl::prepareForStructure(const QString& prefix, const QString& sqliteSql)
{
    if (!open())
        return nullptr;
    const std::optional<QVariant> versione = nativeValue(QStringLiteral("PRAGMA schema_version"), {});
    if (!versione)
        return nullptr;
    const QString sql = prefix + QStringLiteral("/* schema %1 */ ").arg(versione->toLongLong()) + sqliteSql;
    detail::logStatement(sql, sql);
    Fault e;
    sqlite3_stmt* st = m_c->prepare(sql, &e);
    if (!st)
        fail(e);
    return st;
}

std::optional<QStringList> DatabaseImpl::queryPlan(const QString& sqliteSql)
{
    sqlite3_stmt* st = prepareForStructure(QStringLiteral("EXPLAIN QUERY PLAN "), sqliteSql);
    if (!st)
        return std::nullopt;
    StmtGuard g(st);
    QStringList passi;
    int rc = SQLITE_ROW;
    // Column 3 of EXPLAIN QUERY PLAN is the readable description of the step; the ids before it
    // are dropped, so the plan's nesting is lost.
    while ((rc = step(st)) == SQLITE_ROW)
        passi << detail::readValue(st, 3, 0).toString();
    if (rc != SQLITE_DONE)
        return fail(detail::sqliteError(m_c->h)), std::nullopt;
    ok();
    return passi;
}

std::optional<QVector<ColumnOrigin>> DatabaseImpl::columnOrigins(const QString& sqliteSql)
{
    sqlite3_stmt* st = prepareForStructure(QString(), sqliteSql);
    if (!st)
        return std::nullopt;
    StmtGuard g(st);
    const auto testo = [](const char* s) { return s ? QString::fromUtf8(s) : QString(); };
    QVector<ColumnOrigin> colonne;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
        ColumnOrigin o;
        const char* base = sqlite3_column_database_name(st, i);
        const char* tabella = sqlite3_column_table_name(st, i);
        const char* colonna = sqlite3_column_origin_name(st, i);
        const char* tipo = nullptr;
        const char* ordine = nullptr;
        // A computed column has no origin and these names are null. Its empty entry is still
        // added, so that entry i keeps describing result column i.
        if (base && tabella && colonna) {
            if (sqlite3_table_column_metadata(m_c->h, base, tabella, colonna, &tipo, &ordine, nullptr, nullptr, nullptr)
                != SQLITE_OK)
                return fail(detail::sqliteError(m_c->h)), std::nullopt;
            o.table = testo(tabella);
            o.column = testo(colonna);
            o.declaredType = testo(tipo);
            o.collation = testo(ordine);
        }
        colonne << o;
    }
    ok();
    return colonne;
}

std::optional<QString> DatabaseImpl::translate(const QString& jetSql)
{
    if (!open())
        return std::nullopt;
    // Failure comes at two levels: the Esito carries a fault met while getting the translation,
    // and the Translation's own ok flag tells whether the statement could be translated.
    const Esito<jetsql::Translation> tr = detail::translateCached(*m_c, jetSql, false);
    if (!tr.ok())
        return fail(tr.fault()), std::nullopt;
    if (!tr.value().ok)
        return fail(tr.value().error), std::nullopt;
    ok();
    return tr.value().sql;
}

std::unique_ptr<Recordset> DatabaseImpl::openRecordset(const QString& source, int type, int options)
{
    (void)options; // inconsistent updates and locking make no difference here
    if (!open())
        return nullptr;
    Fault e;
    // The record set is opened on this object's connection. A fault comes back through e and is
    // recorded here, so the caller finds it on the database although it only receives a null
    // pointer.
    auto rs = detail::openRecordsetOn(m_c, source, type, &e);
    if (!rs)
        fail(e);
    else
        ok();
    return rs;
}

// Reads a table, a saved query or a SELECT text row by row without building a record set. The
// columns callback runs once before the rows, and also when there are none or the first step
// fails. Returning false from the row callback stops the reading early and still counts as
// success.
bool DatabaseImpl::forEachRow(const QString& source, const ColumnsFn& columns, const RowFn& row)
{
    if (!open())
        return false;
    const Esito<detail::NamedSource> named = detail::sourceByName(*m_c, source);
    if (!named.ok())
        return fail(named.fault());
    // A table name becomes a SELECT of all its columns and a saved query's name becomes its SQL;
    // when neither is found, the source is taken as SQL.
    QString jet = source;
    if (!named.value().table.isEmpty())
        jet = QStringLiteral("SELECT * FROM [%1]").arg(named.value().table);
    else if (named.value().query)
        jet = *named.value().query;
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
    // The first step comes before the caller's code runs: a statement being stepped
    // stays in the connection's cache whatever the callbacks prepare. One that ended
    // at once is reset first, so the callbacks cannot touch it.
    int rc = step(st);
    if (rc != SQLITE_ROW) {
        // The fault is taken before the reset and the callback, either of which could replace the
        // connection's last error.
        const Fault fault = rc == SQLITE_DONE ? Fault() : detail::sqliteError(m_c->h);
        sqlite3_reset(st);
        g.st = nullptr;
        if (columns)
            columns(names, types);
        return fault.none() ? ok() : fail(fault);
    }
    if (columns)
        columns(names, types);
    QVariantList values;
    values.reserve(n);
    do {
        values.clear();
        for (int i = 0; i < n; ++i)
            values.push_back(detail::readValue(st, i, types[i]));
        // With no row callback the rows are still read to the end, so a fault in a later row is
        // reported.
        if (row && !row(values))
            return ok();
    } while ((rc = step(st)) == SQLITE_ROW);
    if (rc != SQLITE_DONE)
        return fail(detail::sqliteError(m_c->h));
    return ok();
}

bool DatabaseImpl::checkIntegrity()
{
    if (!open())
        return false;
    sqlite3_stmt* st = nullptr;
    // Prepared directly on the connection handle instead of through m_c->prepare, so this function
    // must finalize the statement itself on every path. The argument 3 stops the check after three
    // problems.
    if (sqlite3_prepare_v2(m_c->h, "PRAGMA quick_check(3)", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return fail(detail::sqliteError(m_c->h));
    }
    QStringList faults;
    int rc;
    const EngineUpkeep upkeep; // its work follows the size of the file
    while ((rc = step(st)) == SQLITE_ROW) {
        const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        // A sound file gives the single row "ok"; any other line describes a problem.
        if (line != QLatin1String("ok"))
            faults << line;
    }
    // Taken before the statement is finalized, while the connection still holds the error of the
    // step. It takes precedence over problem lines already collected, because the check did not
    // finish.
    const Fault stepError = rc == SQLITE_DONE ? Fault() : detail::sqliteError(m_c->h);
    statementFinalized(st);
    sqlite3_finalize(st);
    if (!stepError.none())
        return fail(stepError);
    if (!faults.isEmpty())
        return fail(
            Fault::said(QStringLiteral("database disk image is malformed (%1)").arg(faults.join(QStringLiteral("; "))),
                        ErrorKind::Damaged));
    return ok();
}

} // namespace detail

std::optional<QStringList> queryPlan(Database& db, const QString& sqliteSql)
{
    // A Database of another class gives nullopt, the same result as a failed request.
    auto* impl = dynamic_cast<detail::DatabaseImpl*>(&db);
    return impl ? impl->queryPlan(sqliteSql) : std::nullopt;
}

std::optional<QVector<ColumnOrigin>> columnOrigins(Database& db, const QString& sqliteSql)
{
    auto* impl = dynamic_cast<detail::DatabaseImpl*>(&db);
    return impl ? impl->columnOrigins(sqliteSql) : std::nullopt;
}

// Both hooks are handed to free functions of detail, not kept in a Database object.
void Database::setLogHook(LogHook hook) { detail::setHook(std::move(hook)); }
void Database::setRuleHook(RuleHook hook) { detail::setRuleHook(std::move(hook)); }

} // namespace db
