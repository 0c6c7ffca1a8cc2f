#pragma once
// The language of the build for Qt's own parts: every program sets it at start, so
// standard buttons, the file chooser, dates and numbers speak like the rest.

#include <QString>

namespace lingua {

// Installs Qt's translation (qtbase_<codice> from Qt's translations folder) into the
// running application, with the few texts of the file chooser that translation lacks.
// Returns whether Qt's translation was found and installed; without it Qt's texts stay
// English. Call once, after the application object exists.
bool caricaTraduzioniQt(const QString& codice = QStringLiteral("fr"));

// Makes `codice` ("fr", "es", ...) the program's language: the default locale (names
// of months and days, date and number forms, file types) and Qt's own texts, as
// caricaTraduzioniQt. Returns what caricaTraduzioniQt returns. Call once, after the
// application object exists.
bool impostaLingua(const QString& codice = QStringLiteral("fr"));

} // namespace lingua
