#include "platform/engine_conn.h"
#include "platform/engine_parole.h"
#include "platform/engine_traccia.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include <atomic>

namespace db::detail {

namespace {
Database::LogHook& hookRef()
{
    static Database::LogHook hook;
    return hook;
}
} // namespace

void setHook(Database::LogHook hook) { hookRef() = std::move(hook); }

namespace {
QMutex& ruleHookLock()
{
    static QMutex m;
    return m;
}
Database::RuleHook& ruleHookRef()
{
    static Database::RuleHook hook;
    return hook;
}
bool rulesFatal()
{
#ifndef NDEBUG
    return true;
#else
    static const bool fatal = qgetenv("VO_DB_RULES") == "fatal";
    return fatal;
#endif
}
} // namespace

void setRuleHook(Database::RuleHook hook)
{
    const QMutexLocker lock(&ruleHookLock());
    ruleHookRef() = std::move(hook);
}

void ruleBroken(const QString& message, bool& reported)
{
    Database::RuleHook hook;
    {
        const QMutexLocker lock(&ruleHookLock());
        hook = ruleHookRef();
    }
    if (hook) {
        hook(message);
        return;
    }
    if (rulesFatal())
        qFatal("%s", qPrintable(message));
    if (!reported) {
        reported = true;
        qCritical("%s", qPrintable(message));
    }
}

void Conn::foreignThread() const
{
    ruleBroken(QStringLiteral("Database connection to '%1' used from a thread other than its own (open it on "
                              "that thread, or pass the values read, not record sets)")
                   .arg(path),
               m_reported);
}

void Conn::reentered() const
{
    ruleBroken(QStringLiteral("Database connection to '%1' used again while one of its statements waits for a "
                              "lock (from an event run during that wait)")
                   .arg(path),
               m_reported);
}

void Conn::askedWhileStepped() const
{
    ruleBroken(QStringLiteral("Database connection to '%1' asked for a statement that a call is still stepping "
                              "(a row callback reading the same source again)")
                   .arg(path),
               m_reported);
}

void logStatement(const QString& jet, const QString& sqlite)
{
    if (hookRef())
        hookRef()(jet, sqlite);
}

QString quoteIdent(const QString& name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}


} // namespace db::detail

namespace db {
QString engineWords(const Fault& fault)
{
    // A lock the file system refuses: SQLite's own words ("disk I/O error") would not say
    // why, and the cause is the file system, not the file.
    if (fault.code == SQLITE_IOERR_LOCK)
        return QStringLiteral("the file system holding the file does not support locks, so the file cannot be "
                              "shared safely (a network share mounted without its lock service)");
    return fault.code == 0 ? QString() : QString::fromUtf8(sqlite3_errstr(fault.code));
}
} // namespace db

