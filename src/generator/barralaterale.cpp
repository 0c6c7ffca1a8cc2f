// Stand-in for the side column of fitting brands until the real stage is built: the
// page gets no side column.

#include "generator/generazione.h"

namespace generator {

void DisegnaBarraLaterale(Generazione&, qint16, qint16) {}

} // namespace generator
