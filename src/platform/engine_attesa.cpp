// Waits and locks: the bookkeeping of this program's transactions by file, the busy
// handler that tells them from another program's lock, the step that waits for the
// program's own transaction outside the statement, and the files the process has
// connections to, whose other descriptors wait for the last of them to close.

#include "platform/engine_attesa.h"
#include "platform/engine_conn.h"
#include "platform/engine_impl.h"
#include "platform/engine_traccia.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QThread>

#include <QFile>
#include <QPair>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace db::detail {

namespace {

// The process-wide bookkeeping below is made once and never destroyed: a connection or
// a lock's descriptor held by an object of static duration (the program's catalogue,
// its instance lock) is let go while the process ends, after the statics made during
// the run are already gone.

// Guards the lock bookkeeping below: a catalogue run reads on a thread of its own
// while the program's thread may begin or end transactions on the same file.
QMutex& lockBookkeeping()
{
    static QMutex* const m = new QMutex;
    return *m;
}

// Transactions open in this process, by database file: while one connection holds a
// transaction, a write from another connection of the program waits for it.
QHash<QString, int>& transactionsOpen()
{
    static auto* const open = new QHash<QString, int>;
    return *open;
}

// The connections that hold one of those transactions.
QSet<const Conn*>& transactionHolders()
{
    static auto* const holders = new QSet<const Conn*>;
    return *holders;
}

} // namespace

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

namespace {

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
std::atomic<OtherProgramWaitNotice> otherProgramWaitNotice{nullptr};

// Whether this is the thread of the program's event loop (its windows).
bool threadOfEvents()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// This thread's wait for a transaction of its own program (see busyWait and step):
// whether step() is running a statement, whether it is letting events run while it
// waits, and the connection whose statement the busy handler turned back because a
// connection of this program holds the file.
struct AttesaPropria {
    int passi = 0;
    bool eventi = false;
    Conn* respinta = nullptr;
    sqlite3_stmt* inCorso = nullptr; // the statement step() is stepping
    // The statement being stepped may be run again (it has handed out no row yet).
    bool rinviabile = false;
    // The statement was turned back for another program's lock, and since when its
    // wait runs (a statement run again keeps the time it has already waited).
    bool altrui = false;
    QElapsedTimer attesaAltrui;
};
AttesaPropria& attesaPropria()
{
    static thread_local AttesaPropria a;
    return a;
}

// The file system call SQLite locks with, as the VFS had it before the engine watched it.
sqlite3_syscall_ptr fcntlSotto = nullptr;

// Whether the last lock asked on this thread was refused for want of locks.
thread_local bool t_senzaBlocchi = false;

bool chiedeBlocco(int cmd)
{
    return cmd == F_SETLK || cmd == F_SETLKW || cmd == F_GETLK || cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW
           || cmd == F_OFD_GETLK;
}

// SQLite's fcntl: the call as it was, noting whether a lock was refused for want of locks.
int fcntlOsservato(int fd, int cmd, ...)
{
    va_list ap;
    va_start(ap, cmd);
    void* arg = va_arg(ap, void*); // as the C library's own fcntl reads it
    va_end(ap);
    const int rc = reinterpret_cast<int (*)(int, int, ...)>(fcntlSotto)(fd, cmd, arg);
    if (chiedeBlocco(cmd)) {
        const int e = errno;
        t_senzaBlocchi = rc != 0 && e == ENOLCK;
        errno = e;
    }
    return rc;
}

} // namespace

void watchLocks()
{
    static std::once_flag una;
    std::call_once(una, [] {
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall)
            return;
        fcntlSotto = vfs->xGetSystemCall(vfs, "fcntl");
        if (fcntlSotto
            && vfs->xSetSystemCall(vfs, "fcntl", reinterpret_cast<sqlite3_syscall_ptr>(&fcntlOsservato)) != SQLITE_OK)
            fcntlSotto = nullptr;
    });
}

bool lastLockRefusedByFileSystem() { return t_senzaBlocchi; }

