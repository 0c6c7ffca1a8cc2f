// Stand-in for the catalogue index until the real stage is built: the index always
// has a page, here an empty one.

#include "generator/generazione.h"

namespace generator {

void GeneraIndice(Generazione& g)
{
    g.PDF().StartPageEx(1150, 1652, 0);
    RegistraImmagini(g);
    g.PDF().EndPage();
    ++g.NumPagina;
}

} // namespace generator
