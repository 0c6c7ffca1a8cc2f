#include "platform/sostituzione.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>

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

// The temporaries' name for `percorso` less its six-character tail: hidden, the name
// kept where the name's length allows it, then the marker.
QByteArray prefissoTemporaneo(const QString& percorso)
{
    const QFileInfo fi(percorso);
    QByteArray base = nomeFs(fi.fileName());
    const QByteArray marca(kMarcaTemporaneo);
    const qsizetype posto = NAME_MAX - 1 - marca.size() - kCoda;
    if (base.size() > posto)
        base.truncate(posto);
    return nomeFs(fi.path()) + "/." + base + marca;
}

// The rights of a file put at `destinazione` when none are imposed: those of the file it
// replaces, or `nuovo` less the umask when there is none.
mode_t modoDiSostituzione(const QByteArray& destinazione, mode_t nuovo)
{
    struct stat st;
    if (::stat(destinazione.constData(), &st) == 0)
        return st.st_mode & 07777;
    const mode_t maschera = ::umask(0);
    ::umask(maschera);
    return nuovo & ~maschera;
}

} // namespace

namespace {

// True when the environment variable `variabile` names `punto`: a list separated by
// commas, each "punto" (every time it is reached) or "punto#n" (the n-th time).
bool nominato(const char* variabile, const QString& punto)
{
    // Read at every point: a test's child process sets it after the parent has run.
    const QString lista = qEnvironmentVariable(variabile);
    if (lista.isEmpty())
        return false;
    static QMutex guardia;
    static QHash<QString, int> raggiunti;
    const QMutexLocker chiuso(&guardia);
    bool si = false;
    for (const QString& voce : lista.split(QLatin1Char(','))) {
        const qsizetype cancelletto = voce.indexOf(QLatin1Char('#'));
        if (voce.left(cancelletto) != punto)
            continue;
        if (cancelletto < 0 || ++raggiunti[QLatin1String(variabile) + voce] == voce.mid(cancelletto + 1).toInt())
            si = true;
    }
    return si;
}

} // namespace

void puntoDiProva(const QString& punto)
{
    if (qEnvironmentVariableIsSet("VOSTREL_PROVA_TRACCIA")) {
        std::printf("punto %s\n", qPrintable(punto));
        std::fflush(stdout);
    }
    if (!nominato("VOSTREL_PROVA_INTERRUZIONE", punto))
        return;
    if (qEnvironmentVariableIsSet("VOSTREL_PROVA_FERMA")) {
        std::printf("fermo %s\n", qPrintable(punto));
        std::fflush(stdout);
        ::raise(SIGSTOP);
        return;
    }
    ::raise(SIGKILL);
}

bool guastoDiProva(const QString& punto) { return nominato("VOSTREL_PROVA_GUASTO", punto); }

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

int removeOurTemporaries(const QString& folder, const QString& of)
{
    int tolti = 0;
    const QString prefisso = of.isEmpty()
                                 ? QString()
                                 : QFileInfo(QFile::decodeName(prefissoTemporaneo(folder + u'/' + of))).fileName();
    const QStringList nomi = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& n : nomi) {
        if (!isOurTemporary(n) || !n.startsWith(prefisso))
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
    QByteArray modello = prefissoTemporaneo(percorso_) + QByteArray(kCoda, 'X');
    const int fd = ::mkostemp(modello.data(), O_CLOEXEC);
    if (fd < 0)
        return faultFromErrno(errno, percorso_);
    // mkostemp makes it 0600: the rights are set at commit.
    fd_ = fd;
    temporaneo_ = QFile::decodeName(modello);
    return {};
}

esito::Esito<void> Replacement::reserveName()
{
    if (auto e = open(); !e.ok())
        return e;
    // The name stays ours: nothing else makes names with the marker.
    ::close(fd_);
    fd_ = -1;
    if (::unlink(nomeFs(temporaneo_).constData()) != 0) {
        const int e = errno;
        abandon();
        return faultFromErrno(e, percorso_);
    }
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

esito::Esito<void> Replacement::finishWriting()
{
    if (temporaneo_.isEmpty())
        return esito::Fault{esito::ErrorKind::Io, EBADF, percorso_ + QStringLiteral(": not open")};
    if (scritto_)
        return {};
    const QByteArray tmp = nomeFs(temporaneo_), dest = nomeFs(percorso_);
    // A library that wrote the temporary by its name closed its own descriptor; ours
    // still names the same file, and a sync through any descriptor reaches its data. A
    // writer that made the file itself (reserveName) left us none: it is opened here,
    // and only as the plain file it must be.
    if (fd_ < 0) {
        fd_ = ::open(tmp.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat fatto;
        if (fd_ < 0 || ::fstat(fd_, &fatto) != 0 || !S_ISREG(fatto.st_mode)) {
            const int e = fd_ < 0 ? errno : EINVAL;
            abandon();
            return faultFromErrno(e, percorso_);
        }
    }
    const mode_t modo = modoEsatto_ ? modoNuovo_ : modoDiSostituzione(dest, modoNuovo_);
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
    scritto_ = true;
    return {};
}

esito::Esito<void> Replacement::commit()
{
    if (auto e = finishWriting(); !e.ok())
        return e;
    const QByteArray tmp = nomeFs(temporaneo_), dest = nomeFs(percorso_);
    puntoDiProva(QStringLiteral("sostituzione:rinomina"));
    if (std::rename(tmp.constData(), dest.constData()) != 0) {
        const int e = errno;
        abandon();
        return faultFromErrno(e, percorso_);
    }
    temporaneo_.clear();
    scritto_ = false;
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
    scritto_ = false;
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

esito::Esito<void> replaceWithCopy(const QString& path, const QString& source, CopyRights rights)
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
    mode_t modo = rights.keepExisting ? modoDiSostituzione(nomeFs(path), st.st_mode & 07777) : st.st_mode & 07777;
    modo |= rights.added & 07777;
    if (rights.executable)
        modo |= (modo & (S_IRUSR | S_IRGRP | S_IROTH)) >> 2;
    Replacement r(path);
    r.setExactMode(modo);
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

esito::Esito<void> replaceWithLink(const QString& path, const QString& source)
{
    // A name as the replacement's temporaries have, so that a sweep finds it after a kill.
    static const char kCifre[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray tmp;
    for (int tentativo = 0;; ++tentativo) {
        QByteArray coda(kCoda, 'X');
        for (char& c : coda)
            c = kCifre[QRandomGenerator::global()->bounded(int(sizeof kCifre - 1))];
        tmp = prefissoTemporaneo(path) + coda;
        if (::link(nomeFs(source).constData(), tmp.constData()) == 0)
            break;
        if (errno != EEXIST || tentativo >= 100)
            return faultFromErrno(errno, path);
    }
    puntoDiProva(QStringLiteral("sostituzione:rinomina"));
    if (std::rename(tmp.constData(), nomeFs(path).constData()) != 0) {
        const int e = errno;
        ::unlink(tmp.constData());
        return faultFromErrno(e, path);
    }
    // A rename between two names of one file does nothing: the temporary name stays.
    ::unlink(tmp.constData());
    return syncFolder(QFileInfo(path).path());
}

} // namespace files
