#pragma once
// The language of the program for Qt's own parts (standard buttons, the file chooser,
// dates and numbers): every program sets it at start, and the installation launcher
// switches it to the language the user chooses.

#include <QString>

namespace lingua {

// Installs Qt's translation (qtbase_<codice> from Qt's translations folder) into the
// running application, in place of the one this function installed before, with the
// few texts of the file chooser that translation lacks. Returns whether Qt's translation
// was found and installed; without it Qt's texts stay English. Call after the
// application object exists.
bool caricaTraduzioniQt(const QString& codice = QStringLiteral("fr"));

// Makes `codice` ("fr", "es", ...) the program's language: the default locale (names
// of months and days, date and number forms, file types) and Qt's own texts, as
// caricaTraduzioniQt. Returns what caricaTraduzioniQt returns. Call after the
// application object exists.
bool impostaLingua(const QString& codice = QStringLiteral("fr"));

// Qt's code of one of the catalogue's languages (ITA, ENG, TED, SPA, FRA, in any case):
// "it", "en", "de", "es", "fr"; empty for another code.
QString codiceQt(const QString& lingua);

} // namespace lingua
