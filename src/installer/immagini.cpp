/*
 * Paints flags, icons and the launcher background with QPainter into new images, sharing no state
 * but two constant colours. The background is put together from the other pieces: after its title
 * band it moves the painter's origin and calls the reader section, which places the reader icon
 * and one flag for each row of the language table. Flags and icons scale with the size asked for,
 * while the background and the reader section use fixed pixel positions.
 */
#include "installer/immagini.h"

#include "disegni/chiave.h"
#include "installer/lingue.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace installer {

namespace {

const QColor kBlu(0x12, 0x2f, 0x6b);
const QColor kOro(0xd9, 0xa4, 0x1e);

QFont carattere(double punti, bool grassetto)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}

void strisceVerticali(QPainter& p, int l, int a, const QColor& c1, const QColor& c2, const QColor& c3)
{
    // Dividing by 3.0 keeps the fraction: a width of 20 gives stripes of 6.67, where whole numbers
    // would give 6, 6 and 8.
    const double t = l / 3.0;
    p.fillRect(QRectF(0, 0, t, a), c1);
    p.fillRect(QRectF(t, 0, t, a), c2);
    p.fillRect(QRectF(2 * t, 0, l - 2 * t, a), c3);
}

void unionJack(QPainter& p, int l, int a)
{
    p.fillRect(QRectF(0, 0, l, a), QColor(1, 33, 105));
    // Stroke widths follow the shorter side. At 30 x 20 the diagonals are 4 pixels white and 1.4
    // red, the upright cross 6.8 white and 4 red.
    const double d = std::min(l, a);
    QPen bianco(Qt::white, d * 0.2);
    p.setPen(bianco);
    p.drawLine(QPointF(0, 0), QPointF(l, a));
    p.drawLine(QPointF(l, 0), QPointF(0, a));
    QPen rosso(QColor(200, 16, 46), d * 0.07);
    p.setPen(rosso);
    p.drawLine(QPointF(0, 0), QPointF(l, a));
    p.drawLine(QPointF(l, 0), QPointF(0, a));
    p.setPen(Qt::NoPen);
    // The upright cross is painted after the diagonals to cover their meeting point. Both white
    // bars come before the red ones, or the second white bar would cut the first red one.
    p.fillRect(QRectF(l / 2.0 - d * 0.17, 0, d * 0.34, a), Qt::white);
    p.fillRect(QRectF(0, a / 2.0 - d * 0.17, l, d * 0.34), Qt::white);
    p.fillRect(QRectF(l / 2.0 - d * 0.1, 0, d * 0.2, a), QColor(200, 16, 46));
    p.fillRect(QRectF(0, a / 2.0 - d * 0.1, l, d * 0.2), QColor(200, 16, 46));
}

} // namespace

