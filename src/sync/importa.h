#pragma once
// What a synchronisation run changes in the catalogue database: one page of rows
// stored, a table's stamp moved, the server's deletions applied, a picture file
// deleted, and the database compacted at the end of a run.
//
// Table and field names from the server reach SQL only when the table is registered in
// TABELLE and exists, and the field exists in it; every value is bound or written as a
// checked number. No procedure here shows a message: a failing step is skipped, or its
// fault returned to the run.

#include "platform/engine.h"

#include <QString>
#include <QVariant>

namespace sinc {

// Stores the rows of one page into `tabella` (a table registered in TABELLE) and
// returns the page's more-pages flag (0-255); a table this catalogue does not hold
// stores nothing and is no fault. `pagina` is consumed as it is read.
//
// A row whose key matches a stored row edits it, any other row is added; rows of
// FOTOCOPY are always added. A pair that names no field of the table, or whose value
// the field cannot hold, is skipped; a row whose key the key field cannot hold, or
// that cannot be saved (a duplicate key, a required field empty), is lost alone.
//
// The page is stored in one transaction: it is either stored whole or, when the
// database fails under it (held by another program, full, read-only, damaged), not
// at all. The outcome is then the database's fault, and the caller must not move the
// table's stamp, so that the next run asks for the page again.
db::Esito<int> ImportaRighe(db::Database& db, const QString& tabella, QString& pagina);

// Moves the table's stamp in TABELLE to the newest DATAMOD of its rows. An empty table,
// or a table without a TABELLE row, changes nothing. False when the database failed.
bool AggiornaDataTabella(db::Database& db, const QString& tabella);

// Applies the deletion log ELIMINATI (rows of registered tables, with the pictures no
// other row uses) and empties it, in one transaction: an entry that names no registered
// table, key field or numeric key is dropped; any deletion the database refuses leaves
// every row and the whole log as they were (the outcome is then its fault), so that the
// next run deletes again. The pictures are deleted after the commit.
db::Esito<void> ApplicaEliminazioni(db::Database& db);

// Deletes the file program folder + `percorso` ("\IMG\FRONT\12.JPG") when it exists,
// never through a link (a link in its place goes as a link).
void EliminaFile(const QString& percorso);

// Compacts the catalogue database in place: every connection of the program keeps
// working on the same file afterwards. A stale compaction copy DB/DBAux.XDB is deleted
// first. Nothing is shown; a compaction that fails leaves the file as it was.
bool CompattaDatabase(db::Database& db);

// The TABELLE rows in the order a run walks them: table name and key column.
struct VoceTabella {
    QString tabella;
    QString id;
    QVariant datamod;
};

} // namespace sinc
