#include "core/controllipdf.h"

#include "core/seams.h"

#include <QFile>
#include <QFileInfo>

namespace controllipdf {

namespace {
constexpr int TestoEliminaPdf = 22;
constexpr int TestoLettorePdf = 23;
} // namespace

bool eliminaDocumento(const QString& percorso)
{
    const QFileInfo fi(percorso);
    // A link whose target is gone is still an entry of that name: it is no plain file,
    // so it stays and the new document is not written through it.
    if (!fi.exists() && !fi.isSymLink())
        return true;
    if (!fi.isFile() || !(QFile::permissions(percorso) & QFileDevice::WriteOwner))
        return false;
    return QFile::remove(percorso) && !QFileInfo::exists(percorso);
}

bool documentoEliminatoELettore(const QString& percorsoPdf, const QString& percorsoAcrobat)
{
    if (!eliminaDocumento(percorsoPdf)) {
        seams::messaggi().messaggio(TestoEliminaPdf);
        return false;
    }
    if (percorsoAcrobat.isEmpty()) {
        seams::messaggi().messaggio(TestoLettorePdf);
        return false;
    }
    return true;
}

} // namespace controllipdf
