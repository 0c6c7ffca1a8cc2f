#pragma once
// Qt's own texts (standard buttons, the file chooser, command-line help) in the
// language of the build: every program installs Qt's translation at start.

#include <QString>

namespace lingua {

// Installs Qt's translation (qtbase_<codice> from Qt's translations folder) into the
// running application. Returns whether it was found and installed; without it Qt's
// texts stay English. Call once, after the application object exists.
bool caricaTraduzioniQt(const QString& codice = QStringLiteral("fr"));

} // namespace lingua