namespace db::detail {

namespace {
// A refusal met while a statement runs (a pragma's table function given a value, a
// function of the file's schema): SQLite then ends the statement with SQLITE_AUTH and its
// own words, and the engine's fault for that end (sqliteError) takes these words instead.
// Each connection is used on one thread, where its statement fails.
struct RifiutoInCorsa {
    sqlite3* h = nullptr;
    QString parole;
};
thread_local RifiutoInCorsa t_rifiuto;

} // namespace

Fault sqliteError(sqlite3* h)
{
    if (!h)
        return Fault::said(QStringLiteral("Database is closed"));
    const int code = sqlite3_extended_errcode(h);
    if ((code & 0xff) == SQLITE_AUTH && t_rifiuto.h == h && !t_rifiuto.parole.isEmpty())
        return Fault{ErrorKind::Refused, code, t_rifiuto.parole};
    if (Fault stopped; budgetFault(h, code, &stopped))
        return stopped;
    // SQLite takes a lock the file system refuses (ENOLCK) for a busy file, or an
    // input/output error: waiting or trying again never helps. It is a fault of the
    // file's access, said as a refused lock (its code) in the engine's words.
    if (((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_IOERR) && lastLockRefusedByFileSystem())
        return Fault{ErrorKind::Io, SQLITE_IOERR_LOCK,
                     QStringLiteral("The file system holding the database does not support locks.")};
    const ErrorKind kind = kindOfCode(code);
    QString msg = QString::fromUtf8(sqlite3_errmsg(h));
    // The size check of a text field: say it the way Jet did, naming the field.
    static const QLatin1String sizeCheck("CHECK constraint failed: length(");
    if (msg.startsWith(sizeCheck)) {
        const QString field = msg.mid(sizeCheck.size()).section(u')', 0, 0).remove(u'"');
        return Fault{kind, code,
                     QStringLiteral("The field '%1' is too small to accept the amount of data you attempted to add.")
                         .arg(field)};
    }
    // The type check of a number or date field.
    static const QLatin1String typeCheck("CHECK constraint failed: typeof(");
    if (msg.startsWith(typeCheck)) {
        const QString field = msg.mid(typeCheck.size()).section(u')', 0, 0).remove(u'"');
        return Fault{kind, code, QStringLiteral("Data type mismatch: the field '%1' takes no text.").arg(field)};
    }
    return Fault{kind, code, msg};
}

Conn::~Conn() { close(); }

void Conn::close()
{
    if (h)
        checkUse();
    for (sqlite3_stmt* st : std::as_const(m_cache)) {
        statementFinalized(st);
        sqlite3_finalize(st);
    }
    m_cache.clear();
    m_definizioni.clear();
    m_leggonoControlli.clear();
    ++generation;
    if (h) {
        if (t_rifiuto.h == h)
            t_rifiuto = RifiutoInCorsa();
        sqlite3_close_v2(h);
        h = nullptr;
    }
    noteFileClosed(file);
}

namespace {
// Reads a statement's text token by token, as SQLite's tokenizer splits it, outside
// comments, up to its end (the first ';' outside quotes): what the guard needs of a
// statement that SQLite does not tell it.
class Lettore {
public:
    explicit Lettore(const QString& sql) : m_sql(sql) {}
    enum Genere { Fine, Parola, Citato, Altro };
    // The next token: a plain word, a quoted text or name (its text without the quotes,
    // a doubled quote read as one), or another sign.
    Genere prossimo()
    {
        const qsizetype n = m_sql.size();
        while (m_i < n) {
            const QChar ch = m_sql.at(m_i);
            if (ch.isSpace()) {
                ++m_i;
            } else if (ch == u'-' && m_i + 1 < n && m_sql.at(m_i + 1) == u'-') {
                const qsizetype end = m_sql.indexOf(u'\n', m_i);
                m_i = end < 0 ? n : end + 1;
            } else if (ch == u'/' && m_i + 1 < n && m_sql.at(m_i + 1) == u'*') {
                const qsizetype end = m_sql.indexOf(QLatin1String("*/"), m_i + 2);
                m_i = end < 0 ? n : end + 2;
            } else if (ch == u'\'' || ch == u'"' || ch == u'`' || ch == u'[') {
                const QChar close = ch == u'[' ? QChar(u']') : ch;
                m_testo.clear();
                qsizetype j = m_i + 1;
                for (;;) {
                    const qsizetype end = m_sql.indexOf(close, j);
                    if (end < 0) {
                        m_testo += QStringView(m_sql).mid(j);
                        m_i = n;
                        break;
                    }
                    m_testo += QStringView(m_sql).mid(j, end - j);
                    if (ch != u'[' && end + 1 < n && m_sql.at(end + 1) == close) {
                        m_testo += close;
                        j = end + 2;
                        continue;
                    }
                    m_i = end + 1;
                    break;
                }
                return Citato;
            } else if (parteDiParola(ch)) {
                qsizetype j = m_i;
                while (j < n && parteDiParola(m_sql.at(j)))
                    ++j;
                m_testo = m_sql.mid(m_i, j - m_i);
                m_i = j;
                return Parola;
            } else if (ch == u';') {
                m_i = n;
                return Fine;
            } else {
                m_testo = ch;
                ++m_i;
                return Altro;
            }
        }
        return Fine;
    }
    const QString& testo() const { return m_testo; }
    bool parola(Genere g, const char16_t* quale) const
    {
        return g == Parola && QStringView(m_testo).compare(QStringView(quale), Qt::CaseInsensitive) == 0;
    }
    bool segno(Genere g, char16_t quale) const { return g == Altro && m_testo == QChar(quale); }

private:
    // SQLite takes every character past ASCII for a part of a name.
    static bool parteDiParola(QChar ch)
    {
        return ch.unicode() >= 0x80 || ch.isLetterOrNumber() || ch == u'_' || ch == u'$';
    }

    const QString& m_sql;
    qsizetype m_i = 0;
    QString m_testo;
};

// Whether a statement copies the database into another file (VACUUM ... INTO): its
// first word is VACUUM and a word INTO follows before it ends.
bool copiesIntoAnotherFile(const QString& sql)
{
    Lettore l(sql);
    if (!l.parola(l.prossimo(), u"VACUUM"))
        return false;
    for (Lettore::Genere g = l.prossimo(); g != Lettore::Fine; g = l.prossimo())
        if (l.parola(g, u"INTO"))
            return true;
    return false;
}

// What an ALTER TABLE statement does to its table's name: SQLite tells the guard the
// table, never the new name. The statement is read as SQLite's grammar has it:
// [EXPLAIN [QUERY PLAN]] ALTER TABLE [schema .] table, then RENAME TO name (the table's
// new name), or RENAME [COLUMN] a TO b, ADD ... or DROP ... (its fields).
struct Rinomina {
    bool letta = false; // false: the statement could not be read so
    QString nuovoNome;  // empty when the table keeps its name
};
Rinomina renamedTo(const QString& sql)
{
    Lettore l(sql);
    const auto nome = [](Lettore::Genere g) { return g == Lettore::Parola || g == Lettore::Citato; };
    Lettore::Genere g = l.prossimo();
    if (l.parola(g, u"EXPLAIN")) {
        g = l.prossimo();
        if (l.parola(g, u"QUERY")) {
            if (!l.parola(l.prossimo(), u"PLAN"))
                return {};
            g = l.prossimo();
        }
    }
    if (!l.parola(g, u"ALTER") || !l.parola(l.prossimo(), u"TABLE") || !nome(l.prossimo()))
        return {};
    g = l.prossimo();
    if (l.segno(g, u'.')) {
        if (!nome(l.prossimo()))
            return {};
        g = l.prossimo();
    }
    if (l.parola(g, u"ADD") || l.parola(g, u"DROP"))
        return {true, QString()};
    if (!l.parola(g, u"RENAME"))
        return {};
    g = l.prossimo();
    if (!l.parola(g, u"TO"))
        return {nome(g), QString()};
    g = l.prossimo();
    if (!nome(g))
        return {};
    return {true, l.testo()};
}

bool engineName(const char* name) { return name && qstrnicmp(name, "_jet_", 5) == 0; }
bool engineName(const QString& name) { return name.startsWith(QLatin1String("_jet_"), Qt::CaseInsensitive); }

// Refuses a statement that would write in the engine's transaction after SQLite ended
// it (Conn::transactionLost): false, with the fault in *err.
bool writesAfterLostTransaction(const Conn& c, sqlite3_stmt* st, Fault* err)
{
    if (!c.transactionLost() || sqlite3_stmt_readonly(st))
        return false;
    qCInfo(lcEngine) << "a write refused: the transaction was ended by an earlier failure";
    if (err)
        *err = Fault::said(QStringLiteral("The transaction was ended by the failure of an earlier statement: nothing "
                                          "more is written in it until it is rolled back."));
    return true;
}

QString readOnlyWords(const QString& name)
{
    return QStringLiteral("'%1' belongs to the database engine's own records and is read-only to statements.")
        .arg(name);
}
} // namespace

sqlite3_stmt* Conn::prepare(const QString& sql, Fault* err, bool fromCaller)
{
    if (!h) {
        if (err)
            *err = Fault::said(QStringLiteral("Database is closed"));
        return nullptr;
    }
    checkUse();
    // A caller's statement is kept apart from the engine's own ones, so that it is always
    // prepared, and checked, as a caller's.
    const QString key = fromCaller ? QStringLiteral("\x01") + sql : sql;
    auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd()) {
        if (sqlite3_stmt_busy(it.value())) [[unlikely]]
            askedWhileStepped();
        sqlite3_reset(it.value());
        sqlite3_clear_bindings(it.value());
        return writesAfterLostTransaction(*this, it.value(), err) ? nullptr : it.value();
    }
    refusal.clear();
    if (fromCaller && copiesIntoAnotherFile(sql)) {
        qCInfo(lcEngine) << "a statement refused: it copies the database into another file";
        if (err)
            *err = Fault{ErrorKind::Refused, 0,
                         QStringLiteral("A statement may not copy the database into another file (VACUUM INTO).")};
        return nullptr;
    }
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    preparingCallerStatement = fromCaller;
    m_testo = &sql;
    m_definizione = Definizione();
    m_alter = false;
    m_controllo = false;
    const int rc = sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &st, &tail);
    preparingCallerStatement = false;
    m_testo = nullptr;
    if (rc != SQLITE_OK) {
        if (err)
            // SQLite says a refused function as a plain error: a refusal of this
            // preparation is known by its words.
            *err = !refusal.isEmpty() ? Fault{ErrorKind::Refused, rc, refusal} : sqliteError(h);
        return nullptr;
    }
    if (!st) {
        if (err)
            *err = Fault::said(QStringLiteral("Empty SQL statement"));
        return nullptr;
    }
    if (tail) {
        for (const char* p = tail; *p; ++p) {
            if (!(*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == ';')) {
                sqlite3_finalize(st);
                if (err)
                    *err = Fault::said(QStringLiteral("Characters found after end of SQL statement"));
                return nullptr;
            }
        }
    }
    if (m_cache.size() >= 256) {
        // Only the statements no call is stepping: the one that reads rows for a row
        // callback preparing these stays until that call is done with it.
        for (auto i = m_cache.begin(); i != m_cache.end();) {
            if (sqlite3_stmt_busy(i.value())) {
                ++i;
            } else {
                m_definizioni.remove(i.value());
                m_leggonoControlli.remove(i.value());
                statementFinalized(i.value());
                sqlite3_finalize(i.value());
                i = m_cache.erase(i);
            }
        }
        ++generation;
    }
    if (!m_definizione.tabella.isEmpty())
        m_definizioni.insert(st, m_definizione);
    if (m_controllo)
        m_leggonoControlli.insert(st);
    m_cache.insert(key, st);
    return writesAfterLostTransaction(*this, st, err) ? nullptr : st;
}

