#pragma once
// The install log "ST6UNST.LOG" that the setup writes into the program folder and the
// setup toolkit's uninstaller ("st6unst -n <log>") reads back: what the setup made,
// one entry a line.
//
//   Vostrel install log
//   Folder: /opt/Vostrel                 the program folder
//   CreateDir: /opt/Vostrel              a folder the setup created
//   File: /opt/Vostrel/Tessaro02         a file of the installation (copied, written, or
//                                        made later by the programs, such as Help.PDF)
//   DesktopEntry: /home/u/.local/share/applications/vostrel-tessaro02.desktop
//   AppPath: Tessaro02.exe=/opt/Vostrel/Tessaro02

#include "platform/esito.h"

#include <QString>
#include <QStringList>

namespace installer {

struct RegistroInstallazione {
    QString cartella;
    QStringList cartelleCreate; // outermost first
    QStringList file;
    QString voceMenu;
    QString nomeApp;
    QString valoreApp;

    // Writes the log; a fault of kind Io with the file's reason when it cannot.
    esito::Esito<void> scrivi(const QString& percorso) const;
    // False when the file cannot be read or is not an install log.
    static bool leggi(const QString& percorso, RegistroInstallazione* r);
};

// The desktop entry's Exec value for a program path: the path quoted, with the
// characters the entry format reserves escaped.
QString execDesktop(const QString& programma);
// A string value of a desktop entry (backslashes doubled).
QString valoreDesktop(const QString& testo);

// What "st6unst -n <log>" does: removes what the log lists, and only that. Files and
// folders are removed only inside the program folder (the log's own folder, which the
// log must name), the desktop entry only when it is the catalogue's entry for this
// folder, the app-paths entry only when it still names this folder's program. Folders
// the setup created go only when empty, so what the user put there stays. `rimasti`
// receives what could not be removed. A fault when the log cannot be used at all.
esito::Esito<void> rimuoviInstallazione(const QString& percorsoLog, QStringList* rimasti);

} // namespace installer
