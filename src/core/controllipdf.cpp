#include "core/controllipdf.h"

#include "core/modulomain.h"
#include "core/seams.h"
#include "core/traccia.h"
#include "platform/files.h"
#include "platform/sostituzione.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace controllipdf {

namespace {
constexpr int TestoEliminaPdf = 22;
constexpr int TestoLettorePdf = 23;
constexpr int TestoConferma = 24;

// The two names of a document moved aside, hidden beside it: deleted by a command that
// has not started its run yet, and taken by a run that is making the new document. Both
// carry the program's name, so start-up never takes a user's hidden file for one.
// ".<document>.vostrel-eliminato", or with "-<n>" after it when something else holds
// that name.
const QLatin1String kEliminato(".vostrel-eliminato");
const QLatin1String kPrecedente(".vostrel-precedente");

QByteArray fs(const QString& percorso) { return QFile::encodeName(percorso); }

bool regolare(const QString& percorso)
{
    struct stat st;
    return ::lstat(fs(percorso).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The entry that stands for `percorso` whatever the case of its name's letters (the
// folder may hold "ricercazt.pdf" for "RicercaZT.PDF"), whatever it is; empty when none.
QString voce(const QString& percorso)
{
    const QFileInfo fi(percorso);
    QString trovato = files::fileIn(fi.path(), fi.fileName());
    struct stat st;
    if (trovato.isEmpty() || ::lstat(fs(trovato).constData(), &st) != 0)
        return QString();
    return trovato;
}

// The name of the document a copy of this kind was made of, from the copy's name; empty
// when the name is not one of ours.
QString documentoDellaCopia(const QString& nome, QLatin1String marca)
{
    const qsizetype at = nome.lastIndexOf(marca);
    if (!nome.startsWith(QLatin1Char('.')) || at < 2)
        return QString();
    const QStringView coda = QStringView(nome).mid(at + marca.size());
    if (!coda.isEmpty()) {
        if (coda.size() < 2 || coda.size() > 10 || coda.front() != QLatin1Char('-'))
            return QString();
        for (const QChar c : coda.mid(1))
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QString();
    }
    return nome.mid(1, at - 1);
}

// One name whatever the case of its letters, by the rule files::fileIn matches names.
bool stessoNome(const QString& a, const QString& b) { return a.toCaseFolded() == b.toCaseFolded(); }

QString nomeCopia(const QString& cartella, const QString& documento, QLatin1String marca, int n)
{
    QString nome = QStringLiteral(".") + documento + marca;
    if (n > 0)
        nome += QLatin1Char('-') + QString::number(n);
    return QDir(cartella).filePath(nome);
}

struct Copia {
    QString percorso;  // the copy
    QString documento; // the name it is put back under: the one the document had
};

// The copies of this kind in `cartella`, those of the document `nome` (whatever the
// case of its letters) when one is named. Only regular files: a link, a FIFO or a
// folder under such a name was not made by us, and is neither taken nor removed.
QList<Copia> copie(const QString& cartella, QLatin1String marca, const QString& nome = QString())
{
    QList<Copia> r;
    const QDir d(cartella);
    for (const QString& n :
         d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString documento = documentoDellaCopia(n, marca);
        if (documento.isEmpty() || (!nome.isEmpty() && !stessoNome(documento, nome)) || !regolare(d.filePath(n)))
            continue;
        r.push_back({d.filePath(n), d.filePath(documento)});
    }
    return r;
}

// Renames without ever replacing what is at `a`. False, errno set, when it could not.
bool rinominaSeLibero(const QString& da, const QString& a)
{
    if (::renameat2(AT_FDCWD, fs(da).constData(), AT_FDCWD, fs(a).constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot refuse by itself: the name is looked at first.
    struct stat st;
    if (::lstat(fs(a).constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(fs(da).constData(), fs(a).constData()) == 0;
}

// Moves the regular file `da` aside under the first free name of this kind for the
// document `documento` (its name as it was): the copy's path, empty when it could not.
QString mettiDaParte(const QString& da, const QString& documento, QLatin1String marca)
{
    const QFileInfo fi(documento);
    for (int n = 0; n < 1000; ++n) {
        QString copia = nomeCopia(fi.path(), fi.fileName(), marca, n);
        if (rinominaSeLibero(da, copia))
            return copia;
        if (errno != EEXIST)
            break;
    }
    qCInfo(lcCore) << "a document not moved aside:" << da << qt_error_string(errno);
    return QString();
}

void rimuovi(const Copia& c)
{
    if (regolare(c.percorso) && ::unlink(fs(c.percorso).constData()) != 0)
        qCInfo(lcCore) << "a deleted document's copy not removed:" << c.percorso;
}
} // namespace

bool ripristinaDocumento(const QString& percorso)
{
    if (percorso.isEmpty() || !voce(percorso).isEmpty())
        return false;
    const QFileInfo fi(percorso);
    for (const QLatin1String marca : {kPrecedente, kEliminato})
        for (const Copia& c : copie(fi.path(), marca, fi.fileName()))
            if (rinominaSeLibero(c.percorso, c.documento))
                return true;
    return false;
}

void scartaPrecedente(const QString& percorso)
{
    if (percorso.isEmpty())
        return;
    const QFileInfo fi(percorso);
    for (const QLatin1String marca : {kPrecedente, kEliminato})
        for (const Copia& c : copie(fi.path(), marca, fi.fileName()))
            rimuovi(c);
}

void iniziaScrittura(const QString& percorso)
{
    if (percorso.isEmpty())
        return;
    const QFileInfo fi(percorso);
    const QList<Copia> eliminati = copie(fi.path(), kEliminato, fi.fileName());
    if (eliminati.isEmpty())
        return;
    // A copy an earlier run left under the run's name is older than the one deleted now.
    for (const Copia& c : copie(fi.path(), kPrecedente, fi.fileName()))
        rimuovi(c);
    for (const Copia& c : eliminati)
        mettiDaParte(c.percorso, c.documento, kPrecedente);
}

void ripristinaInterrotti(const QString& cartella)
{
    // A document is saved into a temporary beside it that takes its name only once
    // whole: a save killed before that leaves the temporary, as large as the document.
    // STAMPE may be a link the shop made (the documents kept on another disk): the
    // program writes its documents there all the same, and its temporaries go from there.
    files::removeOurTemporariesThrough(cartella);
    // A command ended before its run began (the program was closed at its question):
    // the document it deleted stays deleted.
    for (const Copia& c : copie(cartella, kEliminato))
        rimuovi(c);
    // A run ended half-way: the document it was replacing comes back, under the name it
    // had; a new document that took the name since (in whatever case) wins.
    for (const Copia& c : copie(cartella, kPrecedente)) {
        const QString presente = voce(c.documento);
        if (presente.isEmpty() && rinominaSeLibero(c.percorso, c.documento))
            continue;
        if (!presente.isEmpty() && regolare(presente))
            rimuovi(c);
    }
}

bool eliminaDocumento(const QString& percorso)
{
    if (percorso.isEmpty())
        return true;
    const QString documento = voce(percorso);
    if (documento.isEmpty())
        return true;
    // Only a plain file is the earlier document. A link (whether or not its target is
    // there), a folder or a FIFO under its name stays, and nothing is written through it.
    if (!regolare(documento) || !(QFile::permissions(documento) & QFileDevice::WriteOwner))
        return false;
    scartaPrecedente(documento);
    const QString copia = mettiDaParte(documento, documento, kEliminato);
    if (copia.isEmpty())
        return false;
    if (voce(percorso).isEmpty())
        return true;
    // The folder holds the name in two spellings ("ricercazt.pdf" and "RICERCAZT.PDF"):
    // which one is the earlier document is not for us to choose, so neither goes.
    if (!rinominaSeLibero(copia, documento))
        qCInfo(lcCore) << "the earlier document not put back:" << documento << qt_error_string(errno);
    return false;
}

bool documentoEliminatoELettore(const QString& percorsoPdf, const QString& percorsoAcrobat)
{
    if (!eliminaDocumento(percorsoPdf)) {
        seams::messaggi().messaggio(TestoEliminaPdf);
        return false;
    }
    if (percorsoAcrobat.isEmpty()) {
        // No run follows that could put the earlier document back: it is deleted for
        // good, as the user was told it would be.
        scartaPrecedente(percorsoPdf);
        seams::messaggi().messaggio(TestoLettorePdf);
        return false;
    }
    return true;
}

bool documentoEliminatoLettoreEConferma(const QString& percorsoPdf, const QString& percorsoAcrobat)
{
    if (!documentoEliminatoELettore(percorsoPdf, percorsoAcrobat))
        return false;
    if (seams::prosegue(seams::messaggi().domanda(TestoConferma, seams::Pulsanti::OkAnnulla)))
        return true;
    scartaPrecedente(percorsoPdf);
    return false;
}

void scartaPrecedenteEApri(const QString& percorso)
{
    scartaPrecedente(percorso);
    ApriDocumento(percorso);
}

} // namespace controllipdf
