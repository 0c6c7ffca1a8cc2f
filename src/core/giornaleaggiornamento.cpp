#include "core/giornaleaggiornamento.h"

#include "core/istanza.h"
#include "core/traccia.h"

#include "platform/files.h"
#include "platform/files_gruppo.h"
#include "platform/sostituzione.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// The program's own folders a shop may keep elsewhere through a symbolic link in the
// program folder (data on another disk, a shared catalogue) and the updater keeps as
// they are: the only links a journal's paths may pass through. Temp and Backup are not
// among them: the updater removes a link in their place (a run starts with a new Temp,
// a backup copy makes a new Backup), so a path through one could not be undone.
bool cartellaSpostabile(const QString& nome)
{
    static const QStringList nomi = {QStringLiteral("DB"), QStringLiteral("IMG"), QStringLiteral("IMMAGINI"),
                                     QStringLiteral("STAMPE"), QStringLiteral("DLL")};
    return nomi.contains(nome, Qt::CaseInsensitive);
}

// The install's own files, which no target may be nor lie below: the journal, and the
// copies' folder with what is in it (in any letter case, as the folder's names are
// matched).
bool dellInstallazione(const QStringList& parti)
{
    if (parti.at(0).compare(nomeGiornale(), Qt::CaseInsensitive) == 0)
        return true;
    return parti.size() > 1 && parti.at(0).compare(QLatin1String("Temp"), Qt::CaseInsensitive) == 0
           && parti.at(1).compare(QLatin1String(".ripristino"), Qt::CaseInsensitive) == 0;
}

// The first `quante` parts of `parti`, walked from the program folder without following
// a link, are folders (or not there yet, or a file in the way: nothing below it can be
// reached); a link is met only as the first part, one of the program's own folders, and
// leads to a folder.
bool camminoAmmesso(const QString& cartella, const QStringList& parti, qsizetype quante)
{
    QString c = cartella;
    for (qsizetype i = 0; i < quante; ++i) {
        c += QLatin1Char('/') + parti.at(i);
        struct stat st;
        if (::lstat(nomeFs(c).constData(), &st) != 0)
            return errno == ENOENT || errno == ENOTDIR;
        if (S_ISDIR(st.st_mode))
            continue;
        if (!S_ISLNK(st.st_mode))
            return true;
        if (i != 0 || !cartellaSpostabile(parti.at(i)) || ::stat(nomeFs(c).constData(), &st) != 0
            || !S_ISDIR(st.st_mode))
            return false;
    }
    return true;
}

// The whole of the regular file at `p`, opened without following a link (one there is
// refused, not followed); nullopt when it cannot be read or holds more than `limite`.
std::optional<QByteArray> leggiSenzaCollegamento(const QString& p, qint64 limite)
{
    const int fd = ::open(nomeFs(p).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    std::optional<QByteArray> letto;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= limite) {
        QByteArray dati;
        char pezzo[65536];
        for (;;) {
            const ssize_t n = ::read(fd, pezzo, sizeof pezzo);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || dati.size() + n > limite) {
                if (n == 0)
                    letto = dati;
                break;
            }
            dati.append(pezzo, n);
        }
    }
    ::close(fd);
    return letto;
}

// The copy's name the plan gives: its number, from 1.
bool nomeCopiaValido(const QString& nome)
{
    bool ok = false;
    const uint n = nome.toUInt(&ok);
    return ok && n > 0 && nome == QString::number(n);
}

// Puts the copy `copia` back as `destinazione`: a link to it (or a copy of it where no
// link can be made) under a temporary name beside the destination, renamed over it.
// Nothing to do when the destination already is the copy (a file the install had not
// reached yet).
Annullamento rimetti(const QString& copia, const QString& destinazione)
{
    const QByteArray c = nomeFs(copia), d = nomeFs(destinazione);
    struct stat sc, sd;
    if (::lstat(c.constData(), &sc) != 0) {
        qCInfo(lcCore) << "an interrupted update's file not put back: its copy is missing" << copia;
        return errno == ENOENT ? Annullamento::CopiaPerduta : Annullamento::NonRiuscito;
    }
    if (::lstat(d.constData(), &sd) == 0 && sd.st_dev == sc.st_dev && sd.st_ino == sc.st_ino)
        return Annullamento::Riuscito;
    files::makePath(QFileInfo(destinazione).path());
    esito::Esito<void> rimesso = files::replaceWithLink(destinazione, copia);
    if (!rimesso.ok())
        rimesso = files::replaceWithCopy(destinazione, copia);
    if (!rimesso.ok()) {
        qCInfo(lcCore) << "an interrupted update's file not put back:" << rimesso.fault().text;
        return Annullamento::NonRiuscito;
    }
    return Annullamento::Riuscito;
}

