#include "core/controllipdf.h"

#include "core/seams.h"
#include "core/traccia.h"
#include "platform/sostituzione.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace controllipdf {

namespace {
constexpr int TestoEliminaPdf = 22;
constexpr int TestoLettorePdf = 23;
constexpr int TestoConferma = 24;

// The two names of a document moved aside, hidden beside it: deleted by a command that
// has not started its run yet, and taken by a run that is making the new document. Both
// carry the program's name, so start-up never takes a user's hidden file for one.
const QLatin1String kEliminato(".vostrel-eliminato");
const QLatin1String kPrecedente(".vostrel-precedente");

QString copia(const QString& percorso, QLatin1String suffisso)
{
    const QFileInfo fi(percorso);
    return fi.dir().filePath(QStringLiteral(".") + fi.fileName() + suffisso);
}

bool filePiano(const QString& percorso)
{
    const QFileInfo fi(percorso);
    return fi.isFile() && !fi.isSymLink();
}

bool occupato(const QString& percorso)
{
    const QFileInfo fi(percorso);
    return fi.exists() || fi.isSymLink();
}

// The documents of `cartella` that have a copy of this kind: the copies' names.
QStringList copie(const QDir& cartella, QLatin1String suffisso)
{
    QStringList r;
    for (const QString& n : cartella.entryList({QStringLiteral(".*") + suffisso},
                                               QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::System))
        if (n.size() > 1 + suffisso.size())
            r << n;
    return r;
}
} // namespace

bool ripristinaDocumento(const QString& percorso)
{
    if (occupato(percorso))
        return false;
    for (const QLatin1String suffisso : {kPrecedente, kEliminato}) {
        const QString c = copia(percorso, suffisso);
        if (filePiano(c))
            return QFile::rename(c, percorso);
    }
    return false;
}

void scartaPrecedente(const QString& percorso)
{
    for (const QLatin1String suffisso : {kPrecedente, kEliminato}) {
        const QString c = copia(percorso, suffisso);
        if (filePiano(c) && !QFile::remove(c))
            qCInfo(lcCore) << "a deleted document's copy not removed:" << c;
    }
}

void iniziaScrittura(const QString& percorso)
{
    const QString eliminato = copia(percorso, kEliminato);
    if (!filePiano(eliminato))
        return;
    // rename(2) replaces a copy an earlier run may have left under the run's name.
    if (std::rename(QFile::encodeName(eliminato).constData(),
                    QFile::encodeName(copia(percorso, kPrecedente)).constData())
        != 0)
        qCInfo(lcCore) << "a deleted document's copy not taken by the run:" << eliminato;
}

void ripristinaInterrotti(const QString& cartella)
{
    const QDir d(cartella);
    // A document is saved into a temporary beside it that takes its name only once
    // whole: a save killed before that leaves the temporary, as large as the document.
    files::removeOurTemporaries(cartella);
    // A command ended before its run began (the program was closed at its question):
    // the document it deleted stays deleted.
    for (const QString& n : copie(d, kEliminato))
        if (!QFile::remove(d.filePath(n)))
            qCInfo(lcCore) << "a deleted document's copy not removed:" << d.filePath(n);
    // A run ended half-way: the document it was replacing comes back.
    for (const QString& n : copie(d, kPrecedente)) {
        const QString documento = d.filePath(n.mid(1, n.size() - 1 - kPrecedente.size()));
        if (ripristinaDocumento(documento))
            continue;
        if (filePiano(documento))
            scartaPrecedente(documento);
    }
}

bool eliminaDocumento(const QString& percorso)
{
    const QFileInfo fi(percorso);
    // A link whose target is gone is still an entry of that name: it is no plain file,
    // so it stays and the new document is not written through it.
    if (!occupato(percorso))
        return true;
    if (!fi.isFile() || !(QFile::permissions(percorso) & QFileDevice::WriteOwner))
        return false;
    scartaPrecedente(percorso);
    const QString c = copia(percorso, kEliminato);
    if (!occupato(c) && QFile::rename(percorso, c))
        return !QFileInfo::exists(percorso);
    return QFile::remove(percorso) && !QFileInfo::exists(percorso);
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

} // namespace controllipdf
