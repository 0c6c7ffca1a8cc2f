#pragma once
// Private pieces of the engine shared by the database and record-set code.

#include "platform/engine.h"
#include "platform/jetsql.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace db::detail {

// Jet type code of a declared SQLite column type ("YESNO", "TEXT(50)", ...); 0 = unknown.
int typeFromDecl(const char* decl);
// Declared SQLite type for a Jet field.
QString declForField(const FieldDef& f);
QString quoteIdent(const QString& name);

// The statement step() is stepping on this thread (nullptr outside a step): whose run
// SQLite's own work inside a step (a pragma's table function preparing its pragma) is.
sqlite3_stmt* statementBeingStepped();

// The file a connection has open, by device and inode: the process may close no other
// descriptor of it while the connection lives (see db::closeWhenUnused).
struct FileDb {
    quint64 dispositivo = 0;
    quint64 nodo = 0;
    bool noto = false;
};
// Counts a connection that SQLite has just opened on the file at `path`; the count ends
// with noteFileClosed, once SQLite has closed it.
FileDb noteFileOpened(const QString& path);
void noteFileClosed(FileDb& file);

// One SQLite connection with its statement cache. Record sets share it through a
// shared_ptr, so a closed database leaves them failing cleanly instead of dangling.
//
// Two rules hold for every connection, checked where a statement is taken from the
// cache (every statement runs after that) and where the connection is closed (see
// checkUse):
// * it is used from one thread: the one that opened it. The cache has no lock, and
//   SQLite's own is off (NOMUTEX);
// * it is not used again while one of its statements waits for a transaction of this
//   program: the wait lets the program's events run (see step), and a slot that reset,
//   finalised or stepped a statement of this connection would do it under the feet of
//   the statement waiting to run again.
class Conn {
public:
    ~Conn();
    sqlite3* h = nullptr;
    QString path;
    FileDb file;

    // The one compare of the thread rule, then the re-entry flag; a broken rule is
    // reported (ruleBroken) and the call goes on as before.
    void checkUse() const
    {
        if (m_owner != std::this_thread::get_id()) [[unlikely]]
            foreignThread();
        else if (waitingInStep) [[unlikely]]
            reentered();
    }
    // Set while a statement of this connection waits for a transaction of this program.
    bool waitingInStep = false;
    // The transactions the engine has begun on this connection (BeginTrans nests).
    int transactions = 0;
    // Whether SQLite ended the engine's transaction behind its back: a statement that
    // failed on a full disk, an input/output error or past its budget (see
    // engine_misura.h) rolls the whole transaction back. Until the engine's own rollback
    // ends it, nothing more is written, since it would be committed alone.
    bool transactionLost() const { return transactions > 0 && h && sqlite3_get_autocommit(h); }
    // Changes whenever cached statements are finalised, so holders of a statement
    // pointer know when to ask again.
    quint64 generation = 0;

    // A prepared statement from the cache, reset and with its bindings cleared.
    // nullptr on failure (err set). `fromCaller` marks a statement whose text came from
    // outside the engine (a program's SQL, translated): the engine's own bookkeeping
    // tables are read-only to it (see guardBookkeeping).
    //
    // The cache holds a few hundred statements; when it is full, the statements not being
    // stepped are finalised (a holder of one learns it from `generation`). A statement
    // being stepped stays: the call stepping it may be waiting for a row callback that
    // prepares statements of its own. A statement is therefore stepped before anything
    // that may prepare another runs (see forEachRow).
    sqlite3_stmt* prepare(const QString& sql, Fault* err, bool fromCaller = false);
    // Runs a statement with no rows (DDL, meta writes); false on failure (err set).
    bool exec(const QString& sql, Fault* err, const QVariantList& args = {});
    void close();

    // Translations of record-set sources (see translateCached): each with the names it
    // looked up as saved queries, the statement that reads those queries back and what
    // it read when the translation was made.
    struct Traduzione {
        jetsql::Translation tr;
        QStringList nomi;
        QString verifica;
        QByteArray impronta;
    };
    QHash<QString, Traduzione> traduzioni;

    // Set while a caller's statement is prepared; why the last one was refused.
    bool preparingCallerStatement = false;
    QString refusal;

