#pragma once
// Writing the app-paths file, where the setup registers the installed main program
// and the launcher looks for an earlier installation (shell::appPath reads it).

#include <QString>

namespace installer::apppaths {

// Registers `valore` (a full path) under `nome`, replacing an entry of that name
// (compared without regard to case) or adding one. The rest of the file is kept.
bool scrivi(const QString& nome, const QString& valore);

// Removes the entry `nome` when it still holds `valore`; true when no such entry is
// left.
bool rimuovi(const QString& nome, const QString& valore);

} // namespace installer::apppaths
