#pragma once
// The five arrangements of a picture block: where the front picture and each row's
// profile picture go inside the block, and how wide the block is.
//
// A block is one front picture of one brand with the profile pictures of its
// work-table rows. Positions are page pixels measured from the block's top-left
// corner; the page layout later adds the block's place on the page. A profile that
// is centred in its cell may end in one half pixel.
//
// Plain functions on plain values: no database, no kit.

#include <vector>

namespace generator {

// What an arrangement knows of a block.
struct DatiBlocco {
    int AltezzaProfilo = 0;     // PH: tallest profile picture of the block
    int LarghezzaProfilo = 0;   // PW: widest profile picture of the block
    int AltezzaFronte = 0;      // FH
    int LarghezzaFronte = 0;    // FW
    int Divisione = 0;          // rows of blocks per page of the block's category
    std::vector<int> larghezze; // each row's own profile width (DIMPW), in block order
};

// Positions of one row of the block.
struct PosizioneRiga {
    double POSFX = 0;
    double POSFY = 0;
    double POSPX = 0;
    double POSPY = 0;
};

struct Disposizione {
    std::vector<PosizioneRiga> righe; // one per row of the block, in order
    int LarghezzaBlocco = 0;
};

// Half to even, as every conversion of the layout.
int vicino(double v);

// POSIZIONE 1: front top left, profile columns to its right filled downwards, as many
// per column as fit in the usable row height of the category.
Disposizione DisponiLaterale(const DatiBlocco& b);
// POSIZIONE 2: a grid of up to three columns under the centred front picture.
Disposizione DisponiGriglia(const DatiBlocco& b);
// POSIZIONE 3: one column under the centred front picture.
Disposizione DisponiColonna(const DatiBlocco& b);
// POSIZIONE 4: one or two profiles under the front picture, then columns rising from
// the line under it.
Disposizione DisponiAngolo(const DatiBlocco& b);
// POSIZIONE 5: front top left, columns to its right within its height, alternately
// rising and falling.
Disposizione DisponiSerpentina(const DatiBlocco& b);

// The arrangement a POSIZIONE names. A value outside 1 to 5 has no arrangement of its
// own: such a block is laid out like POSIZIONE 1, which keeps every profile within
// the row height, so that the block still shows and takes its room.
Disposizione Disponi(int posizione, const DatiBlocco& b);

} // namespace generator
