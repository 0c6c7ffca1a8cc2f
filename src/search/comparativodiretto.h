#pragma once
// The competitor-code search for a partial code in the form the database answers
// fastest: after the removal of duplicates, RISRICERCA holds exactly the rows, under
// keys in exactly the order, that the search's own two statements (sqlricerca.h) and the
// removal leave.
//
// The own statements join every published entry with each of its competitor codes
// (QCOMPARATIVI), test the typed pattern on every joined row and write a row per
// competitor code that matches; the second one writes again every entry whose own code
// matches. At 20,000 profiles the code "1" writes 100,000 rows, of which the removal
// deletes 77,000. The direct form tests the pattern once per code (PROFILI), writes each
// published entry (front picture, brand, category) once when its profile has a
// competitor code that matches, then each entry whose own code matches and whose profile
// has a competitor code but none that matches; the removal of duplicates (QDuplicati,
// as the catalogue holds it) does the rest.
//
// Which row of a group stays (its front picture, the letters' case of a code written
// twice) and the order of the keys are the order in which the database hands out the
// own statements' rows, which nothing in them fixes. The direct form writes its rows in
// the order in which the plans the database makes for the own statements over the
// shipped queries and indexes hand out each entry first (the front rows by their
// number, then each one's brands by category), and stands in only when the database's
// plan for them is one of those and no row it writes could differ from theirs otherwise
// (comparativoSostituibile).
//
// A whole code: the own statements find the code in PROFILI's index and join the few
// entries it names, but first build QFRONTALI whole (every front row of the catalogue,
// grouped), nearly all of their time. The direct form writes the same rows, in the same
// order, reading each entry's front rows where they are kept.

#include "platform/engine.h"

#include <QString>
#include <QStringList>

namespace ricerca::diretta {

// The direct form for a competitor code, in the shape the plans the database makes for
// the own statements ask for, as its two statements in the database's own dialect, to
// run in this order with the pattern ("*" + the typed code + "*") or the whole code
// bound as ?1. Each entry first by its front rows' numbers (the plans pianoAmmesso
// takes: a partial code, or a whole one whose own statements are so planned): the
// entries with a competitor code that matches, then those whose own code matches and
// that have only competitor codes that do not. A whole code looked up in PROFILI's index
// of codes: the rows of the own statements, in the order their plans hand them out.
// Both empty when no direct form may stand in.
struct FormaComparativo {
    QString perComparativo;
    QString perProfilo;
    bool presente() const { return !perComparativo.isEmpty(); }
};

// The direct form that may stand in for the own statements of competitor code
// `codice`, typed whole (`completo`) or as part of a code, if any: the direct forms are
// on (abilitata()); QCOMPARATIVI, QCATEGORIECAT, QFRONTALI and QDuplicati are the shipped
// texts; the database's plan for each own statement (of this code when whole) hands out
// the rows in an order the form can write them in; no published profile lacks its code
// and no brand its name (a group with a Null keeps every row the own statements write,
// one per competitor code); every front row has a number of its own (the plans read them
// in that order, and QFRONTALI would merge two of the same); and RISRICERCA is empty.
// Reads the file each time; keeps nothing.
FormaComparativo comparativoSostituibile(db::Database& db, const QString& codice, bool completo);

// Whether the second statement, for the code typed, can write no row: a code of '*'
// alone matches every competitor code there is, so an entry that has one has one that
// matches, unless some code is missing (a Null matches no pattern). False when that
// cannot be read: the statement then runs.
bool perProfiloVuota(db::Database& db, const QString& codice);

} // namespace ricerca::diretta