// The wait when another connection holds the file. When a connection of this program
// holds a transaction on it, that transaction ends only when the program's events run
// (the program has one thread). No event runs inside a statement's step: the handler
// turns the statement back (busy), and step() below lets events other than the user's
// run outside it, then runs the statement again, for up to a minute. Where it cannot
// (no application, or events already running for an outer wait) the handler sleeps and
// tries again, as for another program. Any other holder is another program: wait up to 10 seconds
// (otherProgramLockWait), then the statement fails with "database is locked". On the
// thread of the program's windows that wait is made the same way, outside the step, so
// that the windows repaint and answer the window manager meanwhile; what the user types
// stays queued until the statement has run (or failed). One step of the program runs many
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
    AttesaPropria& a = attesaPropria();
    // A file system without locks refuses every lock: no wait would ever end otherwise.
    if (t_senzaBlocchi) {
        qCInfo(lcEngine) << "the file system refuses locks:" << c->path;
        return 0;
    }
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
        const qint64 waited = a.attesaAltrui.isValid() ? a.attesaAltrui.elapsed() : since.elapsed();
        if (waited > otherProgramWaitMs.load(std::memory_order_relaxed)) {
            held.insert(c->path, now + kPause);
            otherProgramWaitsRunOut.fetch_add(1, std::memory_order_relaxed);
            qCInfo(lcEngine) << "the wait for another program's lock ran out:" << c->path;
            return 0;
        }
    } else if (since.elapsed() > 60000) {
        return 0;
    }
    lock.unlock();
    if (ours && a.passi > 0 && !a.eventi && QCoreApplication::instance()) {
        a.respinta = const_cast<Conn*>(c);
        return 0;
    }
    if (!ours && a.passi > 0 && a.rinviabile && !a.eventi && threadOfEvents()) {
        a.respinta = const_cast<Conn*>(c);
        a.altrui = true;
        return 0;
    }
    sqlite3_sleep(attempt < 10 ? 1 : 10);
    return 1;
}

int step(sqlite3_stmt* st)
{
    AttesaPropria& a = attesaPropria();
    // Only a statement not yet stepped is run again: one that handed out rows would
    // hand them out twice.
    const bool nuovo = !sqlite3_stmt_busy(st);
    if (nuovo)
        statementStarts(st);
    ++a.passi;
    a.respinta = nullptr;
    sqlite3_stmt* const fuori = std::exchange(a.inCorso, st);
    // A statement stepped inside this one (a row's callback) keeps its own state.
    const bool rinviabileFuori = std::exchange(a.rinviabile, nuovo);
    const bool altruiFuori = std::exchange(a.altrui, false);
    QElapsedTimer attesaFuori = std::exchange(a.attesaAltrui, QElapsedTimer());
    bool avvisato = false;
    int rc = sqlite3_step(st);
    QElapsedTimer since;
    while (nuovo && (rc & 0xff) == SQLITE_BUSY && a.respinta) {
        Conn* c = std::exchange(a.respinta, nullptr);
        const bool altrui = std::exchange(a.altrui, false);
        // Another program's lock has a bound of its own (busyWait).
        if (!since.isValid())
            since.start();
        else if (!altrui && since.elapsed() > 60000)
            break;
        if (altrui && !a.attesaAltrui.isValid())
            a.attesaAltrui.start();
        if (altrui && !avvisato) {
            avvisato = true;
            if (OtherProgramWaitNotice avviso = otherProgramWaitNotice.load())
                avviso(true);
        }
        // The events run here may use any other connection (the one holding the
        // transaction must, to end it), never this one: its statement waits to run
        // again, and Conn::checkUse refuses a slot that would reset, finalise or step one
        // of its statements now. The user's input waits for the statement: a key typed
        // meanwhile reaches its box afterwards, in its order.
        a.eventi = true;
        c->waitingInStep = true;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        c->waitingInStep = false;
        a.eventi = false;
        // Another program's lock is tried less often than this program's own.
        sqlite3_sleep(altrui ? 10 : 1);
        sqlite3_reset(st); // the bindings stay
        rc = sqlite3_step(st);
    }
    if (avvisato)
        if (OtherProgramWaitNotice avviso = otherProgramWaitNotice.load())
            avviso(false);
    // The user's input held back while the events ran is let go only when the event loop
    // is next woken (Qt's X11 loop wakes for new events, not for those it held): woken
    // now, the keys typed meanwhile reach their boxes at the next events, in their order,
    // ahead of a message that would take them.
    if (since.isValid())
        if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
            d->wakeUp();
    if (rc == SQLITE_ROW)
        statementRowOut(st);
    else
        statementEnds(st);
    a.respinta = nullptr;
    a.inCorso = fuori;
    a.rinviabile = rinviabileFuori;
    a.altrui = altruiFuori;
    a.attesaAltrui = attesaFuori;
    --a.passi;
    return rc;
}