namespace {
bool named(const char* name, const char* what) { return name && qstricmp(name, what) == 0; }

// The pragmas a caller's statement may run: each reads, and none is needed by a
// statement for anything but reading. Those of the first kind read a table's or an
// index's definition and take its name (the SQL tool's look at a table; the engine reads
// the same through their table functions); the others read the file's checks or its
// flush setting and take no value, since a value sets them. Every other pragma changes
// the connection or the file (a heap limit that closes it, a page size, constraints or
// foreign keys turned off, a user version...) or reads what no statement needs.
struct PragmaPermesso {
    const char* nome;
    bool conNome;
};
constexpr PragmaPermesso kPragmiPermessi[] = {
    {"table_info", true},  {"table_xinfo", true},      {"index_list", true},   {"index_info", true},
    {"index_xinfo", true}, {"integrity_check", false}, {"quick_check", false}, {"synchronous", false},
};

const PragmaPermesso* pragmaPermesso(const char* nome)
{
    for (const PragmaPermesso& p : kPragmiPermessi)
        if (named(nome, p.nome))
            return &p;
    return nullptr;
}

// SQLite's pragmas by name, read once from SQLite itself: "pragma_<name>" in a statement
// is that pragma's table function, which runs the pragma while the statement is stepped.
const QSet<QByteArray>& pragmaNames()
{
    static const QSet<QByteArray> names = [] {
        QSet<QByteArray> out;
        sqlite3* h = nullptr;
        if (sqlite3_open_v2(":memory:", &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(h, "SELECT name FROM pragma_pragma_list", -1, &st, nullptr) == SQLITE_OK)
                while (sqlite3_step(st) == SQLITE_ROW)
                    out.insert(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toLower());
            sqlite3_finalize(st);
        }
        sqlite3_close(h);
        return out;
    }();
    return names;
}

// The pragma whose table function a read names, or nullptr for a table. A list of
// pragmas that could not be read takes every "pragma_" name for one.
const char* pragmaFunction(const char* table)
{
    if (!table || qstrnicmp(table, "pragma_", 7) != 0)
        return nullptr;
    const char* nome = table + 7;
    const QSet<QByteArray>& names = pragmaNames();
    return names.isEmpty() || names.contains(QByteArray(nome).toLower()) ? nome : nullptr;
}

void notaRifiuto(sqlite3* h, const QString& why)
{
    qCInfo(lcEngine) << "a statement refused:" << why;
    t_rifiuto = {h, why};
}

int deny(Conn* c, const QString& why)
{
    notaRifiuto(c->h, why);
    c->refusal = why;
    return SQLITE_DENY;
}

int denyPragma(Conn* c, const char* pragma)
{
    return deny(c, QStringLiteral("The pragma '%1' is not available to statements.").arg(QString::fromUtf8(pragma)));
}

QString functionWords(const char* function)
{
    return QStringLiteral("The function '%1' is not available to statements.").arg(QString::fromUtf8(function));
}

// A virtual table's name whose own tables (a text index keeps several, named after it
// with a suffix: "<name>_content"...) would fall among the engine's names.
bool engineVirtualName(const char* name) { return engineName(name) || named(name, "_jet"); }

// `inside` is the trigger or view of the file on whose behalf the action is asked
// (the innermost one), nullptr for the statement's own text; `schema` the database of
// the object ("main", "temp").
int authorize(void* context, int action, const char* a1, const char* a2, const char* schema, const char* inside)
{
    auto* c = static_cast<Conn*>(context);
    const bool caller = c->preparingCallerStatement;
    const bool principale = named(schema, "main");
    const char* name = nullptr;
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        // A trigger's writes are coded into the statement that fires it, whoever wrote
        // that statement.
        if (engineName(a1) && inside)
            return deny(c, QStringLiteral("The trigger '%1' may not change '%2': it belongs to the database "
                                          "engine's own records.")
                               .arg(QString::fromUtf8(inside), QString::fromUtf8(a1)));
        name = engineName(a1) ? a1 : nullptr;
        break;
    case SQLITE_CREATE_TABLE:
        // A table of the file made by a statement gets the field records the engine's
        // own calls write (a text's size, a counter).
        if (caller && principale && a1 && !engineName(a1))
            c->notaDefinizione(QString::fromUtf8(a1), true);
        name = engineName(a1) ? a1 : nullptr;
        break;
    // The engine's names are its own in every schema: a temporary object of one of
    // them would stand in front of its table for every later statement of the connection.
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
        name = engineName(a1) ? a1 : nullptr;
        break;
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        name = engineVirtualName(a1) ? a1 : nullptr;
        break;
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
        name = engineName(a1) ? a1 : engineName(a2) ? a2 : nullptr;
        break;
    case SQLITE_ALTER_TABLE: {
        // a1 is the schema, a2 the table.
        c->notaAlter();
        name = engineName(a2) ? a2 : nullptr;
        if (name || !caller)
            break;
        const Rinomina r = c->testoInPreparazione() ? renamedTo(*c->testoInPreparazione()) : Rinomina();
        if (!r.letta)
            return deny(c, QStringLiteral("The new name of the table '%1' cannot be read from the statement.")
                               .arg(QString::fromUtf8(a2)));
        if (engineName(r.nuovoNome))
            return deny(c, readOnlyWords(r.nuovoNome));
        if (named(a1, "main") && a2)
            c->notaDefinizione(r.nuovoNome.isEmpty() ? QString::fromUtf8(a2) : r.nuovoNome, false);
        return SQLITE_OK;
    }
    case SQLITE_READ:
        if (caller || inside) {
            const char* pragma = pragmaFunction(a1);
            const PragmaPermesso* p = pragma ? pragmaPermesso(pragma) : nullptr;
            if (pragma && !p)
                return denyPragma(c, pragma);
            // SQLite's own ADD COLUMN checks the table through pragma_quick_check(table).
            if (p && !p->conNome && !c->alterInPreparazione())
                c->notaLetturaControllo();
        }
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        // Never used by the engine; a trigger or view of a crafted file may name them
        // in a statement of the engine's own, so they are refused to every statement
        // (and, where SQLite asks no one, when they run: see refuseUnsafeFunctions).
        if (named(a2, "fts3_tokenizer") || named(a2, "load_extension"))
            return deny(c, functionWords(a2));
        return SQLITE_OK;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        // Transactions are the engine's own (BeginTrans, CommitTrans, Rollback and the
        // savepoints of its steps): a statement that ended one half-way would leave the
        // rest of the engine's work committed alone, or undone without a word.
        if (caller)
            return deny(c, jetsql::transactionRefusal(QString::fromUtf8(a1 ? a1 : "")));
        return SQLITE_OK;
    case SQLITE_ATTACH:
        // A statement works on this file only. The engine's own compaction in place
        // attaches a temporary database without a name; a copy into another file
        // (VACUUM INTO) attaches that file while it runs and is refused here too.
        if (caller || (a1 && *a1))
            return deny(c, QStringLiteral("A statement may not open another database file ('%1').")
                               .arg(QString::fromUtf8(a1 ? a1 : "")));
        return SQLITE_OK;
    case SQLITE_PRAGMA: {
        // a1 is the pragma, a2 its value or argument.
        const PragmaPermesso* p = pragmaPermesso(a1);
        if (caller && !p)
            return denyPragma(c, a1);
        // A pragma of the list that takes no name takes no value either, however it is
        // asked: a pragma's table function given one (pragma_integrity_check(1)) runs it
        // as "PRAGMA integrity_check=1" while its statement is stepped.
        if (a2 && p && !p->conNome && (caller || c->passoLeggeControllo()))
            return deny(c, QStringLiteral("The pragma '%1' may only be read by a statement, not set.")
                               .arg(QString::fromUtf8(a1)));
        return SQLITE_OK;
    }
    default:
        break;
    }
    if (!name || !caller)
        return SQLITE_OK;
    return deny(c, readOnlyWords(QString::fromUtf8(name)));
}

