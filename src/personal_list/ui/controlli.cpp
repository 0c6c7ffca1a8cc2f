/*
 * Supplies the personal list window with clickable pictures, the page area and the bitmaps it
 * draws for itself. The mouse handlers turn left-button events into signals after QLabel has
 * handled them. The drawing functions each paint a fixed-size pixmap with QPainter, so a change of
 * size must be matched in the coordinates used here and in the window's layout.
 */
#include "personal_list/ui/controlli.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace listapers {

void Immagine::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    // Releasing outside the picture cancels the click. A double click ends with a second release,
    // so it gives click, dblClick and click again.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit click();
}

void Immagine::mouseDoubleClickEvent(QMouseEvent* e)
{
    QLabel::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton)
        emit dblClick();
}

AreaPagina::AreaPagina(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("FCentro")); }

void AreaPagina::paintEvent(QPaintEvent*)
{
    // Drawn once, at the first paint, and then reused for later repaints.
    static const QPixmap sfondo = sfondoPagina();
    QPainter p(this);
    p.drawPixmap(0, 0, sfondo);
}

QPixmap sfondoPagina()
{
    QPixmap pm(778, 471);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, 471);
    g.setColorAt(0, QColor(250, 250, 250));
    g.setColorAt(1, QColor(222, 224, 228));
    p.fillRect(pm.rect(), g);
    // Faint column guides behind the four columns of cells.
    p.setPen(QColor(205, 208, 214));
    for (int c = 1; c < 4; ++c) {
        // The guides fall at x = 197, 389 and 581.
        const int x = 20 + 192 * c - 15;
        p.drawLine(x, 6, x, 465);
    }
    p.setPen(QColor(128, 128, 128));
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return pm;
}

QPixmap cornice()
{
    QPixmap pm(162, 49);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bordo;
    // The half-pixel offsets centre the one-pixel pen on whole pixels, which keeps the antialiased
    // border sharp.
    bordo.addRoundedRect(QRectF(0.5, 0.5, 161, 48), 5, 5);
    p.fillPath(bordo, Qt::white);
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.drawPath(bordo);
    p.setPen(QColor(200, 200, 200));
    p.drawLine(QPointF(101.5, 4), QPointF(101.5, 45));
    return pm;
}

QPixmap freccia(bool avanti)
{
    QPixmap pm(31, 31);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(QColor(200, 0, 0));
    p.drawEllipse(QRectF(1, 1, 29, 29));
    QPolygonF punta;
    if (avanti)
        punta << QPointF(12, 8) << QPointF(23, 15.5) << QPointF(12, 23);
    else
        punta << QPointF(19, 8) << QPointF(8, 15.5) << QPointF(19, 23);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(punta);
    return pm;
}

} // namespace listapers
