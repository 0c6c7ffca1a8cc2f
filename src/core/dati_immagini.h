#pragma once
// The pictures of the demonstration catalogue, drawn rather than shipped: key fronts,
// thumbnails and profile sections that match the rows, the accessory pictures, the
// decorations of \IMMAGINI\ and the help document. Internal to the data package.

#include "core/dati_modello.h"

#include <QString>

namespace dati {

// Writes every picture below the program folder, and Help.PDF when `guida` is true.
bool scriviImmagini(const QString& cartella, const ModelloDati& modello, bool guida, QString* err);

} // namespace dati
