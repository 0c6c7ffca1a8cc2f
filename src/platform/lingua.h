#pragma once
// Qt's own texts (standard buttons, the file chooser, command-line help) in the
// language of the program: every program installs Qt's translation at start, and the
// installation launcher switches it to the language the user chooses.

#include <QString>

namespace lingua {

// Installs Qt's translation (qtbase_<codice> from Qt's translations folder) into the
// running application, in place of the one this function installed before. Returns
// whether it was found and installed; without it Qt's texts are English. Call after
// the application object exists.
bool caricaTraduzioniQt(const QString& codice = QStringLiteral("fr"));

// Qt's code of one of the catalogue's languages (ITA, ENG, TED, SPA, FRA, in any case):
// "it", "en", "de", "es", "fr"; empty for another code.
QString codiceQt(const QString& lingua);

} // namespace lingua
