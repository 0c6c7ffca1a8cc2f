#pragma once
// The pictures of the demonstration catalogue, drawn rather than shipped: key fronts,
// thumbnails and profile sections that match the rows, the accessory pictures, the
// decorations of \IMMAGINI\ and the help document. Internal to the data package.

#include "dati/modello.h"
#include "platform/esito.h"

#include <QRect>
#include <QString>
#include <QVector>

namespace dati {

// Writes every picture below the program folder, and Help.PDF when `guida` is true; the
// first file that could not be written stops it (a fault of kind Io).
db::Esito<void> scriviImmagini(const QString& cartella, const ModelloDati& modello, bool guida);

// Where a decoration of \IMMAGINI\ (by file name, any case) carries text of its own, in
// its own pixels; empty for a picture without text. The pages print over some of these
// pictures, and what they print must stay clear of these zones.
QVector<QRect> zoneTestoDecorazione(const QString& nome);

} // namespace dati
