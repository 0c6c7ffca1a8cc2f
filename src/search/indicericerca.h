#pragma once
// The key search's own tables, kept beside the catalogue in its file.
//
// The search statements join the whole catalogue (QRICERCA, QCOMPARATIVI) and group
// it again for every search. These tables hold what those joins give, once:
// - _ric_gruppi: one row per product, brand, front picture and category, in the order
//   the search lists them, with the code in its compare form;
// - _ric_filtri: for each of those rows the vehicle models, novelty flags and
//   publication dates it is published with;
// - _ric_comp (and _ric_codici, its codes): the competitor-code rows, in the order the
//   competitor search reads them, once as found by competitor code and once as found
//   by own code;
// - _ric_stampa, _ric_stampa_filtri: the same for the print selection's result.
// A search then reads only these, and fills RISRICERCA with exactly the rows, in
// exactly the order, that its own statements give.
//
// They are built from the saved queries as the catalogue holds them. A row written
// into any table those queries read (by the synchronisation, the updater or anything
// else that goes through the database engine) marks them out of date, in the
// transaction that writes it (the engine's change marks: no trigger runs per row); a
// change of the saved queries' text or a missing table is seen when they are next
// used. Out of date, they are built again before the next search.

#include "search/querystampa.h"
#include "search/sqlricerca.h"

namespace db {
class Database;
}

namespace ricerca::indice {

// Makes the tables current: creates or rebuilds them when they are missing or out of
// date. False when they cannot be used now (the file refuses them, the saved queries
// cannot be read); the search then runs its own statements on the catalogue.
bool prepara(db::Database& db);

// The normal search into the emptied RISRICERCA from the tables: the rows and order of
// sqlRicercaNormale(c). False when nothing was written (the caller runs that statement).
bool riempiNormale(db::Database& db, const CriteriSql& c);

// The partial competitor-code search into the emptied RISRICERCA, duplicates already
// removed: the rows and order that its two statements and the removal of duplicates
// leave. False when nothing was written (the caller runs the statements).
bool riempiComparativoParziale(db::Database& db, const QString& codice);

// The print selection's on-screen result from the tables, as an SQL text to open: the
// rows and order of CostruisciQueryStampa(c).QuerySQL. Call prepara() first.
QString sqlRisultatoStampa(const CriteriStampaSql& c);

// Whether the search uses the tables at all (on by default). The benchmark and the
// tests turn it off to run the search's own statements for comparison.
void abilita(bool si);
bool abilitato();

} // namespace ricerca::indice
