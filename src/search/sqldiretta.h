#pragma once
// The key search's statements in the form the database answers fastest, with exactly
// the rows, in exactly the order, that the statements of sqlricerca.h / querystampa.h
// give.
//
// QRICERCA (the program's own saved query) joins every publication with each of its
// vehicle applications (QAUTO) and each of its countries (QPAESI), by outer joins,
// and the search then groups those rows again: a profile with 30 models in 10
// countries is read 300 times for one result row. The grouping keeps one row per
// publication whatever the outer joins add, so the direct forms read the publications
// alone (QCATEGORIECAT, PUBBLICAZIONI, QFRONTALI, joined as QRICERCA joins them) and
// test a vehicle or country criterion with EXISTS on QAUTO or QPAESI, on the same
// publication, as the outer join would have paired them. Saved queries stay named, so
// the engine expands them as the catalogue holds them now.
//
// The removal of duplicates of the competitor search applies the catalogue's own
// QDuplicati in one statement instead of one per group, with the same comparisons the
// statement per group makes (so whatever row QDuplicati names is the one kept).
//
// Nothing is kept between searches: each search reads the catalogue as it is.

#include "platform/engine.h"
#include "search/querystampa.h"
#include "search/sqlricerca.h"

#include <memory>

namespace ricerca::diretta {

// Whether a direct form may stand in for `propria`, the search's own statement: the
// catalogue's QRICERCA is the program's text (the forms are derived from it); the brand
// of QCATEGORIECAT and the make of QAUTO are text columns in the engine's text order
// (nellOrdineDelMotore: the forms look for a typed brand or make in a range of that
// order); and the database accepts `propria` as it stands (a structure change that makes
// it refused must leave the search refused too, even where the direct form would not
// read the missing piece). Reads the file each time; keeps nothing. Every direct form of
// the normal search and the print selection asks here first.
bool sostituibile(db::Database& db, const QString& propria);

// Whether the column `colonna` of the saved query `query`, as the catalogue holds it
// now, shows a text column of a table unchanged: its values then compare and sort in the
// engine's text order (letters in any case), and a condition on a range of that order
// holds. Not for a column the query computes, a number, or a query of several SELECTs.
bool nellOrdineDelMotore(db::Database& db, const QString& query, const QString& colonna);

// The normal search: the rows of sqlRicercaNormale(c), inserted in its order, and, among
// rows equal in that order, by their front picture (the order the search's own grouping
// gives them). With `corrispondenze` the front pictures are read from CORRISPONDENZE,
// which only frontaliDiretti() allows.
QString sqlRicercaNormale(const CriteriSql& c, bool corrispondenze = false);

// Whether the catalogue's QFRONTALI is the one it comes with: a published profile's rows
// of it are then its rows of CORRISPONDENZE, which the normal search reads instead.
bool frontaliDiretti(db::Database& db);

// The on-screen result of a normal search that the direct form filled in one statement,
// whose keys therefore follow the order of the pages: the rows and order of
// SqlRisultati, read in the order of the keys instead of sorted again. Only when the
// catalogue's QRISRICERCA and QCATEGORIECAT are the ones it comes with
// (risultatiNellOrdineDellaChiave).
QString sqlRisultatiNellOrdineDellaChiave();
bool risultatiNellOrdineDellaChiave(db::Database& db);

// The print selection's on-screen result: the rows, columns and order of
// CostruisciQueryStampa(c).QuerySQL.
QString sqlRisultatoStampa(const CriteriStampaSql& c);

// Opens the print selection's on-screen result for the criteria `c` whose QuerySQL is
// `querySql`: the direct form when it may stand in, else `querySql` itself. Null when
// neither can be opened (the fault is the connection's lastFault()).
std::unique_ptr<db::Recordset> apriRisultatoStampa(db::Database& db, const CriteriStampaSql& c,
                                                   const QString& querySql);

// The removal of every duplicate group QDuplicati names, as the statement per group
// (sqlEliminaDuplicati) run for each of its rows leaves RISRICERCA.
QString sqlEliminaDuplicati();

// Whether the catalogue's saved query `nome` is the text the catalogue comes with, as
// the program compares them when it refreshes a query.
bool comeSpedita(db::Database& db, const char* nome);

// Whether the search uses the direct forms (on by default). The benchmark and the
// tests turn it off to run the search's own statements for comparison.
void abilita(bool si);
bool abilitata();

} // namespace ricerca::diretta
