#pragma once
// Unpacking a downloaded archive of the update.

#include <QString>

namespace updater {

// Extracts every entry of `archivio` below `cartella`, at its path inside the archive,
// creating folders as needed and replacing existing files, without asking anything.
// Returns 0 when it succeeded, otherwise the code that the updater shows the user as a
// number (platform/zip.h lists them); nothing is extracted from a refused archive.
// `limite`, when not negative, bounds what all its entries may unpack to
// (unzip::kTroppoGrande beyond it).
int Decomprimi(const QString& archivio, const QString& cartella, qint64 limite = -1);

} // namespace updater
