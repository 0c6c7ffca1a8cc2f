#pragma once
// The uninstaller's job, without its window: one question, the data folders deleted,
// the setup toolkit's uninstaller started on the program folder's install log.

#include "installer/ambiente.h"

#include <QString>

namespace installer {

// "Would you like to delete all the Data? ..." (OK and Cancel, no icon).
QString domandaUninstall();
// Told instead when the folder is not an installation, in the language its key file
// names (English when it names none).
QString rifiutoUninstall(const QString& cartella);

// The name of the updater's journal in the program folder (the core's
// giornale::nomeGiornale, which the installer does not reach; the update tests keep the
// two the same).
inline QString nomeGiornaleAggiornamento() { return QStringLiteral("Update.jnl"); }

// What an update cut off half-way left in `cartella` that the install log does not
// name: the temporaries of its writes (anywhere below the folder) and its journal.
// What the journal names besides is in the log already (the files and folders it
// adds) or in the data folders (its copies, the backup copies).
void dimenticaAggiornamento(const QString& cartella);

// Runs the job on `cartella`, the program folder. Returns whether the uninstaller
// was started.
bool disinstalla(const QString& cartella, const Ambiente& ambiente);

} // namespace installer
