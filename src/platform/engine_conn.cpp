#include "platform/engine_conn.h"
#include "platform/engine_parole.h"
#include "platform/engine_traccia.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <atomic>

#include <charconv>
#include <cmath>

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

int typeFromDecl(const char* decl)
{
    if (!decl)
        return 0;
    QByteArray d = QByteArray(decl).toUpper();
    const int paren = int(d.indexOf('('));
    if (paren >= 0)
        d.truncate(paren);
    d = d.trimmed();
    if (d == "YESNO" || d == "BIT" || d == "BOOLEAN")
        return dbBoolean;
    if (d == "BYTE")
        return dbByte;
    if (d == "SHORTINT" || d == "SMALLINT")
        return dbInteger;
    if (d == "LONGINT" || d == "INTEGER" || d == "INT" || d == "COUNTER" || d == "LONG")
        return dbLong;
    if (d == "CURRENCY" || d == "MONEY")
        return dbCurrency;
    if (d == "SINGLE" || d == "FLOAT4")
        return dbSingle;
    if (d == "DOUBLE" || d == "REAL" || d == "FLOAT")
        return dbDouble;
    if (d == "DATETIME" || d == "DATE")
        return dbDate;
    if (d == "BINARY" || d == "VARBINARY")
        return dbBinary;
    if (d == "TEXT" || d == "VARCHAR" || d == "CHAR")
        return dbText;
    if (d == "LONGBINARY" || d == "BLOB")
        return dbLongBinary;
    if (d == "LONGTEXT" || d == "MEMO")
        return dbMemo;
    if (d == "GUID")
        return dbGUID;
    return 0;
}

