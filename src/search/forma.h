#pragma once
// Which form the last search ran in: the search's own statements, or the forms of
// sqldiretta.h and comparativodiretto.h that stand in for them. A form steps aside on
// its own whenever a check it rests on fails (a saved query changed, a plan worded
// otherwise, a Null where the form needs a value), and the search is then only slower:
// the benchmark and the tests read this to see it, instead of a clerk waiting for a page.
//
// Each search (the key search's CercaProdotti, the print selection's result) starts the
// record anew and notes each form it ran. The searches run on the windows' thread; the
// record is that thread's.

#include <QString>

namespace ricerca::forma {

enum Passo : unsigned {
    Nessuno = 0,
    // The normal search's direct statement (sqldiretta.h) ran.
    Normale = 1u << 0,
    // ... with the front pictures read from CORRISPONDENZE.
    Corrispondenze = 1u << 1,
    // The on-screen result was read in the order of RISRICERCA's keys.
    OrdineChiave = 1u << 2,
    // The direct form of a partial competitor code (comparativodiretto.h).
    Comparativo = 1u << 3,
    // ... and its second statement was left out (a code of "*" alone).
    SenzaSecondo = 1u << 4,
    // The competitor search's duplicates went in one statement.
    DuplicatiInUno = 1u << 5,
    // The print selection's on-screen result in its direct form.
    Stampa = 1u << 6,
    // The search's own statements ran (a search that ran none is Nessuno).
    Propria = 1u << 7,
};

// A search starts: nothing ran yet.
void inizia();
// A search ran `passo`.
void nota(Passo passo);
// The forms the last search (since inizia) ran.
unsigned ultima();
// The forms as words ("direct, CORRISPONDENZE, key order"), for the benchmark.
QString descrivi(unsigned passi);

} // namespace ricerca::forma
