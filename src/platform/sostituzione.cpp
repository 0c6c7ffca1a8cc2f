#include "platform/sostituzione.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

QByteArray nomeFs(const QString& p) { return QFile::encodeName(p); }

bool scriviTutto(int fd, const char* p, qsizetype resta)
{
    while (resta > 0) {
        const ssize_t n = ::write(fd, p, size_t(resta));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        p += n;
        resta -= n;
    }
    return true;
}

constexpr int kCoda = 6; // the XXXXXX of mkostemp

} // namespace

void puntoDiProva(const QString& punto)
{
    // Read at every point: a test's child process sets it after the parent has run.
    const QString atteso = qEnvironmentVariable("VOSTREL_PROVA_INTERRUZIONE");
    if (atteso.isEmpty() || atteso != punto)
        return;
    if (qEnvironmentVariableIsSet("VOSTREL_PROVA_FERMA")) {
        std::printf("fermo %s\n", qPrintable(punto));
        std::fflush(stdout);
        ::raise(SIGSTOP);
        return;
    }
    ::raise(SIGKILL);
}

esito::Fault faultFromErrno(int err, const QString& what)
{
    esito::ErrorKind k = esito::ErrorKind::Io;
    if (err == ENOSPC || err == EDQUOT)
        k = esito::ErrorKind::DiskFull;
    else if (err == EACCES || err == EPERM || err == EROFS)
        k = esito::ErrorKind::ReadOnly;
    return esito::Fault{k, err, what + QStringLiteral(": ") + qt_error_string(err)};
}

bool isOurTemporary(const QString& fileName)
{
    static const QString marca = QString::fromLatin1(kMarcaTemporaneo);
    if (!fileName.startsWith(QLatin1Char('.')) || fileName.size() < marca.size() + kCoda)
        return false;
    const qsizetype at = fileName.size() - kCoda - marca.size();
    if (fileName.mid(at, marca.size()) != marca)
        return false;
    for (qsizetype i = fileName.size() - kCoda; i < fileName.size(); ++i) {
        const QChar c = fileName.at(i);
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            return false;
    }
    return true;
}

int removeOurTemporaries(const QString& folder)
{
    int tolti = 0;
    const QStringList nomi = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& n : nomi) {
        if (!isOurTemporary(n))
            continue;
        const QString p = QDir(folder).filePath(n);
        struct stat st;
        // Only regular files: a link or anything else under such a name was not made here.
        if (::lstat(nomeFs(p).constData(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(nomeFs(p).constData()) == 0)
            ++tolti;
    }
    if (tolti > 0)
        (void)syncFolder(folder);
    return tolti;
}

esito::Esito<void> syncFolder(const QString& folder)
{
    const int fd = ::open(nomeFs(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return faultFromErrno(errno, folder);
    const bool ok = ::fsync(fd) == 0;
    const int e = errno;
    ::close(fd);
    if (!ok)
        return faultFromErrno(e, folder);
    return {};
}

Replacement::Replacement(QString path, mode_t newMode) : percorso_(std::move(path)), modoNuovo_(newMode) {}

Replacement::~Replacement() { abandon(); }

esito::Esito<void> Replacement::open()
{
    abandon();
    const QFileInfo fi(percorso_);
    QByteArray base = nomeFs(fi.fileName());
    const QByteArray marca(kMarcaTemporaneo);
    // Hidden, the name kept where the name's length allows it, then the marker.
    const qsizetype posto = NAME_MAX - 1 - marca.size() - kCoda;
    if (base.size() > posto)
        base.truncate(posto);
    QByteArray modello = nomeFs(fi.path()) + "/." + base + marca + QByteArray(kCoda, 'X');
    const int fd = ::mkostemp(modello.data(), O_CLOEXEC);
    if (fd < 0)
        return faultFromErrno(errno, percorso_);
    // mkostemp makes it 0600: the rights are set at commit.
    fd_ = fd;
    temporaneo_ = QFile::decodeName(modello);
    return {};
}

esito::Esito<void> Replacement::write(const QByteArray& data)
{
    if (fd_ < 0)
        return esito::Fault{esito::ErrorKind::Io, EBADF, percorso_ + QStringLiteral(": not open")};
    if (!scriviTutto(fd_, data.constData(), data.size()))
        return faultFromErrno(errno, percorso_);
    return {};
}

esito::Esito<void> Replacement::commit()
{
    if (temporaneo_.isEmpty())
        return esito::Fault{esito::ErrorKind::Io, EBADF, percorso_ + QStringLiteral(": not open")};
    const QByteArray tmp = nomeFs(temporaneo_), dest = nomeFs(percorso_);
    // A library that wrote the temporary by its name closed its own descriptor; ours
    // still names the same file, and a sync through any descriptor reaches its data.
    mode_t modo = modoNuovo_;
    struct stat st;
    if (modoEsatto_) {
        modo = modoNuovo_;
    } else if (::stat(dest.constData(), &st) == 0) {
        modo = st.st_mode & 07777;
    } else {
        const mode_t maschera = ::umask(0);
        ::umask(maschera);
        modo = modoNuovo_ & ~maschera;
    }
    puntoDiProva(QStringLiteral("sostituzione:scritto"));
    if (::fchmod(fd_, modo) != 0 || ::fsync(fd_) != 0) {
        const int e = errno;
        abandon();
        return faultFromErrno(e, percorso_);
    }
    const int chiusura = ::close(fd_);
    const int eChiusura = errno;
    fd_ = -1;
    if (chiusura != 0) {
        abandon();
        return faultFromErrno(eChiusura, percorso_);
    }
    puntoDiProva(QStringLiteral("sostituzione:rinomina"));
    if (std::rename(tmp.constData(), dest.constData()) != 0) {
        const int e = errno;
        abandon();
        return faultFromErrno(e, percorso_);
    }
    temporaneo_.clear();
    puntoDiProva(QStringLiteral("sostituzione:rinominato"));
    return syncFolder(QFileInfo(percorso_).path());
}

void Replacement::abandon()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporaneo_.isEmpty()) {
        ::unlink(nomeFs(temporaneo_).constData());
        temporaneo_.clear();
    }
}

esito::Esito<void> replaceWhole(const QString& path, const QByteArray& data, mode_t newMode)
{
    Replacement r(path, newMode);
    if (auto e = r.open(); !e.ok())
        return e;
    if (auto e = r.write(data); !e.ok())
        return e;
    return r.commit();
}

esito::Esito<void> replaceWithCopy(const QString& path, const QString& source)
{
    const int in = ::open(nomeFs(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return faultFromErrno(errno, source);
    struct stat st;
    const bool letto = ::fstat(in, &st) == 0;
    if (!letto || !S_ISREG(st.st_mode)) {
        const int e = letto ? EINVAL : errno;
        ::close(in);
        return faultFromErrno(e, source);
    }
    Replacement r(path);
    r.setExactMode(st.st_mode & 07777);
    if (auto e = r.open(); !e.ok()) {
        ::close(in);
        return e;
    }
    QByteArray pezzo(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in, pezzo.data(), size_t(pezzo.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int e = errno;
            ::close(in);
            return faultFromErrno(e, source);
        }
        if (n == 0)
            break;
        if (!scriviTutto(r.fd(), pezzo.constData(), n)) {
            const int e = errno;
            ::close(in);
            return faultFromErrno(e, path);
        }
    }
    ::close(in);
    return r.commit();
}

} // namespace files
