#include "installer/ambiente.h"

#include "platform/shell.h"
#include "platform/sostituzione.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace installer {

bool AvvioDesktop::avvia(const QString& programma, const QStringList& argomenti, Finestra)
{
    return shell::startProgram(programma, argomenti);
}

QString PercorsiAppFile::leggi(const QString& nome) { return shell::appPath(nome); }

QString SistemaLinux::cartellaSistema() const { return QCoreApplication::applicationDirPath(); }

namespace {


// `nome` in the folder open as `base`, and everything below it when it is a folder: the
// group, and group read/write (search and set-group-id for folders). Each entry is
// opened without following a link, and its group and rights are changed through what
// was opened: a link is left alone, and one put in an entry's place meanwhile is never
// followed.
bool concediSotto(int base, const char* nome, gid_t gid)
{
    const int fd = ::openat(base, nome, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok || S_ISLNK(st.st_mode)) {
        ::close(fd);
        return ok;
    }
    ok = st.st_gid == gid || ::fchownat(fd, "", uid_t(-1), gid, AT_EMPTY_PATH) == 0;
    mode_t modo = st.st_mode & 07777;
    if (S_ISDIR(st.st_mode))
        modo |= S_IRWXG | S_ISGID;
    else
        modo |= S_IRGRP | S_IWGRP | ((st.st_mode & S_IXUSR) ? S_IXGRP : 0);
    // A descriptor opened for its path alone changes rights through its name in /proc,
    // which stands for the very file opened.
    const QByteArray viaProc = "/proc/self/fd/" + QByteArray::number(fd);
    if (modo != (st.st_mode & 07777))
        ok = ::chmod(viaProc.constData(), modo) == 0 && ok;
    if (S_ISDIR(st.st_mode)) {
        const int lettura = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::vector<QByteArray> nomi;
        ok = lettura >= 0 && files::nomiIn(lettura, &nomi) && ok;
        for (const QByteArray& n : nomi)
            ok = concediSotto(lettura, n.constData(), gid) && ok;
        if (lettura >= 0)
            ::close(lettura);
    }
    ::close(fd);
    return ok;
}

} // namespace

bool PermessiGruppo::concedi(const QString& cartella)
{
    if (cartella.isEmpty())
        return false;
    const QByteArray nome = gruppo_.toLocal8Bit();
    // NOLINTNEXTLINE(concurrency-mt-unsafe): the installer asks from its one thread only
    const struct group* g = ::getgrnam(nome.constData());
    if (!g)
        return false;
    // Without a trailing separator, which would have a link at the folder followed.
    return concediSotto(AT_FDCWD, QFile::encodeName(QDir::cleanPath(cartella)).constData(), g->gr_gid);
}

} // namespace installer
