/*
 * Builds the bow, its hole and the blade as separate paths, then merges them into one outline
 * filled in a single colour. Sizes scale with the height of the rectangle, and the blade takes the
 * width left over.
 */
#include "disegni/chiave.h"

#include <QPainter>
#include <QPainterPath>

namespace disegni {

void chiave(QPainter& p, const QRectF& r, const QColor& colore)
{
    const double h = r.height();
    QPainterPath testa;
    testa.addEllipse(QRectF(r.left(), r.top(), h, h));
    QPainterPath foro;
    foro.addEllipse(QRectF(r.left() + h * 0.3, r.top() + h * 0.3, h * 0.4, h * 0.4));
    QPainterPath lama;
    const double x0 = r.left() + h * 0.9;
    const double y0 = r.top() + h * 0.32;
    const double lunghezza = r.width() - h * 0.9;
    lama.moveTo(x0, y0);
    lama.lineTo(x0 + lunghezza * 0.97, y0);
    lama.lineTo(x0 + lunghezza, y0 + h * 0.18);
    lama.lineTo(x0 + lunghezza * 0.97, y0 + h * 0.36);
    const int denti = 6;
    // Runs from tip to bow, closing the lower edge backwards; even steps reach down to 0.5 h, odd
    // ones return to 0.36 h.
    for (int i = denti; i >= 0; --i) {
        const double x = x0 + lunghezza * 0.15 + (lunghezza * 0.8) * i / denti;
        lama.lineTo(x, y0 + h * (i % 2 ? 0.36 : 0.5));
    }
    lama.lineTo(x0, y0 + h * 0.36);
    lama.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colore);
    // The blade starts at 0.9 h, inside the bow, so the union leaves no seam.
    p.drawPath(testa.subtracted(foro).united(lama));
}

} // namespace disegni
