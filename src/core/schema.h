#pragma once
// The structure of the catalogue database \DB\CatalogoZT.xdb: every table with its
// columns, keys and indexes, and the saved queries that come with the database.
//
// The program itself creates no key or index: an installed database carries them.
// This is where a database is born (the data package, test fixtures, benchmarks), so
// the whole structure is written down here, once.
//
// Key columns. Every catalogue and accessory table is keyed by its own id column
// (IDPROFILO, IDPUBBLICAZIONE, ...), a long integer given by the data service, so a
// synchronised row keeps its key everywhere. The program's own tables are keyed by a
// counter the engine generates: RISRICERCA.IDRISRICERCA, LISTA.IDLISTA,
// INDICE.IDINDICE, FOTOCOPY.IDFOTOCOPY, FOTODEL.IDFOTODEL, ELIMINATI.IDELIMINATO.
// TABELLE is keyed by TABELLA; OPZIONI holds one row and has no key.
//
// Every text column allows the empty text; every synchronised table has DATAMOD.

#include "platform/engine.h"

#include <QString>
#include <QVector>

namespace schema {

// A synchronised table and its key column, as TABELLE lists it.
struct TabellaSync {
    QString tabella;
    QString chiave;
};

// The catalogue tables that an installed database lists in TABELLE (the accessory
// tables are registered by start-up itself).
const QVector<TabellaSync>& tabelleCatalogo();

// Language suffixes of the language-dependent columns: "" (Italian), ENG, FRA, TED, SPA.
const QStringList& suffissiLingua();

// Creates every table, key and index, and the shipped saved queries, on an empty
// database. Writes the TABELLE rows of the catalogue tables and the single OPZIONI
// row. Stops at the first failure: the engine's fault, its words saying which step.
db::Esito<void> CreaCatalogo(db::Database& db);

// What CreaCatalogo does, inside the caller's own transaction.
db::Esito<void> CreaStruttura(db::Database& db);

// Only the tables, keys and indexes (no queries, no rows).
db::Esito<void> CreaTabelle(db::Database& db);

// The one index the program adds to a database it did not create: on each field by
// which the key search joins its tables, where no index of the table starts with that
// field (a table a structure merge brought in arrives without any). Each is named
// after its field, as Jet names an index on one field, so that the structure merge
// drops it with its field. A step that fails is skipped. Returns how many were made.
int AssicuraIndiciRicerca(db::Database& db);
// Those fields: a table and the field it is joined by.
inline constexpr const char* ChiaviRicerca[][2] = {
    {"PROFILI", "IDPROFILO"},
    {"MARCHE", "IDMARCA"},
    {"CATEGORIECAT", "IDCATEGORIACAT"},
    {"PROF_MARCHE", "IDPROFILO"},
    {"PUBBLICAZIONI", "IDPROFILO"},
    {"CORRISPONDENZE", "IDPROFILO"},
    {"PROF_AUTO_UTIL", "IDPROFILO"},
    {"PROF_AUTO", "IDPROF_AUTO"},
    {"MARCHEAUTO", "IDMARCAAUTO"},
    {"MODAUTO", "IDMODAUTO"},
    {"PROF_CAT_UTIL", "IDPROF_CAT_UTIL"},
    {"ASSCATEGORIE", "IDCATEGORIA"},
    {"PROF_PAESI", "IDPROFILO"},
    {"PAESI", "IDPAESE"},
    {"COMPARATIVI", "IDPROFILO"},
};

// Removes the tables an earlier version of the program kept beside the catalogue for
// the key search (named "_ric_..."), all in one transaction, and then compacts the
// file so that the pages they took are given back. Nothing happens when there are
// none. False when they are there and could not be removed (the next start tries again).
bool RimuoviTabelleRicercaSuperate(db::Database& db);

} // namespace schema
