/*
 * Turns the unpacking result into the plain number the caller checks and writes the fault's text
 * to the log.
 */
#include "updater/decomprimi.h"

#include "platform/zip.h"

#include <QtGlobal>

namespace updater {

int Decomprimi(const QString& archivio, const QString& cartella, qint64 limite)
{
    const esito::Esito<void> estratto = unzip::estrai(archivio, cartella, limite);
    if (estratto.ok())
        return 0;
    qWarning("Update: %s", qPrintable(estratto.fault().text));
    return estratto.fault().code;
}

} // namespace updater
