// Opening a database file: the checks of its header before the engine reads it, the
// connection's defences and settings, the engine's definition tables and the stamp of
// its text order; creating and compacting a file.

#include "platform/engine.h"
#include "platform/engine_conn.h"
#include "platform/engine_impl.h"
#include "platform/engine_text.h"
#include "platform/engine_traccia.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace db {

using detail::busyWait;
using detail::Conn;
using detail::DatabaseImpl;
using detail::execAll;
using detail::step;

namespace {

const char* kMetaSchema[] = {
    "CREATE TABLE IF NOT EXISTS main._jet_tables (name TEXT PRIMARY KEY COLLATE NOCASE, "
    "attributes INTEGER NOT NULL DEFAULT 0, seq INTEGER)",
    "CREATE TABLE IF NOT EXISTS main._jet_fields (tbl TEXT COLLATE NOCASE, fld TEXT COLLATE NOCASE, "
    "type INTEGER, size INTEGER, azl INTEGER, attrs INTEGER, required INTEGER, PRIMARY KEY (tbl, fld))",
    "CREATE TABLE IF NOT EXISTS main._jet_indexes (tbl TEXT COLLATE NOCASE, idx TEXT COLLATE NOCASE, "
    "sqlname TEXT, isprimary INTEGER, PRIMARY KEY (tbl, idx))",
    "CREATE TABLE IF NOT EXISTS main._jet_queries (name TEXT PRIMARY KEY COLLATE NOCASE, sql TEXT, seq INTEGER)",
};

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
    if (!detail::refuseUnsafeFunctions(h)) {
        if (err)
            *err = Fault::said(QStringLiteral("Cannot set the database engine's defences"));
        return false;
    }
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
    // Every statement's work is bounded where SQLite does it (engine_misura.h): a sort
    // or a grouping is kept in memory (above) and would otherwise grow without end.
    detail::boundStatements(h);
    return true;
}

quint32 be32(const QByteArray& b, int at)
{
    return (quint32(uchar(b[at])) << 24) | (quint32(uchar(b[at + 1])) << 16) | (quint32(uchar(b[at + 2])) << 8)
           | quint32(uchar(b[at + 3]));
}

// Reads the file's header before the engine reads the file: the engine would take an
// empty file for a new database, and would read a file cut short as one with fewer rows.
// No fault when the file looks whole; otherwise why it does not. The header is read
// through the descriptor SQLite opened, never one of its own: closing a second descriptor
// of the file would let go of every lock this process holds on it, those of the program's
// other connections included.
Fault headerFault(sqlite3* h, const QString& path)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, static_cast<void*>(&file)) != SQLITE_OK || !file
        || !file->pMethods)
        return Fault::said(QStringLiteral("unable to open database file"), ErrorKind::Io);
    sqlite3_int64 size = 0;
    if (const int rc = file->pMethods->xFileSize(file, &size); rc != SQLITE_OK)
        return Fault{ErrorKind::Io, rc, QStringLiteral("unable to read the database file's size")};
    char bytes[100] = {};
    if (size >= qint64(sizeof bytes)) {
        if (const int rc = file->pMethods->xRead(file, bytes, int(sizeof bytes), 0); rc != SQLITE_OK)
            return Fault{kindOfCode(rc), rc, QStringLiteral("unable to read the database file's header")};
    }
    const QByteArray header = QByteArray::fromRawData(bytes, int(sizeof bytes));
    static const char magic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    if (size < qint64(sizeof bytes) || memcmp(bytes, magic, sizeof magic) != 0)
        return Fault::said(QStringLiteral("file is not a database"), ErrorKind::Damaged);
    quint32 pageSize = (quint32(uchar(header[16])) << 8) | quint32(uchar(header[17]));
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
    const quint32 pages = be32(header, 28);
    const bool pagesValid = pages > 0 && be32(header, 24) == be32(header, 92);
    if (pagesValid && size < qint64(pages) * pageSize)
        return Fault::said(QStringLiteral("database disk image is malformed (%1 of %2 pages)")
                               .arg(QString::number(size / pageSize), QString::number(pages)),
                           ErrorKind::Damaged);
    return Fault();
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
        if (sqlite3_prepare_v2(c.h, "SELECT value FROM main._jet_meta WHERE key = 'collation'", -1, &st, nullptr)
            == SQLITE_OK)
            rc = step(st);
        else if (kindOfCode(sqlite3_extended_errcode(c.h)) != ErrorKind::Other)
            rc = sqlite3_extended_errcode(c.h);
        if (rc == SQLITE_ROW)
            stamped = sqlite3_column_int(st, 0);
        const Fault unread = rc == SQLITE_ROW || rc == SQLITE_DONE ? Fault() : detail::sqliteError(c.h);
        detail::statementFinalized(st);
        sqlite3_finalize(st);
        if (!unread.none()) {
            qCInfo(lcEngine) << "the text indexes of" << c.path << "are left for the next opening:" << unread;
            return;
        }
    }
    if (stamped >= text::kCollationVersion)
        return;
    QByteArray sql = "SAVEPOINT jetcoll; CREATE TABLE IF NOT EXISTS main._jet_meta (key TEXT PRIMARY KEY, value); ";
    if (!created)
        sql += "REINDEX JET; ";
    // Its work follows the size of the file's indexes.
    const detail::EngineUpkeep upkeep;
    sql += "INSERT OR REPLACE INTO main._jet_meta (key, value) VALUES ('collation', "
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
    detail::watchLocks();
    if (sqlite3_open_v2(p.constData(), &c->h, flags, nullptr) != SQLITE_OK) {
        if (err)
            *err = openFault(path, detail::sqliteError(c->h));
        c->close();
        return nullptr;
    }
    c->file = detail::noteFileOpened(path);
    if (!create) {
        if (const Fault fault = headerFault(c->h, path); !fault.none()) {
            if (err)
                *err = openFault(path, fault);
            c->close();
            return nullptr;
        }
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
                                          "SELECT count(*) FROM main.sqlite_master WHERE type = 'table' AND name IN "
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
        if (sqlite3_prepare_v2(c->h, "SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = '_jet_marks'",
                               -1, &st, nullptr)
            == SQLITE_OK)
            marks = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        if (marks)
            sqlite3_exec(c->h, "DROP TABLE IF EXISTS main._jet_marks", nullptr, nullptr, nullptr);
    }
    return c;
}

} // namespace

Esito<std::unique_ptr<Database>> Database::open(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return Fault::said(QStringLiteral("Could not find file '%1'.").arg(path), ErrorKind::Io);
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
    detail::watchLocks();
    if (sqlite3_open_v2(p.constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const Fault e = detail::sqliteError(h);
        sqlite3_close_v2(h);
        return e;
    }
    detail::FileDb file = detail::noteFileOpened(src);
    Fault e;
    bool ok = configure(h, &e);
    if (ok) {
        const detail::EngineUpkeep upkeep; // a copy of the whole file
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
    detail::noteFileClosed(file);
    if (!ok)
        return e.wrapped(QStringLiteral("Cannot compact '%1' into '%2': %3").arg(src, dst, e.text));
    return {};
}

} // namespace db