QImage bandiera(const QString& codice, int l, int a)
{
    QImage img(l, a, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled first; this grey is also what an
    // unknown code shows.
    img.fill(QColor(0xc0, 0xc0, 0xc0));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (codice == QLatin1String("ITA")) {
        strisceVerticali(p, l, a, QColor(0, 146, 70), Qt::white, QColor(206, 43, 55));
    } else if (codice == QLatin1String("FRA")) {
        strisceVerticali(p, l, a, QColor(0, 35, 149), Qt::white, QColor(237, 41, 57));
    } else if (codice == QLatin1String("TED")) {
        const double t = a / 3.0;
        p.fillRect(QRectF(0, 0, l, t), Qt::black);
        p.fillRect(QRectF(0, t, l, t), QColor(221, 0, 0));
        p.fillRect(QRectF(0, 2 * t, l, a - 2 * t), QColor(255, 206, 0));
    } else if (codice == QLatin1String("SPA")) {
        p.fillRect(QRectF(0, 0, l, a), QColor(170, 21, 27));
        // The middle band takes half the height: at 20 it runs from 5 to 15.
        p.fillRect(QRectF(0, a / 4.0, l, a / 2.0), QColor(241, 191, 0));
    } else if (codice == QLatin1String("ENG")) {
        unionJack(p, l, a);
    }
    // Without antialiasing the frame falls on whole pixels. The size is one less because a
    // one-pixel outline reaches one pixel past the rectangle's width and height, which would put
    // the right and bottom edges outside the image.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, l - 1, a - 1);
    return img;
}

QImage iconaLettore(int lato)
{
    // The alpha channel and the transparent fill let the background show around the rounded
    // corners.
    QImage img(lato, lato, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xb3, 0x0b, 0x00));
    p.drawRoundedRect(QRectF(0, 0, lato, lato), lato * 0.18, lato * 0.18);
    // A page with a folded corner.
    const double m = lato * 0.22;
    QPolygonF foglio;
    // For a side of 30, m is 6.6: the page spans x 6.6 to 23.4, and the cut corner runs from
    // (19.44, 5.28) to (23.4, 9.24).
    foglio << QPointF(m, m * 0.8) << QPointF(lato - m * 1.6, m * 0.8) << QPointF(lato - m, m * 1.4)
           << QPointF(lato - m, lato - m * 0.8) << QPointF(m, lato - m * 0.8);
    p.setBrush(Qt::white);
    p.drawPolygon(foglio);
    // Below a side of 20 the division would give less than one pixel, so the pen stops at 1; at 30
    // it is 1.5.
    p.setPen(QPen(QColor(0xb3, 0x0b, 0x00), std::max(1.0, lato / 20.0)));
    for (int i = 0; i < 3; ++i) {
        const double y = m * 1.9 + i * lato * 0.15;
        p.drawLine(QPointF(m * 1.4, y), QPointF(lato - m * 1.4, y));
    }
    return img;
}

void disegnaSezioneLettore(QPainter& p)
{
    // The caller's pen, font and render hints come back with restore, as the painter is not ours.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(QPointF(14, 8), iconaLettore(30));
    p.setPen(kBlu);
    p.setFont(carattere(8, true));
    p.drawText(QRectF(61, 0, 190, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Adobe Reader 8.0"));
    // Table positions are divided by 15 to get pixels: a left of 915 becomes 61, the caption's
    // left edge.
    for (const Lingua& l : lingue())
        p.drawImage(QPointF(l.leftBandieraPdf / 15.0, kTopBandieraPdf / 15.0), bandiera(l.codice, 30, 20));
    p.restore();
}

QImage sfondoLingua()
{
    QImage img(500, 373, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // Title band.
    QLinearGradient g(0, 0, 0, 110);
    g.setColorAt(0, kBlu);
    g.setColorAt(1, QColor(0x2c, 0x4f, 0x9a));
    p.fillRect(QRectF(0, 0, 500, 110), g);
    p.fillRect(QRectF(0, 110, 500, 4), kOro);
    disegni::chiave(p, QRectF(24, 30, 120, 44), kOro);
    p.setPen(Qt::white);
    p.setFont(carattere(26, true));
    p.drawText(QRectF(160, 16, 330, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VOSTREL"));
    p.setFont(carattere(11, false));
    p.drawText(QRectF(162, 64, 330, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Interactive catalogue"));

    // Above the language rows.
    p.setPen(kBlu);
    p.setFont(carattere(8, false));
    p.drawText(QRectF(59, 120, 400, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Language / Lingua / Sprache / Idioma / Langue"));

    // The reader section, at the reader panel's place.
    p.setPen(QColor(0xc8, 0xc8, 0xc8));
    p.drawLine(QPointF(20, 302), QPointF(480, 302));
    // From here on coordinates count from the section's corner. Its 254 x 46 pixels end at (473,
    // 357), inside the 500 x 373 image.
    p.translate(219, 311);
    disegnaSezioneLettore(p);
    return img;
}

QImage iconaProgramma(int lato)
{
    QImage img(lato, lato, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlu);
    p.drawRoundedRect(QRectF(0, 0, lato, lato), lato * 0.18, lato * 0.18);
    // At a side of 100 the key's box spans 10 to 90 across and 36 to 66 down.
    disegni::chiave(p, QRectF(lato * 0.1, lato * 0.36, lato * 0.8, lato * 0.3), kOro);
    return img;
}

} // namespace installer