    // A table of the file that a caller's statement creates, or changes with ALTER TABLE
    // (under its new name when it renames it), as the guard saw it prepared: the engine
    // writes the field records of its fields as createTable and appendField do.
    struct Definizione {
        QString tabella;
        bool crea = false;
    };
    // The definition a statement of the cache makes; an empty table for any other.
    Definizione definizione(sqlite3_stmt* st) const { return m_definizioni.value(st); }
    // Noted by the guard while the statement is prepared.
    void notaDefinizione(const QString& tabella, bool crea) { m_definizione = {tabella, crea}; }
    // The text being prepared (nullptr outside prepare).
    const QString* testoInPreparazione() const { return m_testo; }
    // Noted by the guard while a statement is prepared: an ALTER TABLE (whose own work
    // SQLite codes into it), and a read of a check pragma's table function on the
    // statement's behalf (in its text or in a view of the file), which may take no value.
    void notaAlter() { m_alter = true; }
    bool alterInPreparazione() const { return m_alter; }
    void notaLetturaControllo() { m_controllo = true; }
    // Whether the statement being stepped reads a check pragma's table function.
    bool passoLeggeControllo() const { return m_leggonoControlli.contains(statementBeingStepped()); }


private:
    void foreignThread() const;
    void reentered() const;
    void askedWhileStepped() const;

    QHash<QString, sqlite3_stmt*> m_cache;
    QHash<sqlite3_stmt*, Definizione> m_definizioni;
    Definizione m_definizione;
    QSet<sqlite3_stmt*> m_leggonoControlli;
    bool m_alter = false;
    bool m_controllo = false;
    const QString* m_testo = nullptr;
    const std::thread::id m_owner{std::this_thread::get_id()};
    mutable bool m_reported = false; // a release build says a broken rule once
};

// The statement guard of a connection: what the SQL text a statement carries may make
// the engine do. Saved queries come from the catalogue, a template or an update's
// database, and triggers and views are stored in the file, so all of it is outside input.
// * The engine's bookkeeping (the _jet_ tables, indexes and triggers) is read-only to the
//   statements callers write: they may read it, never change, drop or rename it, nor
//   rename a table into its names. A trigger or view of the file may not write it
//   either, whatever statement fires it: the engine's own included (the engine never
//   writes its records from a trigger; its yes/no triggers write the user's tables).
// * Callers' pragmas are allowed by a list: reading a table's or an index's definition
//   by its name, and the file's checks and flush setting without a value (a table
//   function given one, pragma_integrity_check(1), is refused when it runs). Every other
//   pragma is refused, as is a pragma's table function outside that list in a caller's
//   statement or in a trigger or view of the file.
// * The engine's names are its own by every route: no caller's statement makes a table,
//   view, index or trigger of one of them, temporary or not, nor a virtual table whose
//   own tables would take one, nor renames a table into one, however it spells the
//   table's name (the new name of ALTER TABLE ... RENAME TO, which SQLite does not tell
//   the guard, is read from the statement's text).
// * ATTACH and VACUUM INTO (another file) are refused to callers, and the functions
//   fts3_tokenizer and load_extension to every statement, where the file's own schema
//   calls them (a CHECK constraint, a default, a generated column, an index) included.
// The engine's own statements are otherwise not affected; a refusal is a fault of kind
// Refused with the engine's words.
void guardBookkeeping(Conn& c);
// Puts the engine's refusal in place of the functions fts3_tokenizer and load_extension
// on a connection, for where SQLite runs them without asking the guard; false when it
// could not.
bool refuseUnsafeFunctions(sqlite3* h);

// Steps a statement, as sqlite3_step. A statement not yet stepped that meets a
// transaction of another connection of this program (which ends only when the
// program's events run) is turned back by the busy handler; it then waits here,
// outside the step, letting events other than the user's run, and runs again, for up
// to a minute. No event runs inside a step.
int step(sqlite3_stmt* st);
// sqlite3_exec without a callback: each statement of `sql` stepped by step().
int execAll(sqlite3* h, const char* sql);

// The bound of a statement's work (engine_misura.h): installed on every connection, it
// looks at the statement step() is stepping every few thousand of SQLite's steps.
void boundStatements(sqlite3* h);
// Called by step(): a statement starts a run (it was not being stepped), a run has
// handed out a row, a run has ended (done or failed).
void statementStarts(sqlite3_stmt* st);
void statementRowOut(sqlite3_stmt* st);
void statementEnds(sqlite3_stmt* st);
// A statement is finalised: whatever was kept of its run goes.
void statementFinalized(sqlite3_stmt* st);
// The fault of the last statement of `h` stopped past its budget, when the code is the
// stop's (SQLITE_INTERRUPT) and the stop was the budget's.
bool budgetFault(sqlite3* h, int code, Fault* fault);
// While one lives, statements started on its thread are the engine's upkeep, not bounded.
class EngineUpkeep {
public:
    EngineUpkeep();
    ~EngineUpkeep();
    EngineUpkeep(const EngineUpkeep&) = delete;
    EngineUpkeep& operator=(const EngineUpkeep&) = delete;
};

