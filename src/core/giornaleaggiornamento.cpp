#include "core/giornaleaggiornamento.h"

#include "core/traccia.h"

#include "platform/files.h"
#include "platform/sostituzione.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace giornale {

namespace {

const QByteArray kIntestazione = "Vostrel update journal";

QByteArray nomeFs(const QString& p) { return QFile::encodeName(p); }

QString unisci(const QString& cartella, const QString& relativo) { return cartella + QLatin1Char('/') + relativo; }

// A path the journal may name: relative, "/" separators, no empty, "." or ".." part,
// no control character.
bool relativoValido(const QString& p)
{
    if (p.isEmpty() || p.startsWith(QLatin1Char('/')) || p.contains(QLatin1Char('\\')))
        return false;
    for (const QChar c : p)
        if (c.category() == QChar::Other_Control)
            return false;
    const QStringList parti = p.split(QLatin1Char('/'));
    for (const QString& parte : parti)
        if (parte.isEmpty() || parte == QLatin1String(".") || parte == QLatin1String(".."))
            return false;
    return true;
}

// True when the nearest existing folder on the way to `relativo` lies inside the
// program folder once links are followed: no link inside the folder leads the journal's
// paths elsewhere.
bool dentro(const QString& cartella, const QString& relativo)
{
    const QString base = QFileInfo(cartella).canonicalFilePath();
    if (base.isEmpty())
        return false;
    QString c = QFileInfo(unisci(cartella, relativo)).path();
    while (!QFileInfo::exists(c)) {
        const QString madre = QFileInfo(c).path();
        if (madre == c)
            return false;
        c = madre;
    }
    const QString canonica = QFileInfo(c).canonicalFilePath();
    return canonica == base || canonica.startsWith(base + QLatin1Char('/'));
}

bool scriviTutto(int fd, const QByteArray& dati)
{
    const char* p = dati.constData();
    qsizetype resta = dati.size();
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

// Writes `dati` as `percorso` through a new file beside it, synced before the rename,
// then syncs the folder. An existing file's access rights are kept.
bool scriviSicuro(const QString& percorso, const QByteArray& dati, mode_t modoNuovo)
{
    const QByteArray dest = nomeFs(percorso);
    mode_t modo = modoNuovo;
    struct stat st;
    if (::stat(dest.constData(), &st) == 0)
        modo = st.st_mode & 07777;
    const QByteArray tmp = dest + ".nuovo";
    ::unlink(tmp.constData());
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modo);
    if (fd < 0)
        return false;
    bool ok = scriviTutto(fd, dati) && ::fchmod(fd, modo) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(tmp.constData(), dest.constData()) == 0;
    if (!ok) {
        ::unlink(tmp.constData());
        return false;
    }
    return sincronizzaCartella(QFileInfo(percorso).path());
}

// A full copy of `da` as the new file `a`, with `da`'s access rights, synced to disk.
// 0 or the error number.
int copiaIntera(const QByteArray& da, const QByteArray& a)
{
    const int in = ::open(da.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat st;
    if (::fstat(in, &st) != 0) {
        const int e = errno;
        ::close(in);
        return e;
    }
    const int out = ::open(a.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return e;
    }
    int errore = 0;
    QByteArray pezzo(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in, pezzo.data(), size_t(pezzo.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            errore = errno;
            break;
        }
        if (n == 0)
            break;
        if (!scriviTutto(out, QByteArray::fromRawData(pezzo.constData(), n))) {
            errore = errno;
            break;
        }
    }
    if (errore == 0 && (::fchmod(out, st.st_mode & 07777) != 0 || ::fsync(out) != 0))
        errore = errno;
    if (::close(out) != 0 && errore == 0)
        errore = errno;
    ::close(in);
    if (errore != 0)
        ::unlink(a.constData());
    return errore;
}

// Puts the copy `copia` back as `destinazione`: a link or copy of it under a name
// beside the destination, renamed over it. Nothing to do when the destination already
// is the copy (a file the install had not reached yet).
bool rimetti(const QString& copia, const QString& destinazione)
{
    const QByteArray c = nomeFs(copia), d = nomeFs(destinazione);
    struct stat sc, sd;
    if (::lstat(c.constData(), &sc) != 0) {
        qCInfo(lcCore) << "an interrupted update's file not put back: its copy is missing" << copia;
        return false;
    }
    if (::lstat(d.constData(), &sd) == 0 && sd.st_dev == sc.st_dev && sd.st_ino == sc.st_ino)
        return true;
    QDir().mkpath(QFileInfo(destinazione).path());
    const QByteArray tmp = d + ".ripristino";
    ::unlink(tmp.constData());
    if (::link(c.constData(), tmp.constData()) != 0 && copiaIntera(c, tmp) != 0) {
        qCInfo(lcCore) << "an interrupted update's file not put back:" << destinazione << ":" << qt_error_string(errno);
        return false;
    }
    if (std::rename(tmp.constData(), d.constData()) != 0) {
        qCInfo(lcCore) << "an interrupted update's file not put back:" << destinazione << ":" << qt_error_string(errno);
        ::unlink(tmp.constData());
        return false;
    }
    return true;
}

// Removes what the install added at `percorso`: a file or link, or a folder when empty.
bool togli(const QString& percorso)
{
    const QByteArray p = nomeFs(percorso);
    struct stat st;
    if (::lstat(p.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR; // nothing there
    const bool tolto = S_ISDIR(st.st_mode) ? ::rmdir(p.constData()) == 0 : ::unlink(p.constData()) == 0;
    if (!tolto)
        qCInfo(lcCore) << "a file an interrupted update added not removed:" << percorso << ":"
                       << qt_error_string(errno);
    return tolto;
}

// The files the database engine keeps beside a database while it writes to it.
QStringList accanto(const QString& db)
{
    return {db + QStringLiteral("-journal"), db + QStringLiteral("-wal"), db + QStringLiteral("-shm")};
}

} // namespace

Blocco::Blocco(const QString& cartella)
{
    const int fd = ::open(nomeFs(cartella).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

Blocco::~Blocco()
{
    if (fd_ >= 0)
        ::close(fd_);
}

QString percorso(const QString& cartella) { return unisci(cartella, nomeGiornale()); }

bool sincronizzaCartella(const QString& cartella)
{
    const int fd = ::open(nomeFs(cartella).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool scrivi(const QString& cartella, const Giornale& g)
{
    QByteArray t = kIntestazione + '\n';
    t += QByteArray("State: ") + (g.confermato ? "confirmed" : "installing") + '\n';
    t += "Copies: " + g.copie.toUtf8() + '\n';
    for (const Voce& v : g.voci) {
        switch (v.tipo) {
        case Voce::Tipo::Sostituisce:
            t += "Replace: " + v.copia.toUtf8() + '\t' + v.percorso.toUtf8() + '\n';
            break;
        case Voce::Tipo::Aggiunge:
            t += "Add: " + v.percorso.toUtf8() + '\n';
            break;
        case Voce::Tipo::Unisce:
            t += "Merge: " + v.copia.toUtf8() + '\t' + v.percorso.toUtf8() + '\n';
            break;
        }
    }
    for (const QString& c : g.cartelle)
        t += "Folder: " + c.toUtf8() + '\n';
    if (g.confermato)
        t += "Keys: " + g.chiavi.toBase64() + '\n';
    t += "End\n";
    return scriviSicuro(percorso(cartella), t, 0644);
}

Lettura leggi(const QString& cartella, Giornale* g)
{
    const QString p = percorso(cartella);
    if (!QFileInfo::exists(p) && !QFileInfo(p).isSymLink())
        return Lettura::Assente;
    const std::optional<QByteArray> contenuto = files::readRegular(p, qint64(64) << 20);
    if (!contenuto)
        return Lettura::Illeggibile;
    const QList<QByteArray> righe = contenuto->split('\n');
    // A whole journal: its heading first, "End" last (then the final line end).
    if (righe.size() < 4 || righe.first() != kIntestazione || righe.at(righe.size() - 2) != "End"
        || !righe.last().isEmpty())
        return Lettura::Illeggibile;
    Giornale r;
    bool stato = false, copie = false, chiavi = false;
    for (qsizetype i = 1; i < righe.size() - 2; ++i) {
        const QByteArray& riga = righe.at(i);
        const qsizetype due = riga.indexOf(": ");
        if (due <= 0)
            return Lettura::Illeggibile;
        const QByteArray chiave = riga.left(due);
        const QString valore = QString::fromUtf8(riga.mid(due + 2));
        if (chiave == "State") {
            if (valore != QLatin1String("installing") && valore != QLatin1String("confirmed"))
                return Lettura::Illeggibile;
            r.confermato = valore == QLatin1String("confirmed");
            stato = true;
        } else if (chiave == "Copies") {
            if (!relativoValido(valore) || !dentro(cartella, valore))
                return Lettura::Illeggibile;
            r.copie = valore;
            copie = true;
        } else if (chiave == "Replace" || chiave == "Merge") {
            const qsizetype tab = valore.indexOf(QLatin1Char('\t'));
            Voce v;
            v.tipo = chiave == "Replace" ? Voce::Tipo::Sostituisce : Voce::Tipo::Unisce;
            v.copia = valore.left(tab);
            v.percorso = valore.mid(tab + 1);
            if (tab <= 0 || !files::isSafeName(v.copia) || !relativoValido(v.percorso) || !dentro(cartella, v.percorso))
                return Lettura::Illeggibile;
            r.voci.push_back(v);
        } else if (chiave == "Add") {
            if (!relativoValido(valore) || !dentro(cartella, valore))
                return Lettura::Illeggibile;
            r.voci.push_back(Voce{Voce::Tipo::Aggiunge, valore, QString()});
        } else if (chiave == "Folder") {
            if (!relativoValido(valore) || !dentro(cartella, valore))
                return Lettura::Illeggibile;
            r.cartelle << valore;
        } else if (chiave == "Keys") {
            r.chiavi = QByteArray::fromBase64(riga.mid(due + 2));
            chiavi = true;
        } else {
            return Lettura::Illeggibile;
        }
    }
    // A confirmed journal carries the key file it is to write.
    if (!stato || !copie || (r.confermato && !chiavi))
        return Lettura::Illeggibile;
    *g = r;
    return Lettura::Letta;
}

int conserva(const QString& da, const QString& copia, bool collega)
{
    const QByteArray d = nomeFs(da), c = nomeFs(copia);
    ::unlink(c.constData());
    if (collega && ::link(d.constData(), c.constData()) == 0)
        return 0;
    return copiaIntera(d, c);
}

bool annulla(const QString& cartella, const Giornale& g)
{
    const QString copie = unisci(cartella, g.copie);
    bool ok = true;
    QSet<QString> toccate;
    // What the engine left beside a database cut off in the middle of its merge would be
    // played back over the copy: it goes first.
    for (const Voce& v : g.voci) {
        if (v.tipo != Voce::Tipo::Unisce)
            continue;
        for (const QString& a : accanto(unisci(cartella, v.percorso)))
            ok = togli(a) && ok;
    }
    // The latest change first.
    int fatti = 0;
    for (auto it = g.voci.rbegin(); it != g.voci.rend(); ++it) {
        const QString destinazione = unisci(cartella, it->percorso);
        toccate.insert(QFileInfo(destinazione).path());
        if (it->tipo == Voce::Tipo::Aggiunge)
            ok = togli(destinazione) && ok;
        else
            ok = rimetti(unisci(copie, it->copia), destinazione) && ok;
        puntoDiProva(QStringLiteral("ripristino:%1").arg(++fatti));
    }
    // The folders it created, innermost first, when nothing else is in them.
    for (auto it = g.cartelle.crbegin(); it != g.cartelle.crend(); ++it) {
        const QString c = unisci(cartella, *it);
        if (QFileInfo(c).isDir() && !QFileInfo(c).isSymLink() && !QDir().rmdir(c))
            qCInfo(lcCore) << "a folder an interrupted update made left: it is not empty" << c;
        toccate.insert(QFileInfo(c).path());
    }
    for (const QString& c : toccate)
        if (QFileInfo(c).isDir())
            sincronizzaCartella(c);
    return ok;
}

bool completa(const QString& cartella, const Giornale& g)
{
    if (!g.confermato)
        return false;
    // The file as it is spelt in the folder ("vostrel.cfg" is the same file).
    const QString chiavi = files::resolveCase(unisci(cartella, nomeFileChiavi()));
    const bool ok = scriviSicuro(chiavi, g.chiavi, 0644);
    if (!ok)
        qCInfo(lcCore) << "an update's key file not written:" << chiavi;
    return ok;
}

bool chiudi(const QString& cartella, const Giornale& g)
{
    // The journal first: without its copies a journal could no longer undo anything.
    if (!QFile::remove(percorso(cartella)) && QFileInfo::exists(percorso(cartella)))
        return false;
    sincronizzaCartella(cartella);
    if (!g.copie.isEmpty())
        QDir(unisci(cartella, g.copie)).removeRecursively();
    return true;
}

Ripresa riprendi(const QString& cartella)
{
    Giornale g;
    switch (leggi(cartella, &g)) {
    case Lettura::Assente:
        return Ripresa::Nulla;
    case Lettura::Illeggibile:
        qCInfo(lcCore) << "an interrupted update's journal cannot be read:" << percorso(cartella);
        return Ripresa::Illeggibile;
    case Lettura::Letta:
        break;
    }
    if (g.confermato) {
        if (!completa(cartella, g) || !chiudi(cartella, g))
            return Ripresa::NonRiuscita;
        return Ripresa::Completata;
    }
    if (!annulla(cartella, g) || !chiudi(cartella, g))
        return Ripresa::NonRiuscita;
    return Ripresa::Annullata;
}

Ripresa riprendiAllAvvio(const QString& cartella)
{
    const QString p = percorso(cartella);
    if (!QFileInfo::exists(p) && !QFileInfo(p).isSymLink())
        return Ripresa::Nulla;
    const Blocco blocco(cartella);
    if (!blocco.preso())
        return Ripresa::Occupata;
    return riprendi(cartella);
}

void puntoDiProva(const QString& punto) { files::puntoDiProva(punto); }

} // namespace giornale