// In place of SQLite's own functions of these names: they run wherever SQLite calls them
// without asking the guard (a CHECK constraint, a default value, a generated column or an
// index expression of the file is read with the file, never prepared as a statement), and
// end the statement with the engine's refusal.
void refusedFunction(sqlite3_context* context, int, sqlite3_value**)
{
    const auto* function = static_cast<const char*>(sqlite3_user_data(context));
    const QString why = functionWords(function);
    notaRifiuto(sqlite3_context_db_handle(context), why);
    const QByteArray words = why.toUtf8();
    sqlite3_result_error(context, words.constData(), int(words.size()));
    sqlite3_result_error_code(context, SQLITE_AUTH);
}
} // namespace

bool refuseUnsafeFunctions(sqlite3* h)
{
    // Deterministic, as a refusal that never depends on its arguments is: a file whose
    // index or generated column calls one of them still opens, and refuses where it runs.
    static const char* const kFunctions[] = {"fts3_tokenizer", "load_extension"};
    for (const char* function : kFunctions)
        for (int args = 1; args <= 2; ++args)
            if (sqlite3_create_function_v2(h, function, args, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                           const_cast<char*>(function), refusedFunction, nullptr, nullptr, nullptr)
                != SQLITE_OK)
                return false;
    return true;
}

