#include "core/istanza.h"

#include "platform/engine_attesa.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace istanza {

namespace {
// SQLite locks the bytes from 1 GiB to 1 GiB + 512 of a database file; the program's
// byte lies well past them (a lock needs no data there).
constexpr off_t kByte = (off_t(1) << 30) + 4096;
} // namespace

Blocco::Blocco(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat st {};
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kByte;
    fl.l_len = 1;
    if (::fstat(fd, &st) != 0) {
        db::closeWhenUnused(fd);
        return;
    }
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        if (errno == EAGAIN || errno == EACCES)
            stato_ = Stato::Occupato;
        db::closeWhenUnused(fd);
        return;
    }
    fd_ = fd;
    stato_ = Stato::Preso;
    dispositivo_ = st.st_dev;
    nodo_ = st.st_ino;
}

Blocco::~Blocco()
{
    if (fd_ < 0)
        return;
    // The lock goes now; the descriptor only once no connection of the process has the
    // file open (closing it would let go of their locks too).
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kByte;
    fl.l_len = 1;
    ::fcntl(fd_, F_OFD_SETLK, &fl);
    db::closeWhenUnused(fd_);
}

bool Blocco::su(const QString& file) const
{
    struct stat st {};
    return fd_ >= 0 && ::stat(QFile::encodeName(file).constData(), &st) == 0 && st.st_dev == dispositivo_
           && st.st_ino == nodo_;
}

bool Blocchi::prendi(const QStringList& file, const Blocco* giaNostro)
{
    for (const QString& f : file) {
        struct stat st {};
        // Only a regular file: the path is never opened for anything else (a FIFO or a
        // device under a file's name).
        if (::stat(QFile::encodeName(f).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (tiene(f) || (giaNostro && giaNostro->su(f)))
            continue;
        auto b = std::make_unique<Blocco>(f);
        if (b->stato() == Blocco::Stato::Occupato)
            return false;
        if (b->stato() == Blocco::Stato::Preso)
            blocchi_.push_back(std::move(b));
    }
    return true;
}

bool Blocchi::tiene(const QString& file) const
{
    for (const auto& b : blocchi_)
        if (b->su(file))
            return true;
    return false;
}

} // namespace istanza
