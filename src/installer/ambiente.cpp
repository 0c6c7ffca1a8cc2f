#include "installer/ambiente.h"

#include "platform/shell.h"

#include <QCoreApplication>
#include <QFile>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace installer {

bool AvvioDesktop::avvia(const QString& programma, const QStringList& argomenti, Finestra)
{
    return shell::startProgram(programma, argomenti);
}

QString PercorsiAppFile::leggi(const QString& nome) { return shell::appPath(nome); }

QString SistemaLinux::cartellaSistema() const { return QCoreApplication::applicationDirPath(); }

namespace {

// One entry: the group, and group read/write (search and set-group-id for folders).
// Links are never followed.
bool concediUno(const std::filesystem::path& p, gid_t gid)
{
    const QByteArray nome = QFile::encodeName(QString::fromStdString(p.string()));
    struct stat st;
    if (::lstat(nome.constData(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode))
        return true;
    bool ok = st.st_gid == gid || ::lchown(nome.constData(), uid_t(-1), gid) == 0;
    mode_t modo = st.st_mode & 07777;
    if (S_ISDIR(st.st_mode))
        modo |= S_IRWXG | S_ISGID;
    else
        modo |= S_IRGRP | S_IWGRP | ((st.st_mode & S_IXUSR) ? S_IXGRP : 0);
    if (modo != (st.st_mode & 07777))
        ok = ::chmod(nome.constData(), modo) == 0 && ok;
    return ok;
}

bool concediSotto(const std::filesystem::path& p, gid_t gid)
{
    bool ok = concediUno(p, gid);
    std::error_code ec;
    if (std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::directory)
        return ok;
    for (std::filesystem::directory_iterator it(p, ec), fine; !ec && it != fine; it.increment(ec))
        ok = concediSotto(it->path(), gid) && ok;
    return ok && !ec;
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
    return concediSotto(std::filesystem::path(QFile::encodeName(cartella).toStdString()), g->gr_gid);
}

} // namespace installer
