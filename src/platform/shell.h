#pragma once
// The desktop shell: opening documents, starting programs, and the few answers the
// program used to read from the Windows registry.
//
// Programs are always started with an argument list, never a command string, so no
// file name or value can change what runs. Nothing here waits for the program it
// starts.

#include <QString>
#include <QStringList>
#include <optional>

namespace shell {

// Opens `path` with the desktop's default program for its type (xdg-open), started
// in `workingDir` (the current folder when empty). Returns whether the opener could
// be started; the document's program is not waited for.
bool openDocument(const QString& path, const QString& workingDir);

// Starts `program` with `args`, detached, in `workingDir` (the current folder when
// empty). `program` is a path or a name looked up on PATH. Never through a shell.
bool startProgram(const QString& program, const QStringList& args, const QString& workingDir = {});

// Full path of the desktop's default application for PDF documents, or empty when
// none is registered or it cannot be found. The environment variable
// VOSTREL_PDF_READER, when set, is the answer instead ("none" meaning no reader);
// setPdfReaderOverride() takes precedence over both (std::nullopt removes it).
QString pdfReaderPath();
void setPdfReaderOverride(const std::optional<QString>& path);

// Full path of an installed program by its executable name (e.g. "Tessaro02.exe"),
// read from $XDG_CONFIG_HOME/vostrel/app-paths.ini: lines "name=full path", names
// compared without regard to case. Empty when the file or the entry is missing.
QString appPath(const QString& exeName);
// The app-paths file itself (the setup writes its entries there).
QString appPathsFile();

} // namespace shell
