#pragma once
// A fault as one value, and the result of a step that can fail.
//
// A fault is found where a step fails and travels from there as a value: its kind
// (what the caller tells the user from), the code of the library that refused (0 when
// the program refused for its own reasons) and the words. A layer that says more keeps
// the kind and the code and only changes the words (Fault::wrapped). Nothing finds a
// kind from the words.
//
// These are the program's own, not the database's: the installer, which has no
// database, returns them too. Namespace db names them as well (at the end of this file),
// so the database layer and its callers keep writing db::Fault and db::Esito.
//
// Esito<T> is the outcome of a function that can fail for a reason: a value, or the
// fault that stopped it. No exceptions: ok() says which, fault() is the fault (kind None
// when it succeeded), value() the value.
//
// value() after a fault is a programming error, whatever the build: the program stops
// there with the fault's words (qFatal). A default value made up in its place would be
// read, shown or written on as if the step had worked; a caller asks ok() first.

#include <QDebug>
#include <QString>

#include <cstdlib>
#include <type_traits>
#include <utility>

namespace esito {

// What kind of fault a failed step met.
enum class ErrorKind {
    None,       // no error
    Busy,       // another process holds a lock on the file (busy, locked, a lock wait ran out)
    Damaged,    // the file is no database, or a page of it is damaged (corrupt, notadb)
    ReadOnly,   // the file or its folder cannot be written (readonly, perm, auth)
    DiskFull,   // the disk has no room left (full)
    Io,         // the file could not be read or written, or opened (ioerr, cantopen)
    Constraint, // a row broke a rule of its table (a key, a field's size or type)
    Refused,    // the engine refused a value or a statement (a value a field cannot take,
                // the engine's own records written by a statement)
    Missing,    // a table, field, index or saved query of that name does not exist
    TooLarge,   // a result larger than the program reads into memory (db::recordsetBudget)
    Other,      // any other fault of the statement itself (SQL, a closed database)
};

// True for the kinds that are faults of the file or of its access, not of the statement.
inline bool isFileFault(ErrorKind k)
{
    return k == ErrorKind::Busy || k == ErrorKind::Damaged || k == ErrorKind::ReadOnly || k == ErrorKind::DiskFull
           || k == ErrorKind::Io;
}

// One fault: its kind, the refusing library's code (SQLite's extended result code; 0
// when the program itself refused) and the text the user may be shown. Kind None (and
// no text) means no fault.
struct Fault {
    ErrorKind kind = ErrorKind::None;
    int code = 0;
    QString text;

    // A fault said in words only, of the given kind (Other by default); no fault for an
    // empty text.
    static Fault said(const QString& words, ErrorKind k = ErrorKind::Other)
    {
        return words.isEmpty() ? Fault{} : Fault{k, 0, words};
    }
    // The same fault in other words: kind and code kept (a fault that had no kind
    // becomes Other, since the words now say something failed).
    Fault wrapped(const QString& words) const
    {
        return Fault{kind == ErrorKind::None ? ErrorKind::Other : kind, code, words};
    }
    bool none() const { return kind == ErrorKind::None; }
    bool isFileFault() const { return esito::isFileFault(kind); }
};

// A fault in a trace or a debug message: its words.
inline QDebug operator<<(QDebug d, const Fault& f) { return d << f.text; }

namespace detail {
// Stops the program: value() was asked of an outcome that failed.
[[noreturn]] inline void valueAfterFault(const Fault& f)
{
    qFatal("Esito::value() after a fault: %s", qUtf8Printable(f.text));
    std::abort(); // qFatal does not return; said for the compilers that do not know it
}
} // namespace detail

// The outcome of a step that yields a T: the value, or the fault.
template <class T> class [[nodiscard]] Esito {
    static_assert(std::is_default_constructible_v<T>, "an Esito holds a default value beside its fault");

public:
    Esito(T value) : m_value(std::move(value)) {}
    // A fault; one without a kind still counts as a failure (Other).
    Esito(Fault fault) : m_fault(std::move(fault))
    {
        if (m_fault.kind == ErrorKind::None)
            m_fault.kind = ErrorKind::Other;
    }

    bool ok() const { return m_fault.kind == ErrorKind::None; }
    const Fault& fault() const { return m_fault; }
    T& value() &
    {
        expectValue();
        return m_value;
    }
    const T& value() const&
    {
        expectValue();
        return m_value;
    }
    T&& value() &&
    {
        expectValue();
        return std::move(m_value);
    }

private:
    void expectValue() const
    {
        if (!ok()) [[unlikely]]
            detail::valueAfterFault(m_fault);
    }

    T m_value{};
    Fault m_fault;
};

// The outcome of a step that yields nothing: success (Esito<void>{}) or the fault.
template <> class [[nodiscard]] Esito<void> {
public:
    Esito() = default;
    Esito(Fault fault) : m_fault(std::move(fault))
    {
        if (m_fault.kind == ErrorKind::None)
            m_fault.kind = ErrorKind::Other;
    }

    bool ok() const { return m_fault.kind == ErrorKind::None; }
    const Fault& fault() const { return m_fault; }

private:
    Fault m_fault;
};

} // namespace esito

// The database layer's names for the same types.
namespace db {
using esito::ErrorKind;
using esito::Esito;
using esito::Fault;
using esito::isFileFault;
} // namespace db
