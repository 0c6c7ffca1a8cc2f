#pragma once
// The two checks in front of every new PDF document: the earlier document of the same
// name must go, and a PDF reader must be there to show the new one.

#include <QString>

namespace controllipdf {

// Deletes an earlier document the way the desktop does without forcing: a read-only
// file, or anything that is not a plain file (a folder, a dangling link), stays. True
// when no document of that name is left. The document is moved aside (a hidden file
// beside it) rather than destroyed, so that a run that fails can put it back.
bool eliminaDocumento(const QString& percorso);

// Puts the document moved aside by eliminaDocumento back when no new document took its
// name. True when it was put back.
bool ripristinaDocumento(const QString& percorso);

// Deletes the document moved aside, once the new one is written.
void scartaPrecedente(const QString& percorso);

// At start: every document of `cartella` that was moved aside by a run that never ended
// (the program was killed) is put back under its name. A copy whose name a new document
// has taken since is dropped, as the run would have dropped it. The temporary files such
// a run was writing its document into (the document's name and six letters or digits
// after a point: "CatalogoZT.PDF.aBcDeF") are removed.
void ripristinaInterrotti(const QString& cartella);

// In this order: the earlier document at `percorsoPdf` deleted (else text 22), a PDF
// reader registered in `percorsoAcrobat` (else text 23; the earlier document stays
// deleted, no copy of it is kept). Shows at most one of the two texts; true when the
// new document may be written.
bool documentoEliminatoELettore(const QString& percorsoPdf, const QString& percorsoAcrobat);

} // namespace controllipdf