// Watches the locks SQLite takes (its file system calls, through the VFS's own hook for
// them): whether the last lock asked on this thread was refused because the file
// system has no locks (ENOLCK), which SQLite reports as a busy file. Set up once,
// before the first connection.
void watchLocks();
bool lastLockRefusedByFileSystem();

// Reports a broken rule of a connection: to the hook when one is set, else fatally in a
// debug build or when the environment says VO_DB_RULES=fatal (the tests run so), else
// as a critical message.
void ruleBroken(const QString& message, bool& reported);

// Size of a text declaration ("TEXT(50)" gives 50); 0 when it names none.
int sizeFromDecl(const char* decl);
// Converts a value written into a field of the given Jet type the way Jet converted an
// assignment: a number given as text becomes that number (a point as decimal sign), a
// fractional value into a whole-number field is rounded half to even. A value the field
// cannot hold (text that is no number in a number field, a number outside the type's
// range) is refused with Jet's message. Null and yes/no values pass unchanged; a text
// too long for its field is refused when the row is written.
bool convertForField(QVariant& v, int jetType, int textSize, const QString& field, Fault* err);
// Whether convertForField would take the value as it is: Null, a value for a field that is
// no number or date, a yes/no, a 32-bit whole number for a Long. Saves the copy a
// conversion needs on the common path.
inline bool takenAsGiven(const QVariant& v, int jetType)
{
    switch (jetType) {
    case dbByte:
    case dbInteger:
    case dbLong:
    case dbCurrency:
    case dbSingle:
    case dbDouble:
    case dbDate: {
        const int id = v.typeId();
        return !v.isValid() || id == QMetaType::Bool || (jetType == dbLong && id == QMetaType::Int);
    }
    default:
        return true;
    }
}

// Binds a value; yes/no normalised to 0/1 when jetType is dbBoolean.
void bindValue(sqlite3_stmt* st, int index, const QVariant& v, int jetType = 0);
// bindValue for a statement run at once: a text goes in as UTF-8 held in `scratch`, which
// must stay as it is until the statement's bindings are cleared (SQLite then neither
// copies the text nor converts it again when it stores it).
void bindValueNow(sqlite3_stmt* st, int index, const QVariant& v, int jetType, QByteArray& scratch);
// Reads a column as the Jet type says (0 = by storage class).
QVariant readValue(sqlite3_stmt* st, int col, int jetType);
// What readValue reads, before it becomes a QVariant: a text or a blob is left where
// SQLite holds it (valid until the statement steps or the column is read again).
struct Cell {
    enum Kind : quint8 { Null, False, True, Int, Long, Real, Text, Blob };
    Kind kind = Null;
    qint64 i = 0;
    double d = 0;
    const char* p = nullptr;
    int n = 0;
};
Cell readCell(sqlite3_stmt* st, int col, int jetType);
QVariant toVariant(const Cell& c);
// The fault of the connection's last failed call, its kind from the extended result code.
Fault sqliteError(sqlite3* h);

// Resets a cached statement when the scope ends, so no statement stays active.
struct StmtGuard {
    sqlite3_stmt* st;
    explicit StmtGuard(sqlite3_stmt* s) : st(s) {}
    ~StmtGuard()
    {
        if (st) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    }
};

void logStatement(const QString& jet, const QString& sqlite);

void setHook(Database::LogHook hook);
void setRuleHook(Database::RuleHook hook);

// jetsql::translate with this connection's saved queries, reusing an earlier
// translation of the same text while every saved query it looked up still reads the
// same (a structure change made through any connection is seen at once). The fault of a
// look-up that could not be made (another program holding the file, a damaged page):
// a name that could not be looked up is never read as "no such query".
Esito<jetsql::Translation> translateCached(Conn& c, const QString& jet, bool withRowids);
// The same without the cache.
Esito<jetsql::Translation> translateOnce(Conn& c, const QString& jet, bool withRowids);

std::unique_ptr<Recordset> openRecordsetOn(std::shared_ptr<Conn> conn, const QString& source, int type, Fault* err);

// The SQL text of the saved query of that name, case-insensitively: nullopt when there
// is none; the fault when the look-up could not be made.
Esito<std::optional<QString>> savedQuerySql(Conn& c, const QString& name);
// The actual name of a table (case as stored): empty when there is none; the fault when
// the look-up could not be made.
Esito<QString> tableName(Conn& c, const QString& name);

// What a source of one word names (a record set's or forEachRow's source: a table's
// name, bracketed or not, or a saved query's): the table (its name as stored) or, when
// there is none, the saved query (its text). Neither for a source of more words or a
// name of neither; the fault when a look-up could not be made.
struct NamedSource {
    QString table;
    std::optional<QString> query;
};
Esito<NamedSource> sourceByName(Conn& c, const QString& source);

} // namespace db::detail
