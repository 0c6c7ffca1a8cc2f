#pragma once
// Paths below the program folder.
//
// Everything of one installation lives below the folder of the running program, and
// the program names its files the way it did on Windows: with backslashes and in any
// letter case ("\Img\Front\", "\IMMAGINI\MarchioVar.jpg"). These helpers build the
// Linux path and find an existing file or folder whatever the case of its letters,
// so that "MarchioVar.jpg" and "MARCHIOVAR.JPG" are one file, as on Windows.
//
// Names that come from the database or a server are only accepted when they cannot
// leave their folder (isSafeName); fileIn() returns an empty path for any other name,
// which callers treat like a missing file.

#include <QByteArray>
#include <QString>

#include <optional>

struct stat;

namespace files {

// Opens `path` for reading only when it is a regular file. The open never waits (a
// FIFO or a device put under a picture's name would block it for good), and the status
// of what was opened is checked, so a file swapped after a look at its name is caught
// too. The descriptor, to be closed by the caller, or -1; `st` receives the status.
// Reads from it behave as usual: the no-wait flag means nothing to a regular file.
int openRegular(const QString& path, struct stat* st = nullptr);

// The whole of a regular file opened that way; nullopt when it is no regular file,
// cannot be read, or holds more than `limit` bytes.
std::optional<QByteArray> readRegular(const QString& path, qint64 limit = qint64(1) << 30);

// The program folder, without a trailing separator. By default the folder of the
// running executable; tests point it elsewhere.
void setProgramFolder(const QString& folder);
QString programFolder();

// Program folder + a relative path written with either separator, e.g.
// below("\\DB\\CatalogoZT.xdb") or below("Img/Front/"). Each part is matched to an
// existing entry whatever its case; a part that does not exist keeps the given
// spelling. A trailing separator is kept (folder values end in one).
QString below(const QString& windowsRelative);

// True for a plain file name: not empty, no '/' or '\\', no "..", no control
// character, no drive letter ("C:x").
bool isSafeName(const QString& name);

// `folder` + `name` where the name comes from the database or a server, matched to
// an existing entry whatever its case. Empty when the name is not safe.
QString fileIn(const QString& folder, const QString& name);

// Reads the folder's listing, which fileIn() keeps to match names whatever their case,
// on the calling thread now. A caller about to look names up from several threads
// calls it first: a listing read on a short-lived thread would keep that thread's
// memory arena alive for the rest of the process.
void readListing(const QString& folder);

// The existing spelling of a path ('/' separators), part by part; parts that do not
// exist keep the given spelling. The exact name is tried first, so a path that exists
// as written costs one file-system lookup.
QString resolveCase(const QString& path);

} // namespace files
