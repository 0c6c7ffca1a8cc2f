#pragma once
// One damaged page of a database file, made on purpose by a test: the page is found
// from the root page of a table's or an index's b-tree (as the file's schema lists it)
// by walking down the page headers, and the first bytes of its header are overwritten,
// so that the engine finds the damage the first time it reads that page.

#include <QString>

namespace prova {

// The page number of a leaf page (the right-most one) of the b-tree of the table or
// index `albero` in the database file at `percorso`; 0 when it cannot be found.
int fogliaDi(const QString& percorso, const QString& albero);

// Overwrites the first `byte` bytes of the header of that leaf page. False when the
// page cannot be found or the file cannot be written.
bool danneggiaFoglia(const QString& percorso, const QString& albero, int byte = 16);

} // namespace prova
