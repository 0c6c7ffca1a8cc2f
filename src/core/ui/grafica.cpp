/*
 * Paints the program's pictures with QPainter: the backgrounds of the main window and the about
 * box, the icon, a vertical gradient and a round page arrow. Layouts use fixed pixel positions,
 * except the gradient, which fills the size it is given. Each call paints a new pixmap and keeps
 * nothing, so a caller that needs a picture repeatedly should hold on to it. As with any QPixmap,
 * the application object must exist first.
 */
#include "core/ui/grafica.h"

#include "disegni/chiave.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace grafica {

namespace {

const QColor kBlu(0x12, 0x2f, 0x6b);
const QColor kOro(0xd9, 0xa4, 0x1e);

// The size is in points, so the height in pixels follows the resolution of the pixmap painted on.
QFont carattere(double punti, bool grassetto = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}

} // namespace

QPixmap sfondoPrincipale()
{
    QPixmap pm(783, 582);
    pm.fill(QColor(0xc0, 0xc0, 0xc0));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient g(0, 0, 0, 582);
    g.setColorAt(0, QColor(0xf4, 0xf5, 0xf8));
    g.setColorAt(1, QColor(0xcf, 0xd4, 0xde));
    p.fillRect(pm.rect(), g);

    // Brand band.
    p.fillRect(QRect(0, 70, 783, 120), kBlu);
    // Starts where the blue band ends: 70 + 120 = 190.
    p.fillRect(QRect(0, 190, 783, 6), kOro);
    p.setPen(Qt::white);
    p.setFont(carattere(48, true));
    p.drawText(QRect(0, 70, 783, 120), Qt::AlignCenter, QStringLiteral("VOSTREL"));

    disegni::chiave(p, QRectF(120, 250, 540, 70), QColor(0x8a, 0x93, 0xa3));

    // "Interactive catalogue" in the five languages of the catalogue.
    const QStringList parole = {QStringLiteral("Catalogo interattivo"), QStringLiteral("Interactive catalogue"),
                                QStringLiteral("Catalogue interactif"), QStringLiteral("Interaktiver Katalog"),
                                QStringLiteral("Catálogo interactivo")};
    p.setFont(carattere(15));
    p.setPen(kBlu);
    // Five lines, 38 pixels apart: the last starts at 350 + 4 x 38 = 502 and ends at 536, within
    // the height of 582.
    int y = 350;
    for (const QString& s : parole) {
        p.drawText(QRect(0, y, 783, 34), Qt::AlignCenter, s);
        y += 38;
    }
    return pm;
}

QIcon iconaProgramma()
{
    QPixmap pm(32, 32);
    // A new pixmap has undefined content; without this the corners outside the rounded square
    // would not be clear.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(kBlu);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, 32, 32), 5, 5);
    disegni::chiave(p, QRectF(3, 9, 26, 13), kOro);
    return QIcon(pm);
}

QPixmap sfondoInfo()
{
    QPixmap pm(302, 255);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 0, 302, 70), kBlu);
    p.fillRect(QRect(0, 70, 302, 4), kOro);
    p.setPen(Qt::white);
    p.setFont(carattere(24, true));
    p.drawText(QRect(0, 0, 302, 70), Qt::AlignCenter, QStringLiteral("VOSTREL"));

    p.setPen(QColor(0x30, 0x30, 0x30));
    p.setFont(carattere(8));
    const QStringList righe = {QStringLiteral("Vostrel S.p.A."), QStringLiteral("Via dell'Artigianato 12"),
                               QStringLiteral("00100 Città - Italia"), QStringLiteral("Tel. +39 000 000000"),
                               QStringLiteral("www.vostrel.example")};
    // Five rows, 20 pixels apart: the last spans 168 to 186 and stays above the close label at
    // 220.
    int y = 88;
    for (const QString& s : righe) {
        p.drawText(QRect(16, y, 270, 18), Qt::AlignLeft | Qt::AlignVCenter, s);
        y += 20;
    }
    // The drawn close label under the close button (left 165, top 220, 117 x 21 pixels).
    p.setPen(kBlu);
    p.setBrush(QColor(0xe8, 0xec, 0xf4));
    // An outline drawn with a one-pixel pen is one pixel wider and higher than its rectangle, so
    // 116 x 20 covers the button's 117 x 21.
    p.drawRect(QRect(165, 220, 116, 20));
    return pm;
}

QPixmap sfondoSfumato(QSize size, QColor alto, QColor basso)
{
    QPixmap p(size);
    QPainter g(&p);
    QLinearGradient grad(0, 0, 0, size.height());
    grad.setColorAt(0, alto);
    grad.setColorAt(1, basso);
    // Covers the whole pixmap, so with opaque colours no fill() is needed beforehand.
    g.fillRect(p.rect(), grad);
    return p;
}

QPixmap frecciaPagina(bool destra)
{
    QPixmap p(31, 31);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(QColor(150, 0, 0));
    g.setPen(QPen(QColor(90, 0, 0), 1));
    g.drawEllipse(QRectF(1, 1, 29, 29));
    QPainterPath t;
    // The left arrow mirrors the right one about the centre at 15.5: x becomes 31 - x, so 12 turns
    // into 19 and 22 into 9.
    if (destra) {
        t.moveTo(12, 8);
        t.lineTo(22, 15.5);
        t.lineTo(12, 23);
    } else {
        t.moveTo(19, 8);
        t.lineTo(9, 15.5);
        t.lineTo(19, 23);
    }
    t.closeSubpath();
    g.setBrush(Qt::white);
    g.setPen(Qt::NoPen);
    g.drawPath(t);
    return p;
}

} // namespace grafica
