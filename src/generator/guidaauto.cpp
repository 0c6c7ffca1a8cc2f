// Stand-in for the car application guide until the real stage is built: the facing
// page is written empty, so that the page numbers stay in step.

#include "generator/generazione.h"

namespace generator {

void GeneraGuidaAuto(Generazione& g, qint16, qint16)
{
    g.PDF().StartPageEx(1150, 1652, 0);
    RegistraImmagini(g);
    g.PDF().EndPage();
    ++g.NumPagina;
}

} // namespace generator
