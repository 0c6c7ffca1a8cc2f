#include "platform/engine_conn.h"
#include "platform/engine_parole.h"
#include "platform/engine_traccia.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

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
    return fault.code == 0 ? QString() : QString::fromUtf8(sqlite3_errstr(fault.code));
}
} // namespace db

namespace db::detail {

Fault sqliteError(sqlite3* h)
{
    if (!h)
        return Fault::said(QStringLiteral("Database is closed"));
    const int code = sqlite3_extended_errcode(h);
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
    for (sqlite3_stmt* st : std::as_const(m_cache))
        sqlite3_finalize(st);
    m_cache.clear();
    ++generation;
    if (h) {
        sqlite3_close_v2(h);
        h = nullptr;
    }
}

namespace {
// Whether a statement copies the database into another file (VACUUM ... INTO). The
// engine learns of such a copy only while it runs, so a caller's is found in its text:
// its first word is VACUUM and a word INTO follows, outside texts, quoted names and
// comments, before the statement ends.
bool copiesIntoAnotherFile(const QString& sql)
{
    const qsizetype n = sql.size();
    qsizetype i = 0;
    bool first = true;
    while (i < n) {
        const QChar ch = sql.at(i);
        if (ch.isSpace()) {
            ++i;
        } else if (ch == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? n : end + 1;
        } else if (ch == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (ch == u'\'' || ch == u'"' || ch == u'`' || ch == u'[') {
            if (first)
                return false;
            // A doubled quote closes and reopens the text: the same end.
            const QChar close = ch == u'[' ? QChar(u']') : ch;
            const qsizetype end = sql.indexOf(close, i + 1);
            i = end < 0 ? n : end + 1;
        } else if (ch.isLetterOrNumber() || ch == u'_' || ch == u'$') {
            qsizetype j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_' || sql.at(j) == u'$'))
                ++j;
            const QStringView word = QStringView(sql).mid(i, j - i);
            if (first && word.compare(u"VACUUM", Qt::CaseInsensitive) != 0)
                return false;
            if (!first && word.compare(u"INTO", Qt::CaseInsensitive) == 0)
                return true;
            first = false;
            i = j;
        } else if (ch == u';') {
            return false;
        } else {
            if (first)
                return false;
            ++i;
        }
    }
    return false;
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
        return it.value();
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
    const int rc = sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &st, &tail);
    preparingCallerStatement = false;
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
                sqlite3_finalize(i.value());
                i = m_cache.erase(i);
            }
        }
        ++generation;
    }
    m_cache.insert(key, st);
    return st;
}

namespace {
bool engineName(const char* name) { return name && qstrnicmp(name, "_jet_", 5) == 0; }

bool named(const char* name, const char* what) { return name && qstricmp(name, what) == 0; }

// The settings of the file a statement may not change: each can leave it damaged
// (writable_schema lets a statement rewrite the schema, schema_version makes the engine
// misread it, a journal mode without a journal on disk and synchronous OFF lose
// transactions half-written when the program or the machine stops). Reading them is
// allowed, except writable_schema, which has no reason to be touched at all. A setting
// to synchronous that keeps the journal flushed (NORMAL, FULL, EXTRA) is allowed: the
// engine's own fast commits use it.
bool damagingPragma(const char* pragma, const char* value)
{
    if (named(pragma, "writable_schema"))
        return true;
    if (!value)
        return false;
    if (named(pragma, "schema_version") || named(pragma, "journal_mode"))
        return true;
    if (named(pragma, "synchronous")) {
        for (const char* safe : {"normal", "full", "extra", "1", "2", "3"})
            if (named(value, safe))
                return false;
        return true;
    }
    return false;
}

int deny(Conn* c, const QString& why)
{
    qCInfo(lcEngine) << "a statement refused:" << why;
    c->refusal = why;
    return SQLITE_DENY;
}

int authorize(void* context, int action, const char* a1, const char* a2, const char*, const char*)
{
    auto* c = static_cast<Conn*>(context);
    const char* name = nullptr;
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_VIEW:
        name = engineName(a1) ? a1 : nullptr;
        break;
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_TRIGGER:
        name = engineName(a1) ? a1 : engineName(a2) ? a2 : nullptr;
        break;
    case SQLITE_ALTER_TABLE:
        name = engineName(a2) ? a2 : nullptr;
        break;
    case SQLITE_FUNCTION:
        // Never used by the engine; a trigger or view of a crafted file may name them
        // in a statement of the engine's own, so they are refused to every statement.
        if (named(a2, "fts3_tokenizer") || named(a2, "load_extension"))
            return deny(c,
                        QStringLiteral("The function '%1' is not available to statements.").arg(QString::fromUtf8(a2)));
        return SQLITE_OK;
    case SQLITE_ATTACH:
        // A statement works on this file only. The engine's own compaction in place
        // attaches a temporary database without a name; a copy into another file
        // (VACUUM INTO) attaches that file while it runs and is refused here too.
        if (c->preparingCallerStatement || (a1 && *a1))
            return deny(c, QStringLiteral("A statement may not open another database file ('%1').")
                               .arg(QString::fromUtf8(a1 ? a1 : "")));
        return SQLITE_OK;
    case SQLITE_PRAGMA:
        if (c->preparingCallerStatement && damagingPragma(a1, a2))
            return deny(c, QStringLiteral("The pragma '%1' can damage the database file and is not available to "
                                          "statements.")
                               .arg(QString::fromUtf8(a1)));
        return SQLITE_OK;
    default:
        break;
    }
    if (!name)
        return SQLITE_OK;
    if (!c->preparingCallerStatement)
        return SQLITE_OK;
    return deny(c, QStringLiteral("'%1' belongs to the database engine's own records and is read-only to statements.")
                       .arg(QString::fromUtf8(name)));
}
} // namespace

void guardBookkeeping(Conn& c)
{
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
    t.verifica = QStringLiteral("SELECT name, sql FROM _jet_queries WHERE name IN (%1) ORDER BY name, rowid")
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
    sqlite3_stmt* st = c.prepare(QStringLiteral("SELECT sql FROM _jet_queries WHERE name = ?1"), &e);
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
    sqlite3_stmt* st = c.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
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

} // namespace db::detail
