#pragma once
// The stages of a key-blank generation run, called by Generazione::GeneraDocumento
// (generator/generazione.h) and by one another. Every stage works on the run state
// passed to it (`g`): the open PDF document g.PDF(), the status label and progress
// bar g.PB1(), the hand-off, the page counter and the tables of the run.
//
// Shared rules for every stage:
// - No stage shows a message. A step that fails is skipped and the stage goes on; a
//   fault of the catalogue file (busy, damaged, unreadable) is kept in g.Guasto, and
//   the run then keeps no document and says why.
// - Coordinates handed to the kit are rounded half to even (generator::arrotonda).
// - The stages that walk records let pending window events run (g.PB1().eventi())
//   after every work-table row they copy, measure or draw, every block they form,
//   paginate or place, and every index row they read. Covers, side columns and car
//   guide pages are drawn without yielding.
// - NumPagina is always the number of the next page to be written: every stage that
//   writes pages advances it by one per page.
//
// Where they live: each stage has its own source file beside this header
// (datilavoro.cpp, pagine.cpp, copertine.cpp, barralaterale.cpp, comparativi.cpp,
// guidaauto.cpp, indice.cpp). Until a stage is built, its file holds a stand-in that
// keeps the page count right and draws (almost) nothing; the stage's implementation
// replaces that file.

#include <QString>

#include <functional>

namespace generator {

class Generazione;

// --- Work table and layout ------------------------------------------------------------

// Fills the work table RISRICERCA from g.QuerySQL (rows by lock brand, column MARCA)
// and g.QuerySQL2 (rows by car make, column MARCAAUTO; a row without a make is passed
// over), sets its firm column (saved action query QAggIDDITTA), calls ContaRecord,
// opens g.rsRisRicerca on the ordered rows
//   SELECT * FROM RISRICERCA WHERE (IDCATEGORIACAT > 0) AND (IDCATEGORIACAT <> 6)
//   AND (IDDITTA <> 14) ORDER BY ORDINE, IDCATEGORIACAT, MARCA, ORDINEF, FRONTALE, PROFILO
// and, when there are any, measures the pictures, forms and arranges the blocks
// (g.Gruppi, g.FineBlocchi), paginates from g.NumPagina (PAG, RIGA, NBR, DIMBW; in
// transponder-only runs the first row lands on page g.NumPagina, otherwise each
// category starts on an even page after its covers, ContaCopertineCategoria) and
// places the blocks (POSBX, POSBY). The print rows are read on a thread of their own,
// with a connection of their own, while the window's events run. Opens g.dbGenera on
// PercorsoDB and leaves it and g.rsRisRicerca open for the later stages; commits its
// bulk writes before returning, because the run fills INDICE through a connection of
// its own. Status texts 6, 7, 8. Returns true when ordered rows exist; a fault of the
// catalogue file met on the way is kept in g.Guasto.
bool PreparaDatiCatalogo(Generazione& g);

// --- Catalogue pages ------------------------------------------------------------------

// Draws every catalogue page from the ordered rows (their layout columns), one
// PB1 step per row: in ordinary runs (`ConCopertine`) blank pages and the category's
// covers (StampaCopertineCategoria) before each category's first page; on every page
// the frame, brand bars, front and profile pictures, brand names and separators; at
// each page end either the footer and the facing car guide page (GeneraGuidaAuto,
// categories 2, 7, 8) or the side column of g.TipoStampa (0 DisegnaBarraLaterale,
// 1 DisegnaBarraComparativi, 2 DisegnaBarraComparativiFissi, other values none).
// Sets g.MarcaIniziale / g.MarcaFinale for the side column. `NumPagina` (the run's
// counter, by reference) advances by one per page written. Leaves g.rsRisRicerca past
// its last row.
void GeneraPagineCatalogo(Generazione& g, qint16& NumPagina, bool ConCopertine);

// --- Covers and picture registry ------------------------------------------------------

// Prints the existing cover pictures of the category (id as decimal text; "0" for the
// transponder-only guide) from \IMMAGINI\: CATEGORIA_<c>.JPG, then CATEGORIA_<c>_1.JPG
// to CATEGORIA_<c>_10.JPG, one page each at its own size, calling RegistraImmagini on
// each page; g.NumPagina rises by one per page. A missing picture leaves no page.
void StampaCopertineCategoria(Generazione& g, const QString& categoria);

// The number of cover pages (0 to 11) StampaCopertineCategoria would print.
qint16 ContaCopertineCategoria(qint16 categoria);

// Fills the picture registry of g once per document (does nothing when
// g.ImmaginiRegistrate is true): FRECCIA, GAuto_FRECCIA, BARRAMARCHE, BARRAPAGSX,
// BARRAPAGDX, MARCHIOVAR, MARCHIOZT, SERRCAT1..30, GAuto_0..25 from \IMMAGINI\, each
// put into the document once with its id and measured size; a missing file stays
// absent (IDBitmap 0). Only while a page is open.
void RegistraImmagini(Generazione& g);

// --- Side columns (on the open catalogue page, before it ends) -----------------------

// "TO FIT :" and the lock brands from g.MarcaIniziale to g.MarcaFinale of the category,
// each with its substitute brands, in the 177-unit column on the page's outer edge.
void DisegnaBarraLaterale(Generazione& g, qint16 pagina, qint16 categoria);

// "CROSS REFERENCE :" with the columns g.Colonne[1..3] chosen in the print-layout
// dialog, per profile of the page.
void DisegnaBarraComparativi(Generazione& g, qint16 pagina, qint16 categoria);

// "CROSS REFERENCE :" with the fixed columns "SILCA" and "J M A" (sets their titles in
// g.Colonne), then the fitting brands with their principal substitutes.
void DisegnaBarraComparativiFissi(Generazione& g, qint16 pagina, qint16 categoria);

// --- Car application guide ------------------------------------------------------------

// Starts, draws and ends the guide page facing catalogue page `pagina` of a vehicle
// category; g.NumPagina rises by one.
void GeneraGuidaAuto(Generazione& g, qint16 pagina, qint16 categoria);

// --- Index ----------------------------------------------------------------------------

// Appends the index pages from INDICE (read through g.dbGenera), at least one page,
// numbered from g.NumPagina; g.NumPagina ends one past the last index page.
void GeneraIndice(Generazione& g);

// The stages the run itself calls, replaceable for tests.
struct Stadi {
    std::function<bool(Generazione&)> PreparaDatiCatalogo;
    std::function<void(Generazione&, qint16&, bool)> GeneraPagineCatalogo;
    std::function<void(Generazione&, const QString&)> StampaCopertineCategoria;
    std::function<void(Generazione&)> GeneraIndice;

    // The stages above.
    static Stadi predefiniti()
    {
        return {&generator::PreparaDatiCatalogo, &generator::GeneraPagineCatalogo, &generator::StampaCopertineCategoria,
                &generator::GeneraIndice};
    }
};

} // namespace generator
