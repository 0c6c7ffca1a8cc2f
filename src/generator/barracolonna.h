#pragma once
// What the three side columns of a catalogue page share: the column's place on the
// page, its frame (page-number box, outline, heading, brand image, category picture,
// logo) and the queries of its lists. Brand names reach the SQL as escaped literals.

#include "generator/generazione.h"

#include <QString>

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
    QString intestazione;           // the heading at x + 5, y 201
    double dimensioneIntestazione = 8;
    bool intestazioneDopoLogo = false; // written after the foot logo instead of before the pictures
};

// Draws the frame of the side column on the open page.
void DisegnaCorniceBarra(Generazione& g, qint16 pagina, qint16 categoria, const StileCornice& stile);

// The distinct brands of the category from `da` to `a` (the database's text order),
// ascending.
QString SqlMarcheBarra(const QString& da, const QString& a, qint16 categoria);

// The substitutes of one brand in the category, ascending.
QString SqlSostitutiBarra(const QString& marca, qint16 categoria);

} // namespace generator
