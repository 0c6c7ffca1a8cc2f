#pragma once
// The two checks in front of every new PDF document: the earlier document of the same
// name must go, and a PDF reader must be there to show the new one.
//
// A deleted document is kept as a hidden file beside it only while a command may still
// need it: until the command's run has written the new document (a run that fails puts
// the earlier one back), and no longer. A command that ends without a run (Cancel at its
// question, a dialog closed) drops it: what the user was told was deleted stays deleted.
//
// A document is one file whatever the case of its name's letters, as on the system the
// catalogue comes from: every function below finds the document, and its copy, under any
// spelling of the name it is given ("ricercazt.pdf" for "RicercaZT.PDF"), and a copy is
// put back under the name the document had. A copy is a regular file and nothing else:
// a link, a FIFO or a folder under a copy's name is never taken, put back or removed;
// the copy takes a free name with the same marker instead.

#include <QString>

namespace controllipdf {

// Deletes an earlier document the way the desktop does without forcing: a read-only
// file, or anything that is not a plain file (a folder, a symbolic link, a FIFO), stays.
// True when no document of that name is left in any spelling (a folder that holds it in
// two spellings keeps both). The document is moved aside (a hidden file beside it)
// rather than destroyed, for the run the command may start.
bool eliminaDocumento(const QString& percorso);

// A run begins to make the document that replaces the one eliminaDocumento moved aside:
// the copy becomes the run's, which start-up puts back should the program be ended
// before the run is.
void iniziaScrittura(const QString& percorso);

// Puts the document moved aside by eliminaDocumento back when no new document took its
// name (the run failed). True when it was put back.
bool ripristinaDocumento(const QString& percorso);

// Deletes the document moved aside for good: the new one is written, or the command
// ended without a run.
void scartaPrecedente(const QString& percorso);

// A run's new document written: the earlier one moved aside is deleted for good and the
// new one opened in the PDF reader. Together they take a tenth of a second (a large file
// removed, this process forked), so the windows run them on a thread (aparte::esegui).
void scartaPrecedenteEApri(const QString& percorso);

// At start, in `cartella`: a document a run had moved aside, when the program was ended
// before the run was, is put back under its name (dropped when a new document has
// taken the name since, as the run would have dropped it); a document deleted by a
// command that never reached its run stays deleted; the temporaries of a save that was
// killed (files::isOurTemporary) are removed, also when `cartella` is a link the shop
// made (files::removeOurTemporariesThrough). Nothing else is touched, whatever its name.
void ripristinaInterrotti(const QString& cartella);

// In this order: the earlier document at `percorsoPdf` deleted (else text 22), a PDF
// reader registered in `percorsoAcrobat` (else text 23; the earlier document stays
// deleted, no copy of it is kept). Shows at most one of the two texts; true when the
// new document may be written.
bool documentoEliminatoELettore(const QString& percorsoPdf, const QString& percorsoAcrobat);

// The commands that delete before they ask: documentoEliminatoELettore, then text 24
// (OK / Cancel). Any answer but OK ends the command with the earlier document deleted
// for good. True when the print may go on.
bool documentoEliminatoLettoreEConferma(const QString& percorsoPdf, const QString& percorsoAcrobat);

} // namespace controllipdf
