#pragma once
// The catalogue's own structure for test fixtures: every table, key and index that
// schema:: writes and the shipped saved queries, so that a fixture holds what an
// installed catalogue holds plus the rows its test needs. A test that controls what a
// step reads leaves a saved query out and puts a plain table of the same name in its
// place (a stand-in it fills with exactly the rows it means).

#include "platform/engine.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace prova {

// Creates the catalogue's tables, keys, indexes and shipped saved queries on `db`, but
// none of the saved queries named in `senzaQuery` (their names stay free for
// stand-ins; each must be a shipped query). Writes no row; call it outside a
// transaction. False at the first failure, with the reason in *err.
bool creaStruttura(db::Database& db, const QStringList& senzaQuery = {}, QString* err = nullptr);

// A new database file at `percorso` with that structure; null (and *err) on failure.
std::unique_ptr<db::Database> nuovoCatalogo(const QString& percorso, const QStringList& senzaQuery = {},
                                            QString* err = nullptr);

// The columns of a stand-in written compactly, "NAME:TYPE ...": L long, I integer,
// R double, B yes/no, D date, C counter, Tn text of size n that allows the empty text.
QVector<db::FieldDef> campi(const QString& elenco);

// A plain table of those columns, for a stand-in.
bool creaTabella(db::Database& db, const QString& nome, const QString& colonne, QString* err = nullptr);

} // namespace prova
