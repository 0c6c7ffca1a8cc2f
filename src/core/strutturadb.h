#pragma once
// The structure merge: brings a target database's tables, fields and, on request, its
// saved queries into line with a template database. Rows are never copied, changed or
// deleted, except that a dropped field takes its values with it.
//
// Shared by the catalogue program (start-up, with the template DBAux.xdb) and the
// updater (each database file of an update that is not copied over its destination),
// so it depends on the database engine only.

#include "platform/engine.h"

#include <QString>

// Merges the structure of the database at `templatePath` into the one at `targetPath`.
//
// - Only ordinary tables of the template (attributes 0) take part. A table the target
//   lacks is created empty, with the template's fields (name, type, size and the
//   allow-zero-length flag) in the template's order and no index. In a table both
//   have, the template's missing fields are appended and the target's surplus fields
//   are dropped, each after an index named exactly like it. Same-named fields keep
//   their own type and size.
// - With `ImportQuery` every saved query of the target is replaced by the template's.
//   Each of them is then read in the target as the program reads a query into a record
//   set, keeping nothing: one whose result passes what a record set may hold
//   (platform/engine_misura.h; a join without a condition) undoes the merge whole, with
//   that fault (kind TooLarge), since the program could never run it. A query that
//   cannot be run for another reason is merged all the same.
// - `ImportTable` is accepted and never read.
//
// The template is read whole (its saved queries when ImportQuery asks for them) before
// the target is touched: a read of it that fails (a damaged page, a lock), or an
// ordinary table of it without fields, stops the merge, since comparing the target
// against part of the template would drop what the missing part holds. The target's
// definitions the merge compares are read first in the same way. A field is dropped
// only when a template read whole lacks it.
//
// The target is read and changed in one transaction, each step (a table created, a
// field added, dropped or given its flag, a saved query deleted or created) in a
// savepoint of its own: nothing is committed before the last step, so a kill at any
// moment leaves the target as it was before the merge. Once both have been read, a
// step that fails is undone and skipped, and the merge goes on. A surplus field the
// engine refuses to delete, and a saved query it refuses to delete, stay where they
// are. A fault of the target file itself (a lock held by another program, a full disk,
// a read or write error, a damaged page, a file that may not be written) ends the merge
// and undoes it whole.
//
// The fault, with the target left unchanged, when the template or the target cannot be
// opened or read, or the merge was undone whole; success otherwise (whatever single
// steps were skipped). `ogniPasso`, when given, tells whether the target now has
// everything the template asked for: false after a fault, and when a table, a field or
// (for ImportQuery) a saved query could not be created or a definition of the target
// could not be read again on the way. Surplus fields and queries the engine keeps do not
// count. The updater undoes an update whose merge failed or left something out.
//
// Test kill points (files::puntoDiProva): "struttura:<n>" after the writes of the n-th
// step, before its savepoint ends; "struttura:conferma" before the commit.
db::Esito<void> AggiornaStrutturaDB(const QString& templatePath, const QString& targetPath, bool ImportQuery,
                                    bool ImportTable, bool* ogniPasso = nullptr);

// Copies the one field property the merge carries over: when both fields have the same
// type code, the target field's allow-zero-length flag becomes the template field's.
// Only text and memo fields have the flag; for other types nothing is set.
//
// On a field definition not yet stored (a table about to be created):
void CopiaProprietaCampo(const db::FieldDef& campoModello, db::FieldDef& campoDest);
// On a stored field `campoDest` of the table `tabellaDest` of `dbDest`:
void CopiaProprietaCampo(const db::FieldDef& campoModello, db::Database& dbDest, const QString& tabellaDest,
                         const db::FieldDef& campoDest);
