#pragma once
// The index sections at the end of the full accessories catalogue, each drawn for its
// placeholder page and on as many further pages as it needs:
// * the cutter index (QINDICEFRESE): blocks by index type and part type, each with its
//   grey band, part-type picture, column rules and headings, one line per brand or
//   machine of an article;
// * the alphabetical indexes of article codes (three columns) and of key groups (two
//   columns), under title text 118, with a letter box where an initial starts and the
//   pages where the entry is printed ("12-15");
// * the competitor lists of firms 2 and 3 (QCOMPARATIVI_ACC) under title text 117,
//   grouped by part type.
//
// A section whose query cannot be run, or whose firm has no rows, draws its fixed part
// only (an empty firm name) and the document goes on. Every page carries the footer bar
// with its number on it at the outer side (by the printed number: even at the left).

#include "accessories/modello.h"

#include <QString>

#include <array>

namespace accessori {

class StampaAccessori;

void StampaIndiceFrese(StampaAccessori& s, qint16& pag);
void StampaIndice(StampaAccessori& s, qint16& pag, const QString& campoIndice, const clsIndex& elenco, int numColonne);
void StampaComparativi(StampaAccessori& s, qint16& pag, int codiceDitta, int numColonne);

// One column of the cutter index's tables.
struct ColonnaFrese {
    QString Campo;        // QINDICEFRESE column shown; empty: none
    qint32 Sinistra = 0;  // left edge; the column ends at the next one's
    qint32 Allineamento = 1;
    QString Intestazione; // header
};
// Columns 1 to 20 (element 0 unused, element 21 an empty end) of one index type.
using TabellaFrese = std::array<ColonnaFrese, 22>;
// The tables of index types 0 to 5; types 2 and 3 are filled.
std::array<TabellaFrese, 6> DefinisciColonneFrese();

// The page list of an index entry as printed: " 12 15 " gives "12-15". When it would not
// fit `larghezza` drawing units at 8 points, whole numbers are left out from its end and
// "-…" shows that more follow: a number is never cut.
QString elencoPagine(const QString& pag, double larghezza, const StampaAccessori& s);

} // namespace accessori
