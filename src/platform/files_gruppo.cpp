#include "platform/files_gruppo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

// The folder's group when the folder is shared with it.
bool gruppoCondiviso(const QString& folder, gid_t* gid)
{
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if ((st.st_mode & S_ISGID) == 0 || (st.st_mode & S_IWGRP) == 0)
        return false;
    *gid = st.st_gid;
    return true;
}

// The rights `st` should have in `folder`; its own when nothing is to be given.
mode_t dirittiIn(const QString& folder, const struct stat& st)
{
    const mode_t ora = st.st_mode & 07777;
    gid_t gid = 0;
    if (st.st_uid != ::geteuid() || !gruppoCondiviso(folder, &gid) || st.st_gid != gid)
        return ora;
    return withGroupShare(ora, S_ISDIR(st.st_mode));
}

} // namespace

mode_t withGroupShare(mode_t mode, bool folder)
{
    if (folder)
        return mode | S_IRWXG | S_ISGID;
    return mode | S_IRGRP | S_IWGRP | ((mode & S_IXUSR) ? S_IXGRP : 0);
}

mode_t modeForNew(const QString& folder, mode_t mode, gid_t gid)
{
    gid_t suo = 0;
    if (!gruppoCondiviso(folder, &suo) || gid != suo)
        return mode;
    return withGroupShare(mode, false);
}

bool shareMade(int fd, const QString& folder)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    const mode_t modo = dirittiIn(folder, st);
    return modo == (st.st_mode & 07777) || ::fchmod(fd, modo) == 0;
}

bool shareMade(const QString& path)
{
    const QString pulito = QDir::cleanPath(path);
    // Opened for its path alone and never through a link; its rights are changed through
    // its name in /proc, which stands for the very file opened.
    const int fd = ::open(QFile::encodeName(pulito).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISLNK(st.st_mode)) {
        const mode_t modo = dirittiIn(QFileInfo(pulito).path(), st);
        const QByteArray viaProc = "/proc/self/fd/" + QByteArray::number(fd);
        ok = modo == (st.st_mode & 07777) || ::chmod(viaProc.constData(), modo) == 0;
    }
    ::close(fd);
    return ok;
}

bool makeFolder(const QString& path)
{
    const QString pulito = QDir::cleanPath(path);
    if (::mkdir(QFile::encodeName(pulito).constData(), 0777) != 0)
        return false;
    return shareMade(pulito);
}

bool makePath(const QString& path)
{
    const QString pulito = QDir::cleanPath(QDir(path).absolutePath());
    QStringList mancanti;
    for (QString c = pulito; !QFileInfo(c).isDir();) {
        if (QFileInfo::exists(c) || QFileInfo(c).isSymLink()) {
            errno = ENOTDIR;
            return false;
        }
        mancanti.prepend(c);
        const QString madre = QFileInfo(c).path();
        if (madre == c)
            break;
        c = madre;
    }
    for (const QString& c : mancanti) {
        if (makeFolder(c))
            continue;
        // One made meanwhile by another program will do as well; else the system's reason.
        const int e = errno;
        if (!QFileInfo(c).isDir()) {
            errno = e;
            return false;
        }
    }
    return QFileInfo(pulito).isDir();
}

} // namespace files
