#pragma once
// What the three side columns of a catalogue page share: the column's place on the
// page, its frame (page-number box, outline, heading, brand image, category picture,
// logo) and the lists of brands and substitutes they show.

#include "generator/generazione.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace generator {

inline constexpr double kLarghezzaColonnaLaterale = 177; // 30 mm

// Left edge of the side column: on the right of odd pages, on the left of even ones.
int XColonnaLaterale(qint16 pagina);

// The category picture of the side column; absent for an id outside 0..30, which
// has no picture.
ImmagineFissa ImmagineCategoria(const Generazione& g, qint16 categoria);

// How a column's frame differs between the kinds.
struct StileCornice {
    double dimensioneNumero = 15; // page number size
    bool numeroGrassetto = false;
    int yNumero = 156;
    QString intestazione; // the heading at x + 5, y 201
    double dimensioneIntestazione = 8;
    bool intestazioneDopoLogo = false; // written after the foot logo instead of before the pictures
};

// A text of the column's lists written at `xTesto` (drawing units), cut at its end a
// character at a time (the fitting of ScriviTesto: measured at size s, kept once
// strictly narrower than the room) until it ends inside the column: before the page's
// edge on odd pages, before the column's rule on even ones. The room is converted from
// page pixels to the units of the measure (a 144-per-inch screen measure against a
// 150-per-inch page).
QString AdattaAllaColonna(qint16 pagina, int xTesto, double s, QString testo);

// Draws the frame of the side column on the open page.
void DisegnaCorniceBarra(Generazione& g, qint16 pagina, qint16 categoria, const StileCornice& stile);

// The distinct brands of the category from `da` to `a` (the database's text order),
// ascending; nullopt when the run's brands cannot be read.
std::optional<std::vector<QString>> MarcheBarra(Generazione& g, const QString& da, const QString& a, qint16 categoria);

// One substitute of a brand: whether it is a principal one, and its name (Null kept).
struct SostitutoBarra {
    bool principale = false;
    QVariant sostitutivo;
};

// The substitutes of one brand in the category, ascending by name; nullopt when the
// run's substitutes cannot be read.
std::optional<std::vector<SostitutoBarra>> SostitutiBarra(Generazione& g, const QString& marca, qint16 categoria);

} // namespace generator
