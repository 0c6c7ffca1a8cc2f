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

// Runs the job on `cartella`, the program folder. Returns whether the uninstaller
// was started.
bool disinstalla(const QString& cartella, const Ambiente& ambiente);

} // namespace installer