sqlite3_stmt* statementBeingStepped() { return attesaPropria().inCorso; }

int execAll(sqlite3* h, const char* sql)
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
            statementFinalized(st);
            sqlite3_finalize(st);
            return rc;
        }
        statementFinalized(st);
        rc = sqlite3_finalize(st);
        if (rc != SQLITE_OK)
            return rc;
    }
    return rc;
}

namespace {

// The database files this process has connections to, by device and inode, each with the
// descriptors of it that wait for the last connection to close. SQLite keeps its own
// descriptors of a file apart while another of its connections holds a lock on it; a
// descriptor of ours is kept until none of them is open at all.
struct FileInUso {
    int connessioni = 0;
    QVector<int> inAttesa;
};
using ChiaveFile = QPair<quint64, quint64>;

// Never destroyed, as the bookkeeping of transactions above.
QMutex& fileLock()
{
    static QMutex* const m = new QMutex;
    return *m;
}

QHash<ChiaveFile, FileInUso>& fileInUso()
{
    static auto* const files = new QHash<ChiaveFile, FileInUso>;
    return *files;
}

} // namespace

FileDb noteFileOpened(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    const FileDb file{quint64(st.st_dev), quint64(st.st_ino), true};
    const QMutexLocker lock(&fileLock());
    ++fileInUso()[{file.dispositivo, file.nodo}].connessioni;
    return file;
}

void noteFileClosed(FileDb& file)
{
    if (!file.noto)
        return;
    file.noto = false;
    QVector<int> daChiudere;
    {
        const QMutexLocker lock(&fileLock());
        const auto it = fileInUso().find({file.dispositivo, file.nodo});
        if (it == fileInUso().end() || --it->connessioni > 0)
            return;
        daChiudere = it->inAttesa;
        fileInUso().erase(it);
    }
    for (const int fd : std::as_const(daChiudere))
        ::close(fd);
}

} // namespace db::detail

namespace db {

void closeWhenUnused(int fd)
{
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        const QMutexLocker lock(&detail::fileLock());
        const auto it = detail::fileInUso().find({quint64(st.st_dev), quint64(st.st_ino)});
        if (it != detail::fileInUso().end()) {
            it->inAttesa.push_back(fd);
            return;
        }
    }
    ::close(fd);
}

int connectionsTo(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    const QMutexLocker lock(&detail::fileLock());
    return detail::fileInUso().value({quint64(st.st_dev), quint64(st.st_ino)}).connessioni;
}

using detail::otherProgramWaitMs;
using detail::otherProgramWaitNotice;
using detail::otherProgramWaitsRunOut;

void setOtherProgramWaitNotice(OtherProgramWaitNotice notice) { otherProgramWaitNotice.store(notice); }

void setOtherProgramLockWait(int milliseconds)
{
    otherProgramWaitMs.store(std::max(0, milliseconds), std::memory_order_relaxed);
}

int otherProgramLockWait() { return otherProgramWaitMs.load(std::memory_order_relaxed); }

int otherProgramLockWaitsRunOut() { return otherProgramWaitsRunOut.load(std::memory_order_relaxed); }

} // namespace db