void guardBookkeeping(Conn& c)
{
    // Read before any statement is prepared: the guard itself prepares none.
    (void)pragmaNames();
    if (c.h)
        sqlite3_set_authorizer(c.h, authorize, &c);
}

bool Conn::exec(const QString& sql, Fault* err, const QVariantList& args)
{
    sqlite3_stmt* st = prepare(sql, err);
    if (!st)
        return false;
    StmtGuard g(st);
    for (int i = 0; i < args.size(); ++i)
        bindValue(st, i + 1, args[i]);
    int rc;
    while ((rc = step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        if (err)
            *err = sqliteError(h);
        return false;
    }
    return true;
}


namespace {

// What the saved queries of these names read now, in one statement: a translation
// depends on nothing else.
QByteArray impronta(Conn& c, const QString& verifica, const QStringList& nomi, bool* ok)
{
    *ok = false;
    sqlite3_stmt* st = c.prepare(verifica, nullptr);
    if (!st)
        return QByteArray();
    StmtGuard g(st);
    for (int i = 0; i < nomi.size(); ++i)
        bindValue(st, i + 1, nomi[i]);
    QByteArray r;
    int rc;
    while ((rc = step(st)) == SQLITE_ROW) {
        for (int col = 0; col < 2; ++col) {
            const auto* testo = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
            r.append(testo ? testo : "", sqlite3_column_bytes(st, col));
            r.append(char(col + 1));
        }
    }
    *ok = rc == SQLITE_DONE;
    return r;
}

} // namespace

namespace {
// jetsql::translate with the saved queries of the connection; the names it looked up
// go to `nomi` when given.
Esito<jetsql::Translation> translateWith(Conn& c, const QString& jet, bool withRowids, QStringList* nomi)
{
    Fault guasto;
    const auto lookup = [&](const QString& n) -> std::optional<QString> {
        if (nomi && !nomi->contains(n))
            *nomi << n;
        Esito<std::optional<QString>> q = savedQuerySql(c, n);
        if (!q.ok()) {
            if (guasto.none())
                guasto = q.fault();
            return std::nullopt;
        }
        return std::move(q).value();
    };
    jetsql::Translation tr = jetsql::translate(jet, lookup, withRowids);
    if (!guasto.none())
        return guasto;
    // Past what a statement may grow to, the statement is too large to run, as a result
    // past what a record set may hold is too large to read.
    if (tr.tooLong)
        return Fault{ErrorKind::TooLarge, 0, tr.error};
    // Refused as the guard refuses it, with the guard's code.
    if (tr.refused)
        return Fault{ErrorKind::Refused, SQLITE_AUTH, tr.error};
    return tr;
}
} // namespace

Esito<jetsql::Translation> translateOnce(Conn& c, const QString& jet, bool withRowids)
{
    return translateWith(c, jet, withRowids, nullptr);
}

Esito<jetsql::Translation> translateCached(Conn& c, const QString& jet, bool withRowids)
{
    const QString chiave = (withRowids ? QStringLiteral("1") : QStringLiteral("0")) + jet;
    if (auto it = c.traduzioni.constFind(chiave); it != c.traduzioni.constEnd()) {
        bool ok = false;
        if (it->nomi.isEmpty())
            return it->tr;
        const QByteArray ora = impronta(c, it->verifica, it->nomi, &ok);
        if (ok && ora == it->impronta)
            return it->tr;
    }
    Conn::Traduzione t;
    Esito<jetsql::Translation> tradotta = translateWith(c, jet, withRowids, &t.nomi);
    if (!tradotta.ok())
        return tradotta;
    t.tr = std::move(tradotta).value();
    // A lookup of a name means the translation can change when a saved query of that
    // name appears, changes or goes; more names than one statement can bind are not kept.
    if (t.nomi.size() > 250)
        return t.tr;
    QStringList segnaposti;
    for (int i = 1; i <= t.nomi.size(); ++i)
        segnaposti << QStringLiteral("?%1").arg(i);
    t.verifica = QStringLiteral("SELECT name, sql FROM main._jet_queries WHERE name IN (%1) ORDER BY name, rowid")
                     .arg(segnaposti.join(QStringLiteral(", ")));
    bool ok = t.nomi.isEmpty();
    if (!ok)
        t.impronta = impronta(c, t.verifica, t.nomi, &ok);
    if (!ok)
        return t.tr;
    if (c.traduzioni.size() >= 256)
        c.traduzioni.clear();
    c.traduzioni.insert(chiave, t);
    return t.tr;
}

Esito<std::optional<QString>> savedQuerySql(Conn& c, const QString& name)
{
    Fault e;
    sqlite3_stmt* st = c.prepare(QStringLiteral("SELECT sql FROM main._jet_queries WHERE name = ?1"), &e);
    if (!st)
        return e;
    StmtGuard g(st);
    bindValue(st, 1, name);
    const int rc = step(st);
    if (rc == SQLITE_ROW)
        return std::optional<QString>(readValue(st, 0, dbMemo).toString());
    if (rc != SQLITE_DONE)
        return sqliteError(c.h);
    return std::optional<QString>();
}

Esito<QString> tableName(Conn& c, const QString& name)
{
    Fault e;
    sqlite3_stmt* st = c.prepare(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table' AND "
                                                "name = ?1 COLLATE NOCASE AND substr(name, 1, 5) <> '_jet_' "
                                                "AND substr(name, 1, 7) <> 'sqlite_'"),
                                 &e);
    if (!st)
        return e;
    StmtGuard g(st);
    bindValue(st, 1, name);
    const int rc = step(st);
    if (rc == SQLITE_ROW)
        return readValue(st, 0, dbText).toString();
    if (rc != SQLITE_DONE)
        return sqliteError(c.h);
    return QString();
}

Esito<NamedSource> sourceByName(Conn& c, const QString& source)
{
    const QString src = source.trimmed();
    NamedSource out;
    if (src.isEmpty() || src.contains(u' ') || src.contains(u'\n') || src.contains(u'\t'))
        return out;
    const Esito<QString> table = tableName(c, src.startsWith(u'[') && src.endsWith(u']') ? src.mid(1, src.size() - 2)
                                                                                         : src);
    if (!table.ok())
        return table.fault();
    out.table = table.value();
    if (!out.table.isEmpty())
        return out;
    Esito<std::optional<QString>> query = savedQuerySql(c, src);
    if (!query.ok())
        return query.fault();
    out.query = std::move(query).value();
    return out;
}

} // namespace db::detail
