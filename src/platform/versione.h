#pragma once
// A program file's own version, as a Windows program carried it in its version
// resource: every program the build makes holds "VostrelFileVersion=" and its version
// major.minor.0.revision in an ELF section of its own, ".vostrel_version"
// (cmake/Vostrel.cmake writes it).

#include <QString>

namespace versione {

// The file version held in `programma` ("1.0.0.3"); empty when the file cannot be read,
// is not an ELF file of this machine's byte order, or holds no well-formed version.
// Only the file's headers and that one section are read.
QString versioneFile(const QString& programma);

} // namespace versione
