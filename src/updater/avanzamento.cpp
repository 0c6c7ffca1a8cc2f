#include "updater/avanzamento.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace updater {

void DisegnaAvanzamento(QImage& box, double percentuale, const QFont& carattere)
{
    if (box.isNull())
        return;
    const QColor primo(0, 0, 128);      // &H800000: dark blue
    const QColor sfondo(255, 255, 255); // white; setting it clears the box
    box.fill(sfondo);
    QPainter p(&box);
    // Text in the two colours only, so that the not-xor bar turns it exactly white.
    QFont f = carattere;
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    const QString testo = QString::number(percentuale, 'g', 15) + QLatin1Char('%');
    const QFontMetrics fm(f);
    const int larghezza = int(std::nearbyint(fm.horizontalAdvance(testo)));
    const int altezza = int(std::nearbyint(fm.height()));
    const int x = int(std::nearbyint(box.width() / 2.0 - larghezza / 2.0));
    const int y = int(std::nearbyint(box.height() / 2.0 - altezza / 2.0));
    p.fillRect(QRect(x, y, larghezza, altezza), sfondo);
    p.setPen(primo);
    p.drawText(QRect(x, y, larghezza, altezza), Qt::AlignLeft | Qt::AlignTop, testo);
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    const double fine = box.width() / 100.0 * percentuale;
    p.fillRect(QRectF(0, 0, fine, box.height()), primo);
}

} // namespace updater
