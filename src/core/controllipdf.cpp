#include "core/controllipdf.h"

#include "core/seams.h"
#include "core/traccia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace controllipdf {

namespace {
constexpr int TestoEliminaPdf = 22;
constexpr int TestoLettorePdf = 23;
} // namespace

namespace {
QString accantonato(const QString& percorso)
{
    const QFileInfo fi(percorso);
    return fi.dir().filePath(QStringLiteral(".") + fi.fileName() + QStringLiteral(".precedente"));
}
} // namespace

bool ripristinaDocumento(const QString& percorso)
{
    const QString a = accantonato(percorso);
    const QFileInfo fi(percorso);
    if (!QFileInfo(a).isFile() || fi.exists() || fi.isSymLink())
        return false;
    return QFile::rename(a, percorso);
}

void scartaPrecedente(const QString& percorso)
{
    const QString a = accantonato(percorso);
    if (QFileInfo(a).isFile())
        QFile::remove(a);
}

void ripristinaInterrotti(const QString& cartella)
{
    static const QLatin1String suffisso(".precedente");
    const QDir d(cartella);
    // A document is written under its name and six random letters and takes its name
    // only once whole: a run killed before that leaves the temporary file, as large as
    // the document, which nothing else would ever remove.
    static const QRegularExpression temporaneo(QStringLiteral("^.+\\.pdf\\.[A-Za-z0-9]{6}$"),
                                               QRegularExpression::CaseInsensitiveOption);
    for (const QString& n : d.entryList(QDir::Files | QDir::NoSymLinks)) {
        if (temporaneo.match(n).hasMatch() && !QFile::remove(d.filePath(n)))
            qCInfo(lcCore) << "a temporary file of an interrupted save not removed:" << d.filePath(n);
    }
    const QStringList nascosti = d.entryList({QStringLiteral(".*") + suffisso},
                                             QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::System);
    for (const QString& n : nascosti) {
        const QString nome = n.mid(1, n.size() - 1 - suffisso.size());
        if (nome.isEmpty())
            continue;
        const QString documento = d.filePath(nome);
        if (ripristinaDocumento(documento))
            continue;
        const QFileInfo fi(documento);
        if (fi.isFile() && !fi.isSymLink())
            scartaPrecedente(documento);
    }
}

bool eliminaDocumento(const QString& percorso)
{
    const QFileInfo fi(percorso);
    // A link whose target is gone is still an entry of that name: it is no plain file,
    // so it stays and the new document is not written through it.
    if (!fi.exists() && !fi.isSymLink())
        return true;
    if (!fi.isFile() || !(QFile::permissions(percorso) & QFileDevice::WriteOwner))
        return false;
    const QString a = accantonato(percorso);
    if (QFileInfo(a).isFile())
        QFile::remove(a);
    if (!QFileInfo::exists(a) && !QFileInfo(a).isSymLink() && QFile::rename(percorso, a))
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

} // namespace controllipdf