int sizeFromDecl(const char* decl)
{
    if (!decl)
        return 0;
    const QByteArray d(decl);
    const int open = int(d.indexOf('('));
    const int close = int(d.indexOf(')', open + 1));
    if (open < 0 || close < 0)
        return 0;
    bool ok = false;
    const int n = d.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

bool convertForField(QVariant& v, int jetType, int textSize, const QString& field, Fault* err)
{
    if (v.isNull() || !v.isValid())
        return true;
    auto mismatch = [&] {
        qCInfo(lcEngine) << "a value refused by the field" << field;
        if (err)
            *err = Fault::said(
                QStringLiteral("Data type conversion error: the field '%1' takes no such value.").arg(field),
                ErrorKind::Refused);
        return false;
    };
    auto overflow = [&] {
        qCInfo(lcEngine) << "a value too large for the field" << field;
        if (err)
            *err = Fault::said(QStringLiteral("Overflow: the value does not fit the field '%1'.").arg(field),
                               ErrorKind::Refused);
        return false;
    };
    const int id0 = v.typeId();
    if (jetType == dbLong && id0 == QMetaType::Int)
        return true; // the common case, already a 32-bit whole number
    const bool whole = jetType == dbByte || jetType == dbInteger || jetType == dbLong;
    const bool real = jetType == dbCurrency || jetType == dbSingle || jetType == dbDouble || jetType == dbDate;
    if (whole || real) {
        double d = 0;
        const int id = v.typeId();
        // Yes/no is written as 0 / 1, as before; a date value as it is.
        if (id == QMetaType::Bool || id == QMetaType::QDate || id == QMetaType::QDateTime)
            return true;
        if (id == QMetaType::QString || id == QMetaType::QByteArray) {
            const QString s = v.toString().trimmed();
            bool ok = false;
            // A plain number (the common case of rows arriving as text) is read without
            // the locale machinery; anything else goes the general way.
            char buffer[64];
            qsizetype k = 0;
            if (s.size() < qsizetype(sizeof buffer))
                for (QChar c : s) {
                    const char16_t u = c.unicode();
                    if (!((u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'e' || u == u'E')) {
                        k = 0;
                        break;
                    }
                    buffer[k++] = char(u);
                }
            if (k > 0) {
                const auto [fine, errore] = std::from_chars(buffer, buffer + k, d);
                ok = errore == std::errc() && fine == buffer + k;
            }
            if (!ok)
                d = s.toDouble(&ok); // QString::toDouble ignores the locale: a point
            if (!ok) {
                if (jetType == dbDate)
                    return true; // a date written as text: the column's own check decides
                return mismatch();
            }
        } else {
            bool ok = false;
            d = v.toDouble(&ok);
            if (!ok)
                return mismatch();
        }
        if (!std::isfinite(d))
            return overflow();
        if (whole) {
            const double r = std::nearbyint(d);
            const double lo = jetType == dbByte ? 0.0 : jetType == dbInteger ? -32768.0 : -2147483648.0;
            const double hi = jetType == dbByte ? 255.0 : jetType == dbInteger ? 32767.0 : 2147483647.0;
            if (r < lo || r > hi)
                return overflow();
            v = QVariant(qint64(r));
            return true;
        }
        if (jetType == dbSingle && std::fabs(d) > 3.402823466e38)
            return overflow();
        if (jetType == dbDate && (d < -657434.0 || d >= 2958466.0))
            return overflow();
        v = QVariant(d);
        return true;
    }
    // A text longer than its field is refused when the row is written (the table's check).
    (void)textSize;
    return true;
}

QString declForField(const FieldDef& f)
{
    switch (f.type) {
    case dbBoolean:
        return QStringLiteral("YESNO");
    case dbByte:
        return QStringLiteral("BYTE");
    case dbInteger:
        return QStringLiteral("SHORTINT");
    case dbLong:
        return QStringLiteral("LONGINT");
    case dbCurrency:
        return QStringLiteral("CURRENCY");
    case dbSingle:
        return QStringLiteral("SINGLE");
    case dbDouble:
        return QStringLiteral("DOUBLE");
    case dbDate:
        return QStringLiteral("DATETIME");
    case dbBinary:
        return QStringLiteral("BINARY(%1)").arg(f.size > 0 ? f.size : 255);
    case dbText:
        return QStringLiteral("TEXT(%1)").arg(f.size > 0 ? f.size : 255);
    case dbLongBinary:
        return QStringLiteral("LONGBINARY");
    case dbMemo:
        return QStringLiteral("LONGTEXT");
    case dbGUID:
        return QStringLiteral("GUID");
    default:
        return QString();
    }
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
        for (sqlite3_stmt* old : std::as_const(m_cache))
            sqlite3_finalize(old);
        m_cache.clear();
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

void bindValue(sqlite3_stmt* st, int index, const QVariant& v, int jetType)
{
    if (jetType == dbBoolean) {
        // A yes/no is never Null under Jet: anything written becomes 0 or 1.
        bool b = false;
        if (!v.isNull()) {
            if (v.typeId() == QMetaType::QString) {
                const QString s = v.toString().trimmed();
                bool ok = false;
                const double d = s.toDouble(&ok);
                b = ok ? d != 0
                       : (s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0
                          || s.compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0
                          || s.compare(QStringLiteral("on"), Qt::CaseInsensitive) == 0);
            } else {
                b = v.toDouble() != 0 || v.toBool();
            }
        }
        sqlite3_bind_int(st, index, b ? 1 : 0);
        return;
    }
    if (v.isNull() || !v.isValid()) {
        sqlite3_bind_null(st, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(st, index, v.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        sqlite3_bind_int64(st, index, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, index, v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDate: {
        sqlite3_bind_double(st, index, double(QDate(1899, 12, 30).daysTo(v.toDate())));
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        const QTime t = dt.time();
        sqlite3_bind_double(st, index,
                            toDaySerial(dt.date().year(), dt.date().month(), dt.date().day(), t.hour(), t.minute(),
                                        t.second() + t.msec() / 1000.0));
        return;
    }
    default: {
        const QString s = v.toString();
        sqlite3_bind_text16(st, index, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
        return;
    }
    }
}

namespace {

// UTF-8 of a text into `out`, ended by a zero byte; false when the text holds a surrogate
// or a zero character (left to SQLite's own conversion, so such a text is stored exactly
// as before).
bool utf8Into(const QString& s, QByteArray& out)
{
    out.resize(s.size() * 3);
    char* d = out.data();
    for (const QChar ch : s) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            if (u == 0)
                return false;
            *d++ = char(u);
        } else if (u < 0x800) {
            *d++ = char(0xC0 | (u >> 6));
            *d++ = char(0x80 | (u & 0x3F));
        } else if (u >= 0xD800 && u < 0xE000) {
            return false;
        } else {
            *d++ = char(0xE0 | (u >> 12));
            *d++ = char(0x80 | ((u >> 6) & 0x3F));
            *d++ = char(0x80 | (u & 0x3F));
        }
    }
    out.resize(d - out.constData());
    return true;
}

} // namespace

void bindValueNow(sqlite3_stmt* st, int index, const QVariant& v, int jetType, QByteArray& scratch)
{
    if (jetType != dbBoolean) {
        switch (v.typeId()) {
        case QMetaType::QString:
            if (utf8Into(*static_cast<const QString*>(v.constData()), scratch)) {
                // Bound as ended by its zero byte: SQLite can then hand the text to the
                // table's checks as it is instead of copying it to add one.
                sqlite3_bind_text(st, index, scratch.constData(), -1, SQLITE_STATIC);
                return;
            }
            break;
        case QMetaType::Int:
            sqlite3_bind_int(st, index, *static_cast<const int*>(v.constData()));
            return;
        case QMetaType::LongLong:
            sqlite3_bind_int64(st, index, *static_cast<const qlonglong*>(v.constData()));
            return;
        case QMetaType::Double:
            sqlite3_bind_double(st, index, *static_cast<const double*>(v.constData()));
            return;
        case QMetaType::Bool:
            sqlite3_bind_int(st, index, *static_cast<const bool*>(v.constData()) ? 1 : 0);
            return;
        default:
            break;
        }
    }
    bindValue(st, index, v, jetType);
}

QVariant readValue(sqlite3_stmt* st, int col, int jetType)
{
    // The column's value is read through once: each column call of the API checks the
    // statement again. (SQLite calls it an unprotected value: that only matters to a
    // connection shared between threads, and each of ours is opened without SQLite's
    // mutex and used by one thread at a time.)
    sqlite3_value* const value = sqlite3_column_value(st, col);
    const int storage = sqlite3_value_type(value);
    if (storage == SQLITE_NULL)
        return QVariant();
    auto integer = [&]() -> QVariant {
        const qint64 v = sqlite3_value_int64(value);
        if (v >= INT_MIN && v <= INT_MAX)
            return QVariant(int(v));
        return QVariant(v);
    };
    auto text = [&]() -> QVariant {
        // Stored as UTF-8: one conversion straight into the QString.
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
        const int n = sqlite3_value_bytes(value);
        return QVariant(QString::fromUtf8(p, n));
    };
    switch (jetType) {
    case dbBoolean:
        if (storage == SQLITE_TEXT)
            return text();
        return QVariant(sqlite3_value_double(value) != 0);
    case dbByte:
    case dbInteger:
    case dbLong:
        if (storage == SQLITE_INTEGER)
            return integer();
        if (storage == SQLITE_FLOAT)
            return QVariant(sqlite3_value_double(value));
        break;
    case dbCurrency:
    case dbSingle:
    case dbDouble:
    case dbDate:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return QVariant(sqlite3_value_double(value));
        break;
    case dbText:
    case dbMemo:
    case dbGUID:
        return text();
    default:
        break;
    }
    switch (storage) {
    case SQLITE_INTEGER:
        return integer();
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_BLOB: {
        const void* p = sqlite3_value_blob(value);
        return QVariant(QByteArray(static_cast<const char*>(p), sqlite3_value_bytes(value)));
    }
    default:
        return text();
    }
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

jetsql::Translation translateCached(Conn& c, const QString& jet, bool withRowids)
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
    const auto lookup = [&](const QString& n) {
        if (!t.nomi.contains(n))
            t.nomi << n;
        return savedQuerySql(c, n);
    };
    t.tr = jetsql::translate(jet, lookup, withRowids);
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

std::optional<QString> savedQuerySql(Conn& c, const QString& name)
{
    Fault e;
    sqlite3_stmt* st = c.prepare(QStringLiteral("SELECT sql FROM _jet_queries WHERE name = ?1"), &e);
    if (!st) {
        c.lookupError = e;
        return std::nullopt;
    }
    StmtGuard g(st);
    bindValue(st, 1, name);
    const int rc = step(st);
    if (rc == SQLITE_ROW)
        return readValue(st, 0, dbMemo).toString();
    if (rc != SQLITE_DONE)
        c.lookupError = sqliteError(c.h);
    return std::nullopt;
}

QString tableName(Conn& c, const QString& name)
{
    Fault e;
    sqlite3_stmt* st = c.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                "name = ?1 COLLATE NOCASE AND substr(name, 1, 5) <> '_jet_' "
                                                "AND substr(name, 1, 7) <> 'sqlite_'"),
                                 &e);
    if (!st) {
        c.lookupError = e;
        return QString();
    }
    StmtGuard g(st);
    bindValue(st, 1, name);
    const int rc = step(st);
    if (rc == SQLITE_ROW)
        return readValue(st, 0, dbText).toString();
    if (rc != SQLITE_DONE)
        c.lookupError = sqliteError(c.h);
    return QString();
}

} // namespace db::detail
