// Stand-in for the cross-reference side columns until the real stage is built: the
// page gets no side column.

#include "generator/generazione.h"

namespace generator {

void DisegnaBarraComparativi(Generazione&, qint16, qint16) {}

void DisegnaBarraComparativiFissi(Generazione& g, qint16, qint16)
{
    g.Colonne[1].Nome = QStringLiteral("SILCA");
    g.Colonne[2].Nome = QStringLiteral("J M A");
}

} // namespace generator
