#pragma once
// ZIP extraction, over libzip.
//
// Every entry of an archive is written below a folder at its path inside the archive,
// folders created as needed and existing files replaced, content byte for byte. The
// archive is checked before anything is written: an entry whose name is absolute,
// carries a drive letter, a "." or ".." part or a control character, or would land
// outside the folder, an entry that is a link, and an encrypted entry refuse the whole
// archive. Each file is written under a temporary name beside its target and renamed
// into place only when every entry has been read whole, so a bad or truncated archive
// never replaces a good file. "\" in entry names separates folders, as "/" does.

#include "platform/esito.h"

#include <QString>

namespace unzip {

// The codes of a failed extraction (its fault's code), besides libzip's own error codes
// (ZIP_ER_*, e.g. 9 for a missing archive, 19 for a file that is not an archive, 7 for a
// damaged entry).
inline constexpr int kVoceRifiutata = 100;    // an entry refused by the checks above
inline constexpr int kScritturaFallita = 101; // a target could not be created or written
inline constexpr int kTroppoGrande = 102;     // the entries unpack beyond the bound given
inline constexpr int kSpazioEsaurito = 103;   // a write found no room on the disk

// Extracts `archivio` into `cartella` (created when missing). Success, or the fault:
// its code one of those above, its kind what that code is (the disk full, a file that
// could not be read or written, an entry refused or too large, a damaged archive) and
// its words a readable explanation. `limite`,
// when not negative, bounds the bytes the entries may unpack to, all together: an
// archive whose entries say they are larger is refused before anything is written, and
// one whose entries turn out larger than they say stops there; either way nothing of it
// stays.
esito::Esito<void> estrai(const QString& archivio, const QString& cartella, qint64 limite = -1);

} // namespace unzip
