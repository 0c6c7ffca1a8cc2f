#include "platform/sostituzione.h"

#include "platform/files.h"
#include "platform/files_gruppo.h"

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
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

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

// The process's umask as it was when the program started: asking the system for it
// means setting it, which must not happen while another thread may be creating a file
// (it would get no umask at all). Read here, before main and any thread.
const mode_t kMascheraAllAvvio = [] {
    const mode_t m = ::umask(022);
    ::umask(m);
    return m;
}();

// The process's umask now, read without changing it (the kernel shows it among the
// process's status); the one it started with where that cannot be read.
mode_t mascheraProcesso()
{
    QFile stato(QStringLiteral("/proc/self/status"));
    if (stato.open(QIODevice::ReadOnly)) {
        for (QByteArray riga = stato.readLine(); !riga.isEmpty(); riga = stato.readLine()) {
            if (!riga.startsWith("Umask:"))
                continue;
            bool ok = false;
            const uint m = riga.mid(6).trimmed().toUInt(&ok, 8);
            if (ok && m <= 0777)
                return mode_t(m);
            break;
        }
    }
    return kMascheraAllAvvio;
}

// The rights of a file put at `destinazione` when none are imposed: those of the file it
// replaces, or `nuovo` less the umask when there is none.
mode_t modoDiSostituzione(const QByteArray& destinazione, mode_t nuovo)
{
    struct stat st;
    if (::stat(destinazione.constData(), &st) == 0)
        return st.st_mode & 07777;
    return nuovo & ~mascheraProcesso();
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

namespace {

// A descriptor, closed when it goes.
class Descrittore {
public:
    explicit Descrittore(int fd = -1) : fd_(fd) {}
    ~Descrittore()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descrittore(const Descrittore&) = delete;
    Descrittore& operator=(const Descrittore&) = delete;
    Descrittore(Descrittore&& altro) noexcept : fd_(std::exchange(altro.fd_, -1)) {}
    Descrittore& operator=(Descrittore&& altro) noexcept
    {
        if (this != &altro) {
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = std::exchange(altro.fd_, -1);
        }
        return *this;
    }
    int fd() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// A folder below the one open as `base`, never through a link: a link (or anything but a
// folder) put under the name fails with ENOTDIR.
Descrittore apriCartellaIn(int base, const char* nome)
{
    return Descrittore(::openat(base, nome, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool eCollegamento(int base, const char* nome)
{
    struct stat st;
    return ::fstatat(base, nome, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}


// Where a removal works: the folder that holds the path's last part, open, and that part.
struct Posto {
    Descrittore cartella;
    QByteArray nome;
    int errore = 0;       // why the folder could not be reached (ELOOP: through a link)
    bool assente = false; // a folder on the way is not there: nothing is at the path
};

// The folder holding `path`'s last part. Without `within` it is opened as the system
// finds it; with it, `within` is, and each folder below it on the way is opened on its
// own without following a link.
Posto trovaPosto(const QString& path, const QString& within)
{
    Posto p;
    const QString pulito = QDir::cleanPath(path);
    const qsizetype barra = pulito.lastIndexOf(u'/');
    p.nome = nomeFs(pulito.mid(barra + 1));
    if (p.nome.isEmpty() || p.nome == "." || p.nome == ".." || barra < 0) {
        p.errore = EINVAL;
        return p;
    }
    QString base = barra == 0 ? QStringLiteral("/") : pulito.left(barra);
    QStringList parti;
    if (!within.isEmpty()) {
        const QString dentro = QDir::cleanPath(within);
        const QString prefisso = dentro.endsWith(u'/') ? dentro : dentro + u'/';
        if (!pulito.startsWith(prefisso)) {
            p.errore = EINVAL;
            return p;
        }
        parti = base.mid(prefisso.size()).split(u'/', Qt::SkipEmptyParts);
        base = dentro;
    }
    Descrittore d(::open(nomeFs(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!d) {
        p.assente = errno == ENOENT || errno == ENOTDIR;
        p.errore = p.assente ? 0 : errno;
        return p;
    }
    for (const QString& parte : std::as_const(parti)) {
        const QByteArray nome = nomeFs(parte);
        Descrittore sotto = apriCartellaIn(d.fd(), nome.constData());
        if (!sotto) {
            const int e = errno;
            if (e == ENOTDIR && eCollegamento(d.fd(), nome.constData()))
                p.errore = ELOOP;
            else if (e == ENOENT || e == ENOTDIR)
                p.assente = true;
            else
                p.errore = e;
            return p;
        }
        d = std::move(sotto);
    }
    p.cartella = std::move(d);
    return p;
}

// The owner's full rights on the folder `nome` in `base`, reached without following a
// link (an O_PATH descriptor, changed through its name in /proc: a folder its owner may
// not read cannot be opened otherwise).
bool apriAlProprietario(int base, const char* nome)
{
    const Descrittore d(::openat(base, nome, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!d || ::fstat(d.fd(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const QByteArray viaProc = "/proc/self/fd/" + QByteArray::number(d.fd());
    return ::chmod(viaProc.constData(), (st.st_mode & 07777) | S_IRWXU) == 0;
}

int svuotaCartella(int fd);

// Removes `nome` in the folder open as `base` with all it holds; a link is removed as a
// link. 0, or the error number of the first thing that stays.
int togliAlbero(int base, const char* nome)
{
    struct stat st;
    if (::fstatat(base, nome, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(base, nome, 0) == 0 || errno == ENOENT ? 0 : errno;
    Descrittore d = apriCartellaIn(base, nome);
    if (!d && errno == EACCES && apriAlProprietario(base, nome))
        d = apriCartellaIn(base, nome);
    if (!d) {
        const int e = errno;
        // No longer a folder (swapped meanwhile): removed as what it is now.
        if (e == ENOTDIR)
            return ::unlinkat(base, nome, 0) == 0 || errno == ENOENT ? 0 : errno;
        return e == ENOENT ? 0 : e;
    }
    struct stat aperta;
    if (::fstat(d.fd(), &aperta) == 0 && (aperta.st_mode & S_IRWXU) != S_IRWXU)
        (void)::fchmod(d.fd(), (aperta.st_mode & 07777) | S_IRWXU);
    const int dentro = svuotaCartella(d.fd());
    if (::unlinkat(base, nome, AT_REMOVEDIR) == 0 || errno == ENOENT)
        return dentro;
    return dentro != 0 ? dentro : errno;
}

int svuotaCartella(int fd)
{
    std::vector<QByteArray> nomi;
    if (!nomiIn(fd, &nomi))
        return errno;
    int primo = 0;
    for (const QByteArray& n : nomi) {
        const int e = togliAlbero(fd, n.constData());
        if (primo == 0)
            primo = e;
    }
    return primo;
}

// One of our temporaries, or a file a database engine keeps beside a database it writes
// under such a name (the data package's catalogue is written so): a killed writer leaves
// them together, and the one is no use without the other.
bool nostroOAccanto(const QString& nome)
{
    if (isOurTemporary(nome))
        return true;
    for (const QLatin1String accanto : {QLatin1String("-journal"), QLatin1String("-wal"), QLatin1String("-shm")})
        if (nome.endsWith(accanto) && isOurTemporary(nome.chopped(accanto.size())))
            return true;
    return false;
}

// Removes our regular temporaries in the folder open as `fd` (only those of `of`'s
// replacements when `prefisso` is not empty), and with `sotto` in every folder below.
int spazzaIn(int fd, const QString& prefisso, bool sotto)
{
    std::vector<QByteArray> nomi;
    if (!nomiIn(fd, &nomi))
        return 0;
    int tolti = 0;
    for (const QByteArray& n : nomi) {
        struct stat st;
        if (::fstatat(fd, n.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode) && sotto) {
            if (const Descrittore d = apriCartellaIn(fd, n.constData()))
                tolti += spazzaIn(d.fd(), prefisso, true);
            continue;
        }
        const QString nome = QFile::decodeName(n);
        // Only regular files: a link or anything else under such a name was not made
        // here. (Swapped for a link since, the link itself would go: never its target.)
        if (S_ISREG(st.st_mode) && nostroOAccanto(nome) && nome.startsWith(prefisso)
            && ::unlinkat(fd, n.constData(), 0) == 0)
            ++tolti;
    }
    if (tolti > 0)
        (void)::fsync(fd);
    return tolti;
}

// The folder `folder`, opened as removeTree reaches a path, itself not followed either.
Descrittore apriDaSpazzare(const QString& folder, const QString& within)
{
    const Posto p = trovaPosto(folder, within);
    if (!p.cartella)
        return Descrittore();
    return apriCartellaIn(p.cartella.fd(), p.nome.constData());
}

esito::Fault guastoPosto(const Posto& p, const QString& path)
{
    if (p.errore == ELOOP)
        return esito::Fault{esito::ErrorKind::Io, ELOOP,
                            path + QStringLiteral(": not removed, a folder on its way is a symbolic link")};
    return faultFromErrno(p.errore, path);
}

} // namespace

bool nomiIn(int fd, std::vector<QByteArray>* nomi)
{
    const int copia = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copia < 0)
        return false;
    DIR* d = ::fdopendir(copia);
    if (!d) {
        const int e = errno;
        ::close(copia);
        errno = e;
        return false;
    }
    ::rewinddir(d);
    errno = 0;
    // NOLINTNEXTLINE(concurrency-mt-unsafe): a stream of this call's own
    while (const dirent* voce = ::readdir(d)) {
        const QByteArray nome(voce->d_name);
        if (nome != "." && nome != "..")
            nomi->push_back(nome);
        errno = 0;
    }
    const int e = errno;
    ::closedir(d);
    errno = e;
    return e == 0;
}

int removeOurTemporaries(const QString& folder, const QString& of, const QString& within)
{
    const QString prefisso = of.isEmpty()
                                 ? QString()
                                 : QFileInfo(QFile::decodeName(prefissoTemporaneo(folder + u'/' + of))).fileName();
    const Descrittore d = apriDaSpazzare(folder, within);
    return d ? spazzaIn(d.fd(), prefisso, false) : 0;
}

int removeOurTemporariesThrough(const QString& folder)
{
    const Descrittore d(::open(nomeFs(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return d ? spazzaIn(d.fd(), QString(), false) : 0;
}

int removeOurTemporariesBelow(const QString& folder)
{
    const Descrittore d = apriDaSpazzare(folder, QString());
    return d ? spazzaIn(d.fd(), QString(), true) : 0;
}

esito::Esito<void> removeTree(const QString& path, const QString& within)
{
    const Posto p = trovaPosto(path, within);
    if (p.assente)
        return {};
    if (!p.cartella)
        return guastoPosto(p, path);
    if (const int e = togliAlbero(p.cartella.fd(), p.nome.constData()); e != 0)
        return faultFromErrno(e, path);
    (void)::fsync(p.cartella.fd());
    return {};
}

QString ownFolderOf(const QString& path)
{
    QString cartella = QDir::cleanPath(programFolder());
    const QString pulito = QDir::cleanPath(path);
    if (!pulito.startsWith(cartella + QLatin1Char('/')))
        return cartella;
    const QString resto = pulito.mid(cartella.size() + 1);
    const qsizetype barra = resto.indexOf(QLatin1Char('/'));
    if (barra < 0)
        return cartella;
    return cartella + QLatin1Char('/') + resto.left(barra);
}

esito::Esito<void> removeFile(const QString& path, const QString& within)
{
    const Posto p = trovaPosto(path, within);
    if (p.assente)
        return {};
    if (!p.cartella)
        return guastoPosto(p, path);
    struct stat st;
    if (::fstatat(p.cartella.fd(), p.nome.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? esito::Esito<void>() : esito::Esito<void>(faultFromErrno(errno, path));
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return faultFromErrno(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, path);
    if (::unlinkat(p.cartella.fd(), p.nome.constData(), 0) != 0 && errno != ENOENT)
        return faultFromErrno(errno, path);
    return {};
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
    mode_t modo = modoEsatto_ ? modoNuovo_ : modoDiSostituzione(dest, modoNuovo_);
    // The file put in place is one this process made: in a folder a group shares
    // (platform/files_gruppo.h) it is the group's too, whatever the umask.
    struct stat fatto;
    if (::fstat(fd_, &fatto) == 0)
        modo = modeForNew(QFileInfo(percorso_).path(), modo, fatto.st_gid);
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
