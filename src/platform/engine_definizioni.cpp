// Definitions and DDL: the tables, fields, indexes and saved queries of a database as
// Jet describes them, kept in the engine's _jet_ tables beside SQLite's own schema, and
// the triggers that keep a yes/no field at 0 or 1.

#include "platform/engine_conn.h"
#include "platform/engine_impl.h"
#include "platform/jetsql.h"

#include <QSet>

namespace db::detail {

namespace {

// Builds the trigger that settles a yes/no field once a row is written. Null becomes 0 and a value
// other than 0 and 1 becomes 1, so the -1 many programs write for True is stored as 1. The
// trigger's own UPDATE writes 0 or 1, which fails the WHEN test, so it can't set itself off again
// even where recursive triggers are on.
QString ynTrigger(const QString& table, const QString& field, bool insert)
{
    const QString t = quoteIdent(table);
    const QString f = quoteIdent(field);
    // The name is joined first and quoted whole, so a quote or a space in a table's name stays
    // inside one identifier: field Paid of table Orders gives _jet_yn_Orders_Paid_i and
    // _jet_yn_Orders_Paid_u. dropYnTriggers builds the same names, so the two must change
    // together.
    const QString name = quoteIdent(
        QStringLiteral("_jet_yn_%1_%2_%3").arg(table, field, QLatin1String(insert ? "i" : "u")));
    // The four values go in through one arg() call, which fills all the places in a single pass.
    // With chained calls, a table name that itself holds %4 would be filled in again. Inside a
    // trigger's body SQLite takes no schema name before the table, so only the trigger's name
    // carries main.
    return QStringLiteral("CREATE TRIGGER main.%1 AFTER %2 ON %3 WHEN NEW.%4 IS NULL OR NEW.%4 NOT IN (0, 1) "
                          "BEGIN UPDATE %3 SET %4 = CASE WHEN NEW.%4 IS NULL OR NEW.%4 = 0 THEN 0 ELSE 1 END "
                          "WHERE rowid = NEW.rowid; END")
        .arg(name, insert ? QStringLiteral("INSERT") : QStringLiteral("UPDATE OF ") + f, t, f);
}

// Gives two statements in one text, so it has to run through something that steps each of them, as
// execAll does. IF EXISTS lets callers use it for any field: one that is not yes/no has no such
// triggers, nor has a field recorded by runDefinition.
QString dropYnTriggers(const QString& table, const QString& field)
{
    return QStringLiteral("DROP TRIGGER IF EXISTS main.%1; DROP TRIGGER IF EXISTS main.%2")
        .arg(quoteIdent(QStringLiteral("_jet_yn_%1_%2_i").arg(table, field)),
             quoteIdent(QStringLiteral("_jet_yn_%1_%2_u").arg(table, field)));
}

// A field of which the engine keeps no record, as its declared type says it: a table
// made by an earlier version, or by another program.
FieldDef fieldFromDecl(const QString& name, const QByteArray& decl, bool pk, bool notNull)
{
    FieldDef f;
    f.name = name;
    f.type = typeFromDecl(decl.constData());
    // A declared type that says nothing to Jet is treated as text, so each field of the result has
    // a type.
    if (f.type == 0)
        f.type = dbText;
    f.required = notNull;
    // SQLite makes a key column an alias of the rowid, and numbers it by itself, only when its
    // declared type is exactly INTEGER. A key declared INT or LONG is an ordinary column and is
    // not marked as a counter.
    if (pk && decl.toUpper() == "INTEGER")
        f.attributes = dbAutoIncrField;
    if (f.type == dbText || f.type == dbBinary)
        f.size = sizeFromDecl(decl.constData());
    return f;
}

} // namespace

// Reads the first column of every row of a query. An empty list means that the query gave no rows;
// nullopt means that it could not be prepared or read to its end, so a list cut short by an error
// is never returned.
std::optional<QStringList> DatabaseImpl::nameList(const QString& sql) const
{
    if (!open())
        return std::nullopt;
    sqlite3_stmt* st = m_c->prepare(sql, &m_err);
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

std::optional<QStringList> DatabaseImpl::tableNames() const
{
    // The LEFT JOIN keeps tables that have no row in _jet_tables; they get 1e18 as their place and
    // so come after the recorded ones, in the order of the schema. The prefixes are compared with
    // substr because an underscore in a LIKE pattern would match any character.
    return nameList(QStringLiteral(
        "SELECT m.name FROM main.sqlite_master m LEFT JOIN main._jet_tables t ON t.name = m.name "
        "WHERE m.type = 'table' AND substr(m.name, 1, 5) <> '_jet_' AND substr(m.name, 1, 7) <> 'sqlite_' "
        "ORDER BY coalesce(t.seq, 1e18), m.rowid"));
}

// False answers both a missing table and a look-up that failed. A missing table goes through ok()
// and a failure through fail(), so a caller that must tell them apart has to look at the fault.
bool DatabaseImpl::tableExists(const QString& name) const
{
    if (!open())
        return false;
    const Esito<QString> actual = detail::tableName(*m_c, name);
    if (!actual.ok())
        return fail(actual.fault());
    ok();
    return !actual.value().isEmpty();
}

// Puts a table's definition together from SQLite's own schema and the engine's records: first the
// name as stored, then the attributes, the fields and the indexes. SQLite decides which fields and
// indexes exist; the records only refine them. The methods that change a table start from this
// result and use its def.name, so their writes carry the stored spelling whatever the caller
// typed.
std::optional<TableDef> DatabaseImpl::tableDef(const QString& name) const
{
    if (!open())
        return std::nullopt;
    const Esito<QString> found = detail::tableName(*m_c, name);
    if (!found.ok()) {
        fail(found.fault());
        return std::nullopt;
    }
    const QString& actual = found.value();
    if (actual.isEmpty()) {
        fail(
            Fault::said(QStringLiteral("Item not found in this collection: table '%1'").arg(name), ErrorKind::Missing));
        return std::nullopt;
    }
    TableDef def;
    def.name = actual;
    {
        sqlite3_stmt* st = m_c->prepare(QStringLiteral("SELECT attributes FROM main._jet_tables WHERE name = ?1"),
                                        &m_err);
        if (!st)
            return std::nullopt;
        StmtGuard g(st);
        bindValue(st, 1, actual);
        // No row here is not an error: a table the engine has no record of keeps the default
        // attributes.
        const int rc = step(st);
        if (rc == SQLITE_ROW)
            def.attributes = sqlite3_column_int(st, 0);
        else if (!readToEnd(rc))
            return std::nullopt;
    }
    {
        sqlite3_stmt* st = m_c->prepare(
            QStringLiteral(
                "SELECT p.name, p.type, p.pk, p.\"notnull\", f.type, f.size, f.azl, f.attrs, f.required "
                "FROM pragma_table_info(?1, 'main') p LEFT JOIN main._jet_fields f ON f.tbl = ?1 AND f.fld = p.name "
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
            // A Null type means the LEFT JOIN found no record of this field. The record wins when
            // there is one, since a declaration can't carry everything Jet knows, such as whether
            // a text may be empty.
            if (sqlite3_column_type(st, 4) != SQLITE_NULL) {
                f.type = sqlite3_column_int(st, 4);
                f.size = sqlite3_column_int(st, 5);
                f.allowZeroLength = sqlite3_column_int(st, 6) != 0;
                f.attributes = sqlite3_column_int(st, 7);
                f.required = sqlite3_column_int(st, 8) != 0;
            } else {
                f = fieldFromDecl(f.name, decl, pk, sqlite3_column_int(st, 3) != 0);
            }
            // A size of 0 stands for "not recorded" and becomes the one Jet reports for the type:
            // 4 for a Long, 8 for a date, 255 for a text. Types outside the list, a memo among
            // them, keep 0.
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
        // An index made by other means than createIndex has no row in _jet_indexes and goes by its
        // SQLite name. A counter's INTEGER PRIMARY KEY has no index of its own in an ordinary
        // SQLite table, so it does not appear in this list at all.
        sqlite3_stmt* st = m_c->prepare(
            QStringLiteral(
                "SELECT l.name, l.\"unique\", l.origin, x.idx, x.isprimary FROM pragma_index_list(?1, 'main') l "
                "LEFT JOIN main._jet_indexes x ON x.tbl = ?1 AND x.sqlname = l.name ORDER BY l.seq DESC"),
            &m_err);
        if (!st)
            return std::nullopt;
        // The indexes are gathered first and their fields read afterwards, so that the list's
        // statement is finished and reset before the one that reads the columns is prepared.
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
            // The text is the same for each index, so the cache hands back the same statement each
            // time round. The guard resets it at the end of each pass, ready for the next name.
            sqlite3_stmt* ci
                = m_c->prepare(QStringLiteral("SELECT name FROM pragma_index_info(?1, 'main') ORDER BY seqno"), &m_err);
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

namespace {
// A field of a number or a date: its column refuses a text that is no number.
bool holdsNumber(int type)
{
    // Shared by columnSql, which writes the constraint, and checksHold, which tests rows against
    // it. A type added here changes both, and the text of tables already created then no longer
    // matches what columnSql writes. Yes/no is left out because its triggers take care of it.
    return type == dbByte || type == dbInteger || type == dbLong || type == dbCurrency || type == dbSingle
           || type == dbDouble || type == dbDate;
}
} // namespace

// Writes one column of a CREATE TABLE or, with inCreate false, of an ALTER TABLE ADD COLUMN. An
// empty result means refusal, with err set. The caller passes the same counter flag for all the
// fields of a table, so that a second counter is noticed. checksHold compares this text with the
// stored one, so a change of even a space makes existing tables differ.
QString DatabaseImpl::columnSql(const FieldDef& f, bool inCreate, bool* counter, Fault* err) const
{
    const QString name = quoteIdent(f.name);
    if (f.attributes & dbAutoIncrField) {
        // SQLite can't add a primary key column to an existing table and allows one primary key
        // for each table, hence the first two conditions. Type 0, a type not set, is accepted for
        // a counter.
        if (!inCreate || (counter && *counter) || (f.type != dbLong && f.type != 0)) {
            *err = Fault::said(
                QStringLiteral("A counter field can only be created with its table, once, as a long integer"));
            return QString();
        }
        if (counter)
            *counter = true;
        // The type must be spelled INTEGER for SQLite to make the column its rowid and number new
        // rows. This returns before the other constraints, which a rowid does not need.
        return name + QStringLiteral(" INTEGER PRIMARY KEY");
    }
    const QString decl = detail::declForField(f);
    if (decl.isEmpty()) {
        *err = Fault::said(QStringLiteral("Invalid field data type %1").arg(f.type));
        return QString();
    }
    QString sql = name + u' ' + decl;
    if (f.type == dbText) {
        // A size of 0 or less counts as 255, the same default addFieldMeta records and checksHold
        // tests with. Null passes the check below, because length(NULL) is Null and a CHECK
        // refuses only a false result.
        const int size = f.size > 0 ? f.size : 255;
        // Jet refuses a text longer than the field's size.
        sql += QStringLiteral(" COLLATE JET CHECK (length(%1) <= %2)").arg(name, QString::number(size));
    } else if (f.type == dbMemo) {
        sql += QStringLiteral(" COLLATE JET");
    } else if (f.type == dbBoolean) {
        // A row inserted without this field reads as No. When the column is added to a table that
        // already has rows, they read as 0 too, with no need for the triggers to run.
        sql += QStringLiteral(" DEFAULT 0");
    } else if (holdsNumber(f.type)) {
        // Jet refuses a text in a number or date field. The column's numeric affinity has
        // already turned a number written as text ('12') into that number, so only a
        // text that is no number is left to refuse.
        sql += QStringLiteral(" CHECK (typeof(%1) <> 'text')").arg(name);
    }
    // SQLite refuses to add a NOT NULL column without a default to a table that has rows. For a
    // field added later, the requirement is therefore kept in the field's record and not in the
    // column.
    if (f.required && inCreate)
        sql += QStringLiteral(" NOT NULL");
    return sql;
}

// Records a field in _jet_fields, replacing any record of the same field, and gives a yes/no field
// its two triggers unless `triggers` is false. The column must exist already, so callers run this
// after their CREATE or ALTER, inside the same atomically() call.
bool DatabaseImpl::addFieldMeta(const QString& table, const FieldDef& f, Fault* err, bool triggers)
{
    int size = f.size;
    if (f.type == dbText && size <= 0)
        size = 255;
    if (!m_c->exec(QStringLiteral(
                       "INSERT OR REPLACE INTO main._jet_fields (tbl, fld, type, size, azl, attrs, required) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
                   err, {table, f.name, f.type, size, f.allowZeroLength ? 1 : 0, f.attributes, f.required ? 1 : 0}))
        return false;
    if (f.type == dbBoolean && triggers) {
        if (!m_c->exec(ynTrigger(table, f.name, true), err) || !m_c->exec(ynTrigger(table, f.name, false), err))
            return false;
    }
    return true;
}

// Runs a caller's CREATE TABLE or ALTER TABLE and then writes the field records it calls for, all
// within one atomically() call. `st` belongs to the statement cache, so nothing may be prepared
// through the cache until it has been stepped and reset.
bool DatabaseImpl::runDefinition(sqlite3_stmt* st, const Conn::Definizione& definition)
{
    return atomically([&](Fault* e) {
        // CREATE TABLE IF NOT EXISTS of a table that is there changes nothing, its
        // records included. Asked outside the statement cache, which could finalise `st`.
        bool existed = false;
        if (definition.crea) {
            sqlite3_stmt* q = nullptr;
            if (sqlite3_prepare_v2(m_c->h,
                                   "SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                                   -1, &q, nullptr)
                != SQLITE_OK) {
                *e = sqliteError(m_c->h);
                sqlite3_finalize(q);
                return false;
            }
            // The name is compared without regard to case because SQLite treats Orders and ORDERS
            // as the same table, so IF NOT EXISTS would find either.
            bindValue(q, 1, definition.tabella);
            const int rc = step(q);
            existed = rc == SQLITE_ROW;
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                *e = sqliteError(m_c->h);
            // This statement is outside the cache, so what step() keeps of its run has to be
            // dropped here, before finalising frees a pointer that another statement may get. The
            // fault is taken earlier because sqliteError tells of the connection's last failed
            // call.
            statementFinalized(q);
            sqlite3_finalize(q);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                return false;
        }
        int rc;
        while ((rc = step(st)) == SQLITE_ROW) {
        }
        // Read before the reset and before any other call on the connection, which could replace
        // the error.
        if (rc != SQLITE_DONE)
            *e = sqliteError(m_c->h);
        // Reset before anything else is prepared: the cache may finalise it from then on.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc != SQLITE_DONE)
            return false;
        m_affected = 0;
        if (existed)
            return true;
        // Without this, a stale record would pass for the new field's own. If a dropped table had
        // a Long field Code and the new one declares Code as TEXT(50), the query below would find
        // the old record, skip the field and leave it a Long. An ALTER keeps its records, since
        // the other fields are still the same.
        if (definition.crea
            && !m_c->exec(QStringLiteral("DELETE FROM main._jet_fields WHERE tbl = ?1"), e, {definition.tabella}))
            return false;
        // The fields of which the engine keeps no record: every one of a new table (an
        // earlier table of the name, dropped by a statement, may have left records), the
        // one a statement added or renamed, every one of a table renamed.
        std::vector<FieldDef> fields;
        {
            sqlite3_stmt* p = m_c->prepare(
                QStringLiteral("SELECT p.name, p.type, p.pk, p.\"notnull\" FROM pragma_table_info(?1, 'main') p "
                               "WHERE NOT EXISTS (SELECT 1 FROM main._jet_fields f WHERE f.tbl = ?1 AND "
                               "f.fld = p.name) ORDER BY p.cid"),
                e);
            if (!p)
                return false;
            StmtGuard g(p);
            bindValue(p, 1, definition.tabella);
            // Collected before any record is written: the query tests _jet_fields, the very table
            // addFieldMeta writes to.
            while ((rc = step(p)) == SQLITE_ROW)
                fields.push_back(fieldFromDecl(readValue(p, 0, dbText).toString(),
                                               readValue(p, 1, dbText).toString().toUtf8(),
                                               sqlite3_column_int(p, 2) != 0, sqlite3_column_int(p, 3) != 0));
            if (rc != SQLITE_DONE) {
                *e = sqliteError(m_c->h);
                return false;
            }
        }
        // Only the records: a yes/no trigger of the engine's would keep a statement from
        // dropping the table later.
        for (const FieldDef& f : fields)
            if (!addFieldMeta(definition.tabella, f, e, false))
                return false;
        return true;
    });
}

// Tells whether the rows keep the constraints of the given fields. True means that the table is
// written just as createTable would and no row breaks them; false means that it is written
// differently, a field is unknown or a row breaks one; nullopt is left for a look-up that failed.
std::optional<bool> DatabaseImpl::checksHold(const QString& table, const QStringList& fields)
{
    const std::optional<TableDef> def = tableDef(table);
    if (!def)
        return std::nullopt;
    // The table as createTable writes it, and nothing else: its constraints are then the
    // engine's tests of each field's kind and size, which the rows are tested for below.
    QStringList cols;
    bool counter = false;
    for (const FieldDef& f : def->fields) {
        Fault e;
        const QString c = columnSql(f, true, &counter, &e);
        // A field that columnSql can't write shows that the table is not one of createTable's.
        // That is an answer and not a fault, so the refusal in `e` is dropped and ok() is called.
        if (c.isEmpty()) {
            ok();
            return false;
        }
        cols << c;
    }
    const std::optional<QVariant> stored = nativeValue(
        QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?1"), {def->name});
    if (!stored)
        return std::nullopt;
    // createTable writes main. before the name, but SQLite stores the text without the schema
    // name, so it is missing here too. A required field added by appendField has no NOT NULL in
    // its column, while columnSql writes one here, so such a table answers false.
    if (stored->toString()
        != QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdent(def->name), cols.join(QStringLiteral(", ")))) {
        ok();
        return false;
    }
    QStringList refused;
    for (const QString& name : fields) {
        const FieldDef* f = def->field(name);
        if (!f) {
            ok();
            return false;
        }
        const QString q = quoteIdent(f->name);
        // SQLite itself refuses anything but a whole number in a rowid column, so a counter needs
        // no test.
        if (f->attributes & dbAutoIncrField)
            continue;
        // Each condition is the opposite of the field's CHECK. For a size of 50, a text of 51
        // characters is found and one of 50 is not; Null is not found either, just as the CHECK
        // lets it pass.
        if (f->type == dbText)
            refused << QStringLiteral("length(%1) > %2").arg(q, QString::number(f->size > 0 ? f->size : 255));
        else if (holdsNumber(f->type))
            refused << QStringLiteral("typeof(%1) = 'text'").arg(q);
    }
    // Only counters, memos, yes/no fields and the like were asked about, so there is nothing to
    // test and the rows are not read.
    if (refused.isEmpty())
        return true;
    // One query covers all the fields, and EXISTS stops at the first row that breaks any of them.
    // It gives 1 when there is such a row and 0 when there is none.
    const std::optional<QVariant> broken = nativeValue(QStringLiteral("SELECT EXISTS (SELECT 1 FROM main.%1 WHERE %2)")
                                                           .arg(quoteIdent(def->name),
                                                                refused.join(QStringLiteral(" OR "))),
                                                       {});
    if (!broken)
        return std::nullopt;
    return broken->toLongLong() == 0;
}

// Checks the whole definition before touching the file, then creates the table, its record and its
// fields' records in one atomically() call. The table comes first because the yes/no triggers can
// only be made on a table that exists.
bool DatabaseImpl::createTable(const TableDef& def)
{
    if (!open())
        return false;
    if (!validName(def.name))
        return fail(QStringLiteral("Invalid table name '%1'").arg(def.name));
    if (const Esito<bool> taken = nameTaken(def.name); !taken.ok())
        return fail(taken.fault());
    else if (taken.value())
        return fail(QStringLiteral("Table '%1' already exists.").arg(def.name));
    if (def.fields.isEmpty())
        return fail(QStringLiteral("Table '%1' has no fields").arg(def.name));
    QStringList cols;
    QSet<QString> names;
    bool counter = false;
    for (const FieldDef& f : def.fields) {
        // Names are compared in upper case, so Code and CODE count as a repeat. toUpper also folds
        // accented letters, which SQLite's own comparison of names does not, so this test is the
        // stricter of the two.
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
                QStringLiteral("CREATE TABLE main.%1 (%2)").arg(quoteIdent(def.name), cols.join(QStringLiteral(", "))),
                e))
            return false;
        // The new table goes last in tableNames: its seq is one more than the highest, 8 after 7,
        // or 1 when no table is recorded yet.
        if (!m_c->exec(QStringLiteral("INSERT OR REPLACE INTO main._jet_tables (name, attributes, seq) VALUES "
                                      "(?1, ?2, (SELECT coalesce(max(seq), 0) + 1 FROM main._jet_tables))"),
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
    const Esito<QString> found = detail::tableName(*m_c, name);
    if (!found.ok())
        return fail(found.fault());
    const QString& actual = found.value();
    if (actual.isEmpty())
        return fail(
            Fault::said(QStringLiteral("Item not found in this collection: table '%1'").arg(name), ErrorKind::Missing));
    // Dropping a table takes its indexes and triggers with it in SQLite, so only the engine's
    // records are left to delete. The chain stops at the first statement that fails and hands
    // false to atomically().
    return atomically([&](Fault* e) {
        return m_c->exec(QStringLiteral("DROP TABLE main.%1").arg(quoteIdent(actual)), e)
               && m_c->exec(QStringLiteral("DELETE FROM main._jet_tables WHERE name = ?1"), e, {actual})
               && m_c->exec(QStringLiteral("DELETE FROM main._jet_fields WHERE tbl = ?1"), e, {actual})
               && m_c->exec(QStringLiteral("DELETE FROM main._jet_indexes WHERE tbl = ?1"), e, {actual});
    });
}

// Adds a field to an existing table. tableDef has already set the fault when it gives nothing, so
// the method just returns false then, as the other methods that begin with it do.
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
    // With inCreate false a counter is refused and NOT NULL is left out, so no counter flag is
    // needed.
    const QString c = columnSql(field, false, nullptr, &e);
    if (c.isEmpty())
        return fail(e);
    return atomically([&](Fault* err) {
        return m_c->exec(QStringLiteral("ALTER TABLE main.%1 ADD COLUMN %2").arg(quoteIdent(def->name), c), err)
               && addFieldMeta(def->name, field, err);
    });
}

// Deletes a field along with an index that bears its name, and refuses when an index of another
// name uses it. For a field Code, an index called Code goes too, while one called ByCode on the
// same field stops the deletion.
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
    // The order matters: SQLite refuses to drop a column that an index or a trigger still uses, so
    // the index and the yes/no triggers go before the ALTER TABLE.
    return atomically([&](Fault* e) {
        for (const IndexDef& ix : def->indexes) {
            if (ix.name.compare(fname, Qt::CaseInsensitive) == 0) {
                sqlite3_stmt* st = m_c->prepare(
                    QStringLiteral("SELECT sqlname FROM main._jet_indexes WHERE tbl = ?1 AND idx = ?2"), e);
                if (!st)
                    return false;
                // Stays as it is for an index without a record, which tableDef lists under its
                // SQLite name. A recorded one has a longer name, such as Orders$Code for the index
                // Code.
                QString sqlname = ix.name;
                {
                    // The guard's block ends before DROP INDEX runs, because SQLite won't drop an
                    // index while a statement is still reading on the connection.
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
                if (!m_c->exec(QStringLiteral("DROP INDEX main.%1").arg(quoteIdent(sqlname)), e)
                    || !m_c->exec(QStringLiteral("DELETE FROM main._jet_indexes WHERE tbl = ?1 AND idx = ?2"), e,
                                  {def->name, ix.name}))
                    return false;
            }
        }
        if (execAll(m_c->h, dropYnTriggers(def->name, fname).toUtf8().constData()) != SQLITE_OK) {
            *e = detail::sqliteError(m_c->h);
            return false;
        }
        return m_c->exec(
                   QStringLiteral("ALTER TABLE main.%1 DROP COLUMN %2").arg(quoteIdent(def->name), quoteIdent(fname)),
                   e)
               && m_c->exec(QStringLiteral("DELETE FROM main._jet_fields WHERE tbl = ?1 AND fld = ?2"), e,
                            {def->name, fname});
    });
}

// Changes the engine's record alone; the column has no constraint about empty texts, so the table
// itself is left as it is.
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
    // The record is rewritten whole from what tableDef found. A field that had none gets one here,
    // with the type read from its declaration and the size tableDef filled in.
    FieldDef nf = *f;
    nf.allowZeroLength = allow;
    Fault e;
    if (!m_c->exec(QStringLiteral(
                       "INSERT OR REPLACE INTO main._jet_fields (tbl, fld, type, size, azl, attrs, required) "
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
    // A counter made by columnSql is not among def->indexes, so it does not count as a primary key
    // here and a primary index can be added beside it.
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
    // Index names belong to a table in Jet but to the whole file in SQLite. The table's name in
    // front lets Orders and Items each have an index PrimaryKey, stored as Orders$PrimaryKey and
    // Items$PrimaryKey.
    const QString sqlname = def->name + u'$' + index.name;
    return atomically([&](Fault* e) {
        // SQLite gets a plain unique index for a primary one, and only isprimary in the record
        // tells them apart. The schema goes before the index's name; SQLite's syntax takes none
        // before the table's.
        return m_c->exec(QStringLiteral("CREATE %1INDEX main.%2 ON %3 (%4)")
                             .arg(index.unique || index.primary ? QStringLiteral("UNIQUE ") : QString(),
                                  quoteIdent(sqlname), quoteIdent(def->name), cols.join(QStringLiteral(", "))),
                         e)
               && m_c->exec(
                   QStringLiteral(
                       "INSERT OR REPLACE INTO main._jet_indexes (tbl, idx, sqlname, isprimary) VALUES (?1, ?2, ?3, ?4)"),
                   e, {def->name, index.name, sqlname, index.primary ? 1 : 0});
    });
}

// Deletes an index by the name Jet gives it, finding the SQLite name in its record. An index that
// SQLite made by itself for a UNIQUE or PRIMARY KEY constraint is listed by tableDef, but SQLite
// refuses to drop it, so the call fails with that fault.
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
        sqlite3_stmt* st
            = m_c->prepare(QStringLiteral("SELECT sqlname FROM main._jet_indexes WHERE tbl = ?1 AND idx = ?2"), &e);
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
        return m_c->exec(QStringLiteral("DROP INDEX main.%1").arg(quoteIdent(sqlname)), e)
               && m_c->exec(QStringLiteral("DELETE FROM main._jet_indexes WHERE tbl = ?1 AND idx = ?2"), e,
                            {def->name, ixName});
    });
}

std::optional<QStringList> DatabaseImpl::queryNames() const
{
    return nameList(QStringLiteral("SELECT name FROM main._jet_queries ORDER BY seq, rowid"));
}

// A query that doesn't exist is a fault of kind Missing, so nullopt always comes with a reason.
std::optional<QueryDef> DatabaseImpl::queryDef(const QString& name) const
{
    if (!open())
        return std::nullopt;
    sqlite3_stmt* st = m_c->prepare(QStringLiteral("SELECT name, sql FROM main._jet_queries WHERE name = ?1"), &m_err);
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

// Saves a query's text as the caller wrote it, in Jet's SQL. The translation made here serves only
// to find syntax errors and is then dropped; translateCached makes its own when the query is used.
bool DatabaseImpl::createQueryDef(const QString& name, const QString& sql)
{
    if (!open())
        return false;
    if (!validName(name))
        return fail(QStringLiteral("Invalid query name '%1'").arg(name));
    if (const Esito<bool> taken = nameTaken(name); !taken.ok())
        return fail(taken.fault());
    else if (taken.value())
        return fail(QStringLiteral("Object '%1' already exists.").arg(name));
    // Jet checks a query's syntax when it is created, not the names it uses.
    const jetsql::Translation tr = jetsql::translate(sql, {}, false);
    if (!tr.ok)
        return fail(QStringLiteral("Syntax error in query '%1': %2").arg(name, tr.error));
    Fault e;
    // A plain INSERT, unlike the INSERT OR REPLACE of the other records: a saved query is never
    // overwritten from here. It is a single statement, so it needs no atomically().
    if (!m_c->exec(QStringLiteral("INSERT INTO main._jet_queries (name, sql, seq) VALUES "
                                  "(?1, ?2, (SELECT coalesce(max(seq), 0) + 1 FROM main._jet_queries))"),
                   &e, {name, sql}))
        return fail(e);
    return ok();
}

bool DatabaseImpl::deleteQueryDef(const QString& name)
{
    if (!open())
        return false;
    Fault e;
    if (!m_c->exec(QStringLiteral("DELETE FROM main._jet_queries WHERE name = ?1"), &e, {name}))
        return fail(e);
    // A DELETE that matches nothing still succeeds, so the count of changed rows is what shows a
    // missing query. It must be read before another statement changes rows on this connection.
    if (sqlite3_changes(m_c->h) == 0)
        return fail(
            Fault::said(QStringLiteral("Item not found in this collection: query '%1'").arg(name), ErrorKind::Missing));
    return ok();
}

} // namespace db::detail
