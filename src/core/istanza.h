#pragma once
// One catalogue program per catalogue file: two would share its work table RISRICERCA,
// and each would list the other's results.
//
// The lock is a kernel lock on the catalogue file itself, so every name of the file
// meets it: the file's own path, a symbolic link to it or to its folder, a hard link in
// another program folder. A holder that is killed loses it at once, and no file is left
// behind. It is a lock of the open file (F_OFD_SETLK) on one byte past the bytes SQLite
// locks, so it never meets the engine's own locks, in this process or in another, on a
// local disk or a network one.
//
// Closing any descriptor of a file lets go of every POSIX lock the process holds on it,
// the engine's included: the descriptor is kept for the whole run, and the one a lock
// that goes (or was not taken) leaves behind is closed only once no connection of this
// process has the file open (db::closeWhenUnused).

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include <sys/types.h>

namespace istanza {

class Blocco {
public:
    enum class Stato {
        Preso,      // held until the object goes
        Occupato,   // another program holds the file
        NonProvato, // the file cannot be opened for writing, or locked, here
    };

    // Tries once, without waiting, to lock the file at `file`. A second object of the
    // same process on the same file does not get it either.
    explicit Blocco(const QString& file);
    ~Blocco();
    Blocco(const Blocco&) = delete;
    Blocco& operator=(const Blocco&) = delete;

    Stato stato() const { return stato_; }
    // Whether `file` names the file this object holds (its device and inode).
    bool su(const QString& file) const;

private:
    int fd_ = -1;
    Stato stato_ = Stato::NonProvato;
    dev_t dispositivo_ = 0;
    ino_t nodo_ = 0;
};

// The instance locks of the catalogue files a program replaces, merges or removes (an
// update's install and its undo, the data package), so that no catalogue runs on one
// meanwhile, from this program folder or from another that reaches the file through a
// link, and none starts on one. Each file is the one its path leads to, through any link.
class Blocchi {
public:
    Blocchi() = default;
    Blocchi(const Blocchi&) = delete;
    Blocchi& operator=(const Blocchi&) = delete;

    // Locks each file of `file` that is there (a regular file) and not held yet, by this
    // set or by `giaNostro` (the catalogue's own lock of this process). False when
    // another program holds one: the rest stay as they are, held or not, for a later try.
    // A file that cannot be opened for writing here is not locked, and no failure (no
    // catalogue can run on it either).
    bool prendi(const QStringList& file, const Blocco* giaNostro = nullptr);
    // Whether `file` names a file this set holds.
    bool tiene(const QString& file) const;
    // Every lock let go (their descriptors as Blocco lets them go).
    void lascia() { blocchi_.clear(); }

private:
    std::vector<std::unique_ptr<Blocco>> blocchi_;
};

} // namespace istanza