// The worse of two outcomes of an undo.
Annullamento peggiore(Annullamento a, Annullamento b) { return int(a) >= int(b) ? a : b; }

// Removes the temporaries a killed write left in the folders the journal names (those
// of its files and the folders it creates) and in the program folder (the journal's and
// the key file's).
void spazza(const QString& cartella, const Giornale& g)
{
    QSet<QString> cartelle{cartella};
    for (const Voce& v : g.voci)
        cartelle.insert(QFileInfo(unisci(cartella, v.percorso)).path());
    for (const QString& c : g.cartelle)
        cartelle.insert(unisci(cartella, c));
    for (const QString& c : cartelle) {
        const QString relativo = c.mid(cartella.size() + 1);
        if ((c == cartella || camminoAmmesso(cartella, relativo.split(QLatin1Char('/')), relativo.count(u'/') + 1))
            && QFileInfo(c).isDir())
            files::removeOurTemporaries(c);
    }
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
    struct stat st;
    if (::stat(nomeFs(cartella).constData(), &st) != 0)
        return;
    // An abstract name (a leading NUL): it lives in the kernel only and goes with its
    // holder.
    const QByteArray nome = '\0' + QByteArray("vostrel-update-") + QByteArray::number(quint64(st.st_dev)) + '-'
                            + QByteArray::number(quint64(st.st_ino));
    sockaddr_un indirizzo{};
    indirizzo.sun_family = AF_UNIX;
    std::memcpy(indirizzo.sun_path, nome.constData(), size_t(nome.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&indirizzo),
               socklen_t(offsetof(sockaddr_un, sun_path) + size_t(nome.size())))
        != 0) {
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

BloccoCartella::BloccoCartella(const QString& cartella)
    : fd_(::open(nomeFs(cartella).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
}

BloccoCartella::~BloccoCartella()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool BloccoCartella::prendi(Modo modo)
{
    if (modo == Modo::Nessuno) {
        lascia();
        return true;
    }
    if (fd_ < 0)
        return false;
    if (modo == modo_)
        return true;
    if (::flock(fd_, (modo == Modo::Esclusivo ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
        modo_ = modo;
        return true;
    }
    // A failed change has let go of what was held.
    if (modo_ != Modo::Nessuno)
        lascia();
    return false;
}

void BloccoCartella::lascia()
{
    if (fd_ >= 0 && modo_ != Modo::Nessuno)
        ::flock(fd_, LOCK_UN);
    modo_ = Modo::Nessuno;
}

QString percorso(const QString& cartella) { return unisci(cartella, nomeGiornale()); }

bool percorsoAmmesso(const QString& cartella, const QString& relativo)
{
    if (!relativoValido(relativo))
        return false;
    const QStringList parti = relativo.split(QLatin1Char('/'));
    return !dellInstallazione(parti) && camminoAmmesso(cartella, parti, parti.size() - 1);
}

bool copieAmmesse(const QString& cartella, const QString& copie)
{
    if (!relativoValido(copie))
        return false;
    const QStringList parti = copie.split(QLatin1Char('/'));
    return parti.size() == 2 && parti.at(0).compare(QLatin1String("Temp"), Qt::CaseInsensitive) == 0
           && parti.at(1) == QLatin1String(".ripristino") && camminoAmmesso(cartella, parti, 1);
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
    if (files::guastoDiProva(g.confermato ? QStringLiteral("giornale:confermato")
                                          : QStringLiteral("giornale:installazione")))
        return false;
    if (const auto scritto = files::replaceWhole(percorso(cartella), t, 0644); !scritto.ok()) {
        qCInfo(lcCore) << "an update's journal not written:" << scritto.fault().text;
        return false;
    }
    return true;
}

Lettura leggi(const QString& cartella, Giornale* g)
{
    const QString p = percorso(cartella);
    if (!QFileInfo::exists(p) && !QFileInfo(p).isSymLink())
        return Lettura::Assente;
    // The journal is the file scrivi renamed into place, never what a link there leads to.
    const std::optional<QByteArray> contenuto = leggiSenzaCollegamento(p, qint64(64) << 20);
    if (!contenuto)
        return Lettura::Illeggibile;
    const QList<QByteArray> righe = contenuto->split('\n');
    // A whole journal: its heading first, "End" last (then the final line end).
    if (righe.size() < 5 || righe.first() != kIntestazione || righe.at(righe.size() - 2) != "End"
        || !righe.last().isEmpty())
        return Lettura::Illeggibile;
    // Only what scrivi writes, in its order: the state, the copies' folder, the files,
    // the folders, and the key file's content once confirmed.
    auto valore = [&righe](qsizetype i, const char* chiave) -> std::optional<QString> {
        const QByteArray testa = QByteArray(chiave) + ": ";
        if (!righe.at(i).startsWith(testa))
            return std::nullopt;
        const QByteArray v = righe.at(i).mid(testa.size());
        const QString t = QString::fromUtf8(v);
        if (t.toUtf8() != v) // not UTF-8
            return std::nullopt;
        return t;
    };
    Giornale r;
    const std::optional<QString> stato = valore(1, "State");
    if (!stato || (*stato != QLatin1String("installing") && *stato != QLatin1String("confirmed")))
        return Lettura::Illeggibile;
    r.confermato = *stato == QLatin1String("confirmed");
    const std::optional<QString> copie = valore(2, "Copies");
    if (!copie || !copieAmmesse(cartella, *copie))
        return Lettura::Illeggibile;
    // The copies are read from the folder the install made, never through a link in its
    // place (the undo would take its copies from wherever that leads, and the end of the
    // journal remove them there). The install removes such a link before its first copy.
    struct stat st;
    if (::lstat(nomeFs(unisci(cartella, *copie)).constData(), &st) == 0 ? !S_ISDIR(st.st_mode) : errno != ENOENT)
        return Lettura::Illeggibile;
    r.copie = *copie;
    // A path the plan could have written: the plan's own rule.
    auto ammesso = [&](const QString& v) { return percorsoAmmesso(cartella, v); };
    QSet<QString> copieViste;
    qsizetype i = 3;
    const qsizetype fine = righe.size() - 2;
    for (; i < fine; ++i) {
        Voce v;
        if (const auto add = valore(i, "Add")) {
            v.tipo = Voce::Tipo::Aggiunge;
            v.percorso = *add;
        } else {
            const auto sostituisce = valore(i, "Replace");
            const auto unisce = sostituisce ? std::nullopt : valore(i, "Merge");
            if (!sostituisce && !unisce)
                break;
            const QString t = sostituisce ? *sostituisce : *unisce;
            const qsizetype tab = t.indexOf(QLatin1Char('\t'));
            v.tipo = sostituisce ? Voce::Tipo::Sostituisce : Voce::Tipo::Unisce;
            v.copia = t.left(tab);
            v.percorso = t.mid(tab + 1);
            if (tab <= 0 || !nomeCopiaValido(v.copia) || copieViste.contains(v.copia))
                return Lettura::Illeggibile;
            copieViste.insert(v.copia);
        }
        if (!ammesso(v.percorso))
            return Lettura::Illeggibile;
        r.voci.push_back(v);
    }
    for (; i < fine; ++i) {
        const auto c = valore(i, "Folder");
        if (!c)
            break;
        if (!ammesso(*c))
            return Lettura::Illeggibile;
        r.cartelle << *c;
    }
    // A confirmed journal carries the key file it is to write, and only then: never empty.
    if (r.confermato) {
        if (i != fine - 1 || !righe.at(i).startsWith("Keys: "))
            return Lettura::Illeggibile;
        const auto chiavi = QByteArray::fromBase64Encoding(righe.at(i).mid(6), QByteArray::AbortOnBase64DecodingErrors);
        if (!chiavi || (*chiavi).isEmpty())
            return Lettura::Illeggibile;
        r.chiavi = *chiavi;
        ++i;
    }
    if (i != fine)
        return Lettura::Illeggibile;
    *g = r;
    return Lettura::Letta;
}

int conserva(const QString& da, const QString& copia, bool collega)
{
    if (collega && files::replaceWithLink(copia, da).ok())
        return 0;
    const esito::Esito<void> copiato = files::replaceWithCopy(copia, da);
    return copiato.ok() ? 0 : copiato.fault().code;
}

Annullamento annulla(const QString& cartella, const Giornale& g)
{
    const QString copie = unisci(cartella, g.copie);
    Annullamento esito = Annullamento::Riuscito;
    auto segna = [&esito](bool ok) {
        if (!ok)
            esito = peggiore(esito, Annullamento::NonRiuscito);
    };
    // A write cut off half-way left its temporary; in a folder the install created it
    // would keep that folder.
    spazza(cartella, g);
    QSet<QString> toccate;
    // What the engine left beside a database cut off in the middle of its merge would be
    // played back over the copy: it goes first.
    for (const Voce& v : g.voci) {
        if (v.tipo != Voce::Tipo::Unisce)
            continue;
        for (const QString& a : accanto(unisci(cartella, v.percorso)))
            segna(togli(a));
    }
    // The latest change first.
    int fatti = 0;
    for (auto it = g.voci.rbegin(); it != g.voci.rend(); ++it) {
        const QString destinazione = unisci(cartella, it->percorso);
        toccate.insert(QFileInfo(destinazione).path());
        if (it->tipo == Voce::Tipo::Aggiunge)
            segna(togli(destinazione));
        else
            esito = peggiore(esito, rimetti(unisci(copie, it->copia), destinazione));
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
            (void)files::syncFolder(c);
    return esito;
}

bool completa(const QString& cartella, const Giornale& g)
{
    if (!g.confermato)
        return false;
    // The file as it is spelt in the folder ("vostrel.cfg" is the same file).
    const QString chiavi = files::resolveCase(unisci(cartella, nomeFileChiavi()));
    const esito::Esito<void> scritto = files::guastoDiProva(QStringLiteral("chiavi"))
                                           ? esito::Esito<void>(files::faultFromErrno(ENOSPC, chiavi))
                                           : files::replaceWhole(chiavi, g.chiavi, 0644);
    if (!scritto.ok())
        qCInfo(lcCore) << "an update's key file not written:" << scritto.fault().text;
    return scritto.ok();
}

bool chiudi(const QString& cartella, const Giornale& g)
{
    spazza(cartella, g);
    // The journal first: without its copies a journal could no longer undo anything.
    if (!QFile::remove(percorso(cartella)) && QFileInfo::exists(percorso(cartella)))
        return false;
    (void)files::syncFolder(cartella);
    if (!g.copie.isEmpty())
        (void)files::removeTree(unisci(cartella, g.copie), cartella); // never through a link
    return true;
}

void spazzaGiornale(const QString& cartella) { files::removeOurTemporaries(cartella, nomeGiornale()); }

int spazzaTemp(const QString& cartella)
{
    const QString temp = files::resolveCase(unisci(cartella, QStringLiteral("Temp")));
    const QString nome = QFileInfo(temp).fileName();
    if (!camminoAmmesso(cartella, {nome}, 1) || !QFileInfo(temp).isDir())
        return 0;
    int tolti = files::removeOurTemporaries(temp);
    // Its folders, never through a link (the iterator does not enter one; it is skipped).
    QDirIterator it(temp, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (!it.fileInfo().isSymLink())
            tolti += files::removeOurTemporaries(it.filePath());
    }
    return tolti;
}

QStringList fileDaRimettere(const QString& cartella, const Giornale& g)
{
    QStringList r;
    for (const Voce& v : g.voci) {
        // What the engine keeps beside a database is covered by the database's lock, and
        // never opened here (its locks there are the engine's).
        const bool accantoDb = v.percorso.endsWith(QLatin1String("-journal"))
                               || v.percorso.endsWith(QLatin1String("-wal"))
                               || v.percorso.endsWith(QLatin1String("-shm"));
        if (!accantoDb)
            r << unisci(cartella, v.percorso);
    }
    return r;
}

Ripresa riprendi(const QString& cartella, const std::function<bool(const QStringList&)>& prendiFile)
{
    // A journal's first write cut off half-way left only its temporary; an unpacking cut
    // off half-way left its own in Temp.
    spazzaGiornale(cartella);
    spazzaTemp(cartella);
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
    // Once confirmed, only forward.
    if (g.confermato) {
        if (!completa(cartella, g) || !chiudi(cartella, g))
            return Ripresa::NonCompletata;
        return Ripresa::Completata;
    }
    // A catalogue that has one of them open (through a link from another program folder)
    // would go on with a file taken from under it: nothing is done while one does.
    if (!prendiFile(fileDaRimettere(cartella, g))) {
        qCInfo(lcCore) << "an interrupted update not undone now: a file it puts back is open in a catalogue";
        return Ripresa::FileInUso;
    }
    switch (annulla(cartella, g)) {
    case Annullamento::Riuscito:
        return chiudi(cartella, g) ? Ripresa::Annullata : Ripresa::NonRiuscita;
    case Annullamento::NonRiuscito:
        return Ripresa::NonRiuscita;
    case Annullamento::CopiaPerduta:
        // No later start could do more: the journal would only stand in the way of the
        // update that makes the folder whole again.
        return chiudi(cartella, g) ? Ripresa::CopiaPerduta : Ripresa::NonRiuscita;
    }
    return Ripresa::NonRiuscita;
}

Ripresa riprendiAllAvvio(const QString& cartella, BloccoCartella* blocco, const istanza::Blocco* proprio)
{
    using Modo = BloccoCartella::Modo;
    if (blocco->prendi(Modo::Esclusivo)) {
        istanza::Blocchi file;
        const Ripresa r = riprendi(cartella,
                                   [&file, proprio](const QStringList& f) { return file.prendi(f, proprio); });
        if (!blocco->prendi(Modo::Condiviso))
            return Ripresa::Occupata; // an install took the folder in between
        return r;
    }
    // Held by another program: a catalogue (shared), or an install (alone; its journal
    // is written only once it holds the folder).
    const QString p = percorso(cartella);
    if (QFileInfo::exists(p) || QFileInfo(p).isSymLink())
        return Ripresa::Occupata;
    return blocco->prendi(Modo::Condiviso) ? Ripresa::Nulla : Ripresa::Occupata;
}

void puntoDiProva(const QString& punto) { files::puntoDiProva(punto); }

} // namespace giornale
