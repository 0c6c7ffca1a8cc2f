#include "updater/decomprimi.h"

#include "platform/zip.h"

#include <QtGlobal>

namespace updater {

int Decomprimi(const QString& archivio, const QString& cartella, qint64 limite)
{
    QString motivo;
    const int esito = unzip::estrai(archivio, cartella, &motivo, limite);
    if (esito != unzip::kRiuscito)
        qWarning("Update: %s", qPrintable(motivo));
    return esito;
}

} // namespace updater
