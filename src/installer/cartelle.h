#pragma once
// Program folders: which folder may be treated as an installation, and deleting its
// data folders.

#include <QString>
#include <QStringList>

namespace installer {

// The data folders of an installation, in the order the launcher deletes them and in
// the order the uninstaller does.
QStringList cartelleDatiLauncher();  // DB IMG IMMAGINI DLL STAMPE BACKUP TEMP
QStringList cartelleDatiUninstall(); // IMG DB IMMAGINI STAMPE DLL Backup Temp

// The install log of a program folder and the main program's name.
inline QString nomeLog() { return QStringLiteral("ST6UNST.LOG"); }
inline QString nomeProgramma() { return QStringLiteral("Tessaro02"); }

// True when `cartella` is absolute, exists, is neither a root folder nor a user's home
// folder (nor the folder that holds the homes), and holds the main program, the file
// `programma` when one is named, or the install log. Only such a folder is ever
// emptied or handed to the permission step.
bool eInstallazione(const QString& cartella, const QString& programma = {});

// Deletes `cartella` with everything in it, read-only files and folders included. A
// symbolic link is removed as a link: what it points to is never touched. True when
// nothing is left.
bool eliminaForzato(const QString& cartella);

// For each name in order: when the program folder holds a folder of that name (in any
// letter case: "IMG" and "Img" are one folder), it is deleted with eliminaForzato. A
// folder that cannot be deleted stays and the next is tried. Returns what stays, one
// line each: the folder and the system's reason, for the user to be told.
QStringList eliminaCartelleDati(const QString& programma, const QStringList& nomi);

// `cartella` + "/" + `nome`, without doubling a separator the folder already ends with.
QString unisci(const QString& cartella, const QString& nome);

} // namespace installer
