#pragma once
// The page plan of a key-blank catalogue: which page, row and place every block gets
// (Impagina), and where each block then lies in its row (CalcolaPosizioniBlocchi).
//
// Pages are numbered from 1; odd pages are right-hand pages with the side column at
// their right edge, even pages left-hand pages with it at their left edge. Every
// category of an ordinary run begins on an even page after its cover pages, and every
// page of a vehicle category (2, 7, 8) is followed by its car guide page, so that
// such a category only ever uses even pages.
//
// Plain functions on plain values: the stage copies the blocks in, gets the plan back
// and writes it into the work table.

#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace generator {

// Categories whose pages face a car application guide page and have no side column.
bool categoriaVeicoli(int categoria);

// Width a row of blocks may fill: the whole page (1150) for the vehicle categories,
// the page less the scaled side column (971) for the others.
int larghezzaRiga(int categoria);

// A block as the pagination sees it.
struct BloccoPagina {
    int larghezza = 0; // LarghezzaBlocco
    QString marca;     // Marca
    int categoria = 0; // IDCATEGORIACAT of its rows
    int divisione = 1; // rows of blocks per page of its category (1 to 3)
};

// Where a block goes.
struct PostoBlocco {
    int PAG = 0;
    int RIGA = 0;
    int NBR = 0;
    int POSBX = 0;
    int POSBY = 0;
};

// One row of blocks of a page.
struct RigaDelPiano {
    int Blocchi = 0;
    int LarghezzaTotale = 0;
    int CambiMarca = 0;
    int PrimoBlocco = 0; // index (0-based) of the row's first block
};

struct PianoPagine {
    std::vector<PostoBlocco> posti; // one per block, in block order
    // righe[page][row], row 1 to 3; grown to the last page used (index 0 unused).
    std::vector<std::array<RigaDelPiano, 4>> righe;
    int UltimaPagina = 0;
};

// Pagination. `numPagina` is the run's page counter: in an ordinary run
// (`paginaPerCategoria`) the number of the next page to be written, the first
// category then beginning on the first even page after its covers; in a
// transponder-only run the page on which the first block lands (an even number).
// `copertine(category)` is the number of cover pages the category will get;
// `passo` is called once per block.
PianoPagine Impagina(const std::vector<BloccoPagina>& blocchi, int numPagina, bool paginaPerCategoria,
                     const std::function<int(int)>& copertine, const std::function<void()>& passo = {});

// Row placement: spreads the blocks of every row over the row width, one gap before
// each brand run and one after each block; on even pages of the ordinary categories
// the row is shifted past the side column. All blocks lie 42 below their row's top.
// `passo` is called once per block.
void CalcolaPosizioniBlocchi(PianoPagine& piano, const std::vector<BloccoPagina>& blocchi,
                             const std::function<void()>& passo = {});

} // namespace generator
