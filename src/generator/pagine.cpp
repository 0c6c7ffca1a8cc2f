// Stand-in for the catalogue pages until the real stage is built: the one page on
// which the stand-in work table puts every row, empty, one progress step per row.

#include "generator/generazione.h"

namespace generator {

void GeneraPagineCatalogo(Generazione& g, qint16& NumPagina, bool /*ConCopertine*/)
{
    if (!g.rsRisRicerca)
        return;
    g.PDF().StartPageEx(1150, 1652, 0);
    RegistraImmagini(g);
    for (g.rsRisRicerca->moveFirst(); !g.rsRisRicerca->eof(); g.rsRisRicerca->moveNext()) {
        g.PB1().passo();
        g.PB1().eventi();
    }
    g.PDF().EndPage();
    ++NumPagina;
}

} // namespace generator
