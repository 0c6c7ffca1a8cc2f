#pragma once
// The saved queries that come with the catalogue database: 24 select queries and 3
// action queries. The program opens them by name, selects from them with conditions
// of its own and relies on their columns; a database is born with them here.
//
// Rows and multiplicity, where the readers depend on it:
// - QCATEGORIECAT: one row per profile, lock brand and catalogue category (PROF_MARCHE).
// - QFRONTALI: one row per front-picture row of a profile (CORRISPONDENZE), with the
//   profile's block layout POSIZIONE (its lowest over its publications).
// - QAUTO: one row per vehicle application of a profile (PROF_AUTO_UTIL), under the
//   catalogue category its application category belongs to.
// - QPAESI: one row per country of a profile.
// - QRISRICERCA and QLISTA are plain joins (no grouping), so record sets on them can
//   edit SELEZIONATO and CODICE. QRISRICERCA.LISTA is the IDLISTA of the personal-list
//   entry with the same profile, brand and category, Null when there is none.
// - QDuplicati: one row per group of RISRICERCA rows with equal PROFILO, MARCA and
//   IDCATEGORIACAT having more than one row; ID is the group's lowest IDRISRICERCA.
// - QAGGLISTA appends each ticked entry of RISRICERCA that LISTA lacks, once, with
//   SELEZIONATO 0 and no hook number: a second run appends nothing.
// - QAggProf_Indice puts the profile's own code and its page, for every laid-out row of
//   RISRICERCA (PAG <> 0); competitor codes are not indexed.

#include "platform/engine.h"

#include <QString>
#include <QVector>

struct QuerySpedita {
    QString nome;
    QString sql;
    bool azione = false; // an action query, run by name
};

// The 27 queries in the order they are created.
const QVector<QuerySpedita>& QuerySpedite();

// Creates every shipped query on the database; stops at the first failure.
db::Esito<void> CreaQuerySpedite(db::Database& db);
