#pragma once
// The engine's database object, shared by the files that hold its parts: statements
// (engine.cpp), definitions and DDL (engine_definizioni.cpp), opening
// (engine_apertura.cpp); and the lock bookkeeping its transactions report to
// (engine_attesa.cpp).

#include "platform/engine.h"
#include "platform/engine_conn.h"
#include "platform/engine_piano.h"
#include "platform/jetsql.h"

#include <sqlite3.h>

#include <functional>
#include <memory>

namespace db::detail {

// Notes a transaction begun (+1) or ended (-1) on a connection, so that a write from
// another connection of the program waits for it (see busyWait).
void noteTransaction(const Conn* c, int delta);
// The busy handler of a connection of the program; `context` is its Conn.
int busyWait(void* context, int attempt);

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
        setDepth(0);
        m_c->close();
    }
    Fault lastFault() const override { return m_err; }

    bool execute(const QString& sqlOrQueryName, int* rowsAffected) override;
    bool executeNative(const QString& sqliteSql, const QVariantList& args) override;
    std::optional<QVariant> nativeValue(const QString& sqliteSql, const QVariantList& args) override;
    std::optional<QString> translate(const QString& jetSql) override;
    // db::queryPlan (engine_piano.h).
    std::optional<QStringList> queryPlan(const QString& sqliteSql);
    // db::columnOrigins (engine_piano.h).
    std::optional<QVector<ColumnOrigin>> columnOrigins(const QString& sqliteSql);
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
    bool setChecksEnabled(bool on) override
    {
        if (!open())
            return false;
        Fault e;
        if (!m_c->exec(on ? QStringLiteral("PRAGMA ignore_check_constraints = 0")
                          : QStringLiteral("PRAGMA ignore_check_constraints = 1"),
                       &e))
            return fail(e);
        return ok();
    }
    std::optional<bool> checksHold(const QString& table, const QStringList& fields) override;
    bool compactInPlace() override
    {
        if (!open())
            return false;
        if (m_depth > 0 || !sqlite3_get_autocommit(m_c->h))
            return fail(QStringLiteral("Cannot compact a database inside a transaction."));
        const EngineUpkeep upkeep; // its work follows the size of the file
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
        if (m_c->transactionLost())
            return fail(lostTransaction());
        if (!simple(m_depth == 0 ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT jettrans%1").arg(m_depth)))
            return false;
        if (m_depth == 0)
            noteTransaction(m_c.get(), +1);
        setDepth(m_depth + 1);
        return true;
    }
    bool commitTrans() override
    {
        if (m_depth == 0)
            return fail(QStringLiteral("Commit or Rollback without BeginTrans."));
        const int level = m_depth - 1;
        // Nothing is left to commit of a transaction SQLite ended: the caller learns at
        // each level that its work was not kept.
        if (m_c->transactionLost()) {
            leaveLost(level);
            return fail(lostTransaction());
        }
        if (!simple(level == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE jettrans%1").arg(level)))
            return false;
        setDepth(level);
        if (level == 0)
            noteTransaction(m_c.get(), -1);
        return true;
    }
    bool rollback() override
    {
        if (m_depth == 0)
            return fail(QStringLiteral("Commit or Rollback without BeginTrans."));
        const int level = m_depth - 1;
        // SQLite already rolled back the whole transaction: what was asked is done.
        if (m_c->transactionLost()) {
            leaveLost(level);
            return ok();
        }
        const bool done = level == 0 ? simple(QStringLiteral("ROLLBACK"))
                                     : simple(QStringLiteral("ROLLBACK TO jettrans%1").arg(level))
                                           && simple(QStringLiteral("RELEASE jettrans%1").arg(level));
        if (done || sqlite3_get_autocommit(m_c->h)) {
            if (sqlite3_get_autocommit(m_c->h) && m_depth > 0) {
                noteTransaction(m_c.get(), -1);
                setDepth(0);
            } else {
                setDepth(level);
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
    // The first column of every row of one of the engine's own statements, read to its end:
    // a step that fails is a fault, never a shorter list.
    std::optional<QStringList> nameList(const QString& sql) const;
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
        // Its savepoint would begin a transaction of its own, committed on release.
        if (m_c->transactionLost())
            return fail(lostTransaction());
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
    // after fail() when the translation (a saved query's look-up included) or the
    // preparation failed.
    sqlite3_stmt* prepareCallers(const QString& jet, const Esito<jetsql::Translation>& tr)
    {
        if (!tr.ok()) {
            detail::logStatement(jet, QString());
            fail(tr.fault());
            return nullptr;
        }
        detail::logStatement(jet, tr.value().sql);
        Fault e;
        if (!tr.value().ok)
            e = Fault::said(tr.value().error);
        else if (sqlite3_stmt* st = m_c->prepare(tr.value().sql, &e, true))
            return st;
        fail(e);
        return nullptr;
    }
    // Whether a table or a saved query has the name; the fault when a look-up could not
    // be made.
    Esito<bool> nameTaken(const QString& name) const
    {
        const Esito<QString> table = detail::tableName(*m_c, name);
        if (!table.ok())
            return table.fault();
        if (!table.value().isEmpty())
            return true;
        const Esito<std::optional<QString>> query = detail::savedQuerySql(*m_c, name);
        if (!query.ok())
            return query.fault();
        return query.value().has_value();
    }
    bool validName(const QString& name) const
    {
        return !name.trimmed().isEmpty() && !name.startsWith(QLatin1String("_jet_"), Qt::CaseInsensitive)
               && !name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) && !name.contains(u'\0');
    }
    QString columnSql(const FieldDef& f, bool inCreate, bool* counter, Fault* err) const;
    // `prefix` + `sqliteSql`, prepared (and logged) under a text that names the file's
    // structure version: a kept statement answers for the structure it was prepared on
    // (an EXPLAIN is never checked against it again), so a structure changed since, by
    // any program, is prepared anew. Null, the fault noted, when it cannot be.
    sqlite3_stmt* prepareForStructure(const QString& prefix, const QString& sqliteSql);
    // The field's record and, for a yes/no field when `triggers`, its triggers.
    bool addFieldMeta(const QString& table, const FieldDef& f, Fault* err, bool triggers = true);
    // Runs a caller's statement that makes or changes a table of the file (`st`, from
    // the cache, not yet stepped) with the field records of what it made, as one.
    bool runDefinition(sqlite3_stmt* st, const Conn::Definizione& definition);

    void setDepth(int depth)
    {
        m_depth = depth;
        m_c->transactions = depth;
    }
    // One level of a transaction SQLite ended is left (see Conn::transactionLost).
    void leaveLost(int level)
    {
        setDepth(level);
        if (level == 0)
            noteTransaction(m_c.get(), -1);
    }
    static Fault lostTransaction()
    {
        return Fault::said(QStringLiteral("The transaction was ended by the failure of an earlier statement: its "
                                          "work is not kept."));
    }

    std::shared_ptr<Conn> m_c;
    mutable Fault m_err;
    int m_affected = 0;
    int m_depth = 0; // open transactions
};

} // namespace db::detail
