#pragma once
// The brand's key drawing, shared by the catalogue's pictures and the installer's (which
// links none of the catalogue's windows).

#include <QColor>
#include <QRectF>

class QPainter;

namespace disegni {

// A key blank seen from the side, filling `r`: the bow with its hole, and a cut blade.
void chiave(QPainter& p, const QRectF& r, const QColor& colore);

} // namespace disegni
