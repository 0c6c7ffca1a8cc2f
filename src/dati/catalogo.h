#pragma once
// The data package: a demonstration catalogue installed into a program folder.
//
// It writes \DB\CatalogoZT.xdb (structure, shipped queries, the program's own queries
// and fictitious but coherent rows) and, unless told otherwise, every picture the
// program reads (front, thumbnail and profile pictures, the accessory pictures, the
// decorations of \IMMAGINI\) and a short help document Help.PDF.
//
// The catalogue is a function of its options only: a fixed seed and no clock, so two
// runs with the same options write the same rows and the same picture files. Tests and
// benchmarks build catalogues of any size with the same code.

#include "platform/esito.h"

#include <QString>

namespace dati {

struct Opzioni {
    QString cartella;         // the program folder
    int profili = 400;        // the brand's own key blanks (competitors' codes come on top)
    bool sovrascrivi = false; // replace an existing catalogue database
    bool immagini = true;     // pictures and decorations; false: the database alone
    bool guida = true;        // Help.PDF in the program folder (only with pictures)
};

// Installs the catalogue, or says what stopped it. Refuses when the database exists and
// `sovrascrivi` is false; the existing file is then left untouched.
db::Esito<void> installa(const Opzioni& opzioni);

// The same with pictures and help document.
db::Esito<void> installa(const QString& cartella, int profili, bool sovrascrivi);

// The catalogue database alone, written at `percorso` (a new file).
db::Esito<void> creaDatabase(const QString& percorso, int profili);

// The path of the catalogue database below a program folder.
QString percorsoDatabase(const QString& cartella);

// What the user is told when the install into `cartella` failed with `guasto`: the
// catalogue's text 1033, a full disk or a refused write said as such, the fault's words
// beside them.
QString spiegazioneGuasto(const QString& cartella, const db::Fault& guasto);

} // namespace dati
