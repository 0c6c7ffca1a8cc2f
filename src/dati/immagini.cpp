#include "dati/immagini.h"
#include "platform/files_gruppo.h"
#include "platform/sostituzione.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace dati {

namespace {

constexpr int kQualita = 85;

// Sizes in pixels. Front pictures stand upright (head on top), as the detail panel's
// tall frame shows them; the catalogue prints every picture at its own pixel size on a
// 150 dpi page, so a front is about 2.5 x 4.5 cm and a profile section about 1.2 x 1.5 cm.
constexpr int kFronteL = 150, kFronteA = 270;
constexpr int kProfiloL = 70, kProfiloA = 90;
constexpr int kThumb = 75;
constexpr int kPaginaL = 1150, kPaginaA = 1652;       // key catalogue page
constexpr int kPaginaAccL = 1152, kPaginaAccA = 1653; // accessories catalogue page

const QColor kRosso(176, 28, 36);
const QColor kBlu(22, 48, 96);

QString kFont() { return QStringLiteral("Liberation Sans"); }

QFont carattere(int pixel, bool grassetto = false)
{
    QFont f(kFont());
    f.setPixelSize(std::max(pixel, 4));
    f.setBold(grassetto);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QImage tela(int l, int a, const QColor& fondo = Qt::white)
{
    QImage img(l, a, QImage::Format_RGB32);
    img.fill(fondo);
    return img;
}

// Written in place, not replaced whole: the catalogue database takes its name only after
// every picture is written, and a run cut off before that is run again whole.
bool salva(const QImage& img, const QString& percorso, QString* err)
{
    // Made in place: in a program folder a group shares, the group's like the rest.
    if (img.save(percorso, "JPG", kQualita) && files::shareMade(percorso))
        return true;
    *err = QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(percorso));
    return false;
}

QColor coloreBarra(int categoria)
{
    static const QColor c[] = {QColor(120, 120, 120), QColor(30, 70, 160), QColor(176, 28, 36), QColor(110, 110, 110),
                               QColor(40, 130, 70),   QColor(130, 80, 40), QColor(30, 30, 30),  QColor(220, 120, 20),
                               QColor(200, 170, 20),  QColor(110, 50, 140)};
    return c[(categoria >= 0 && categoria <= 9) ? categoria : 0];
}

// --- Keys -------------------------------------------------------------------------------

QLinearGradient metallo(const QRectF& r, bool ottone)
{
    QLinearGradient g(r.topLeft(), r.topRight());
    const QColor chiaro = ottone ? QColor(236, 214, 140) : QColor(235, 235, 238);
    const QColor scuro = ottone ? QColor(170, 135, 60) : QColor(150, 152, 158);
    g.setColorAt(0, scuro);
    g.setColorAt(0.45, chiaro);
    g.setColorAt(1, scuro);
    return g;
}

// The blade of a flat or laser key, from the shoulder `y0` down to the tip, centred at
// x = cx. Bitting on the right edge (flat) or a milled track (laser).
void lama(QPainter& p, Caso& caso, double cx, double y0, double y1, bool ottone, bool laser)
{
    const double larga = laser ? 22 : 26;
    const double sx = cx - larga / 2, dx = cx + larga / 2;
    QPainterPath path;
    path.moveTo(sx, y0);
    path.lineTo(dx, y0);
    if (laser) {
        path.lineTo(dx, y1 - 10);
        path.lineTo(cx, y1);
        path.lineTo(sx, y1 - 10);
    } else {
        // Cuts of varying depth along the right edge, then the tip.
        const int tagli = caso.tra(5, 7);
        const double passo = (y1 - y0 - 22) / tagli;
        double y = y0 + 8;
        path.lineTo(dx, y);
        for (int t = 0; t < tagli; ++t) {
            const double fondo = dx - caso.tra(3, 10);
            path.lineTo(fondo, y + passo / 2);
            path.lineTo(dx - 1, y + passo);
            y += passo;
        }
        path.lineTo(dx - 4, y1 - 6);
        path.lineTo(sx + 6, y1);
        path.lineTo(sx, y1 - 6);
    }
    path.closeSubpath();
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    p.setBrush(metallo(QRectF(sx, y0, larga, y1 - y0), ottone));
    p.drawPath(path);

    p.setPen(QPen(QColor(90, 90, 95), 1));
    if (laser) {
        QPainterPath traccia;
        traccia.moveTo(cx, y0 + 6);
        double y = y0 + 6;
        bool destra = true;
        while (y < y1 - 18) {
            y += caso.tra(10, 18);
            traccia.lineTo(cx + (destra ? 1 : -1) * caso.tra(2, 6), std::min(y, y1 - 18));
            destra = !destra;
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(80, 80, 85), 3));
        p.drawPath(traccia);
    } else {
        // Milled grooves of the profile.
        const int solchi = caso.tra(1, 3);
        for (int s = 0; s < solchi; ++s) {
            const double x = sx + 5 + s * 5 + caso.tra(0, 2);
            p.drawLine(QPointF(x, y0 + 4), QPointF(x, y1 - 12));
        }
    }
}

QImage disegnaFronte(const FrontaleDati& f)
{
    QImage img = tela(kFronteL, kFronteA);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Caso caso(f.seme);
    const double cx = kFronteL / 2.0;
    const bool ottone = f.categoria == 1 || f.categoria == 4 ? caso.su(60) : false;
    const double fondoLama = kFronteA - 30;

    if (f.veicolo) {
        // A plastic head (a remote shell with buttons for category 9) on a laser or
        // edge-cut blade.
        const bool guscio = f.categoria == 9;
        const QRectF testa(cx - 42, 8, 84, guscio ? 120 : 92);
        lama(p, caso, cx, testa.bottom() - 4, fondoLama, false, !guscio && caso.su(50));
        p.setPen(QPen(Qt::black, 1.5));
        QLinearGradient g(testa.topLeft(), testa.bottomRight());
        g.setColorAt(0, QColor(70, 70, 74));
        g.setColorAt(1, QColor(20, 20, 22));
        p.setBrush(g);
        p.drawRoundedRect(testa, 26, 26);
        if (guscio) {
            p.setBrush(QColor(200, 200, 205));
            for (int b = 0; b < 3; ++b)
                p.drawEllipse(QPointF(cx, testa.top() + 28 + b * 30), 11, 11);
        } else {
            p.setBrush(QColor(150, 150, 155));
            p.drawEllipse(QPointF(cx, testa.top() + 30), 14, 14);
            p.setBrush(QColor(235, 235, 235));
            p.drawEllipse(QPointF(cx, testa.bottom() - 18), 6, 6);
        }
    } else if (f.categoria == 5) {
        // Double-bit key: ring, round shank, two bits.
        p.setPen(QPen(QColor(60, 60, 60), 1.2));
        p.setBrush(metallo(QRectF(cx - 40, 8, 80, 80), false));
        p.drawEllipse(QPointF(cx, 48), 38, 38);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(cx, 48), 20, 20);
        p.setBrush(metallo(QRectF(cx - 7, 86, 14, 150), false));
        p.drawRect(QRectF(cx - 7, 86, 14, fondoLama - 86));
        for (int lato : {-1, 1}) {
            QPainterPath b;
            const double x0 = cx + lato * 7;
            b.moveTo(x0, fondoLama - 60);
            const int denti = caso.tra(3, 5);
            double y = fondoLama - 60;
            for (int d = 0; d < denti; ++d) {
                b.lineTo(x0 + lato * caso.tra(20, 34), y);
                y += 60.0 / denti;
                b.lineTo(x0 + lato * caso.tra(20, 34), y);
            }
            b.lineTo(x0, fondoLama);
            b.closeSubpath();
            p.setBrush(metallo(QRectF(cx - 45, fondoLama - 60, 90, 60), false));
            p.drawPath(b);
        }
    } else {
        // Flat key: a metal bow of one of a few shapes, with a hole.
        const int forma = caso.tra(0, f.categoria == 3 ? 0 : 3);
        const QRectF testa = f.categoria == 3 ? QRectF(cx - 28, 8, 56, 56)
                                              : QRectF(cx - 50 + caso.tra(0, 8), 8, 100 - caso.tra(0, 16), 96);
        lama(p, caso, cx, testa.bottom() - 6, fondoLama, ottone, false);
        p.setPen(QPen(QColor(60, 60, 60), 1.2));
        p.setBrush(metallo(testa, ottone));
        switch (forma) {
        case 0:
            p.drawEllipse(testa);
            break;
        case 1:
            p.drawRoundedRect(testa, 18, 18);
            break;
        case 2: {
            QPainterPath t;
            t.moveTo(testa.center().x(), testa.top());
            t.lineTo(testa.right(), testa.center().y());
            t.lineTo(testa.center().x(), testa.bottom());
            t.lineTo(testa.left(), testa.center().y());
            t.closeSubpath();
            p.drawPath(t);
            break;
        }
        default:
            p.drawRoundedRect(testa, 40, 30);
            break;
        }
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(testa.center().x(), testa.top() + 20), 8, 8);
        // The brand's mark stamped on the bow.
        p.setPen(QColor(90, 70, 30));
        p.setFont(carattere(11, true));
        p.drawText(QRectF(testa.left(), testa.center().y() - 4, testa.width(), 20), Qt::AlignCenter,
                   QStringLiteral("VOSTREL"));
    }
    // The code of the front group under the key.
    p.setPen(Qt::black);
    p.setFont(carattere(15, true));
    p.drawText(QRectF(0, kFronteA - 26, kFronteL, 24), Qt::AlignCenter, f.codici.value(0));
    return img;
}

// The section of a blank's blade: a narrow shape with the grooves of its profile.
QImage disegnaProfilo(const QString& codice, std::uint64_t seme)
{
    QImage img = tela(kProfiloL, kProfiloA);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Caso caso(seme);
    const double cx = kProfiloL / 2.0, top = 6, fondo = 62;
    const double mezza = caso.tra(5, 8);
    QPainterPath sx, dx;
    // Left and right outlines, notched where the grooves are milled.
    QPolygonF contorno;
    contorno << QPointF(cx - mezza, top);
    double y = top + 6;
    const int nS = caso.tra(1, 3);
    for (int i = 0; i < nS; ++i) {
        const double prof = caso.tra(2, int(mezza) - 1);
        contorno << QPointF(cx - mezza, y) << QPointF(cx - mezza + prof, y + 4) << QPointF(cx - mezza + prof, y + 9)
                 << QPointF(cx - mezza, y + 12);
        y += 12 + caso.tra(2, 6);
    }
    contorno << QPointF(cx - mezza, fondo - 4) << QPointF(cx, fondo) << QPointF(cx + mezza, fondo - 4);
    y = fondo - 10;
    const int nD = caso.tra(1, 3);
    for (int i = 0; i < nD && y > top + 14; ++i) {
        const double prof = caso.tra(2, int(mezza) - 1);
        contorno << QPointF(cx + mezza, y) << QPointF(cx + mezza - prof, y - 4) << QPointF(cx + mezza - prof, y - 9)
                 << QPointF(cx + mezza, y - 12);
        y -= 12 + caso.tra(2, 6);
    }
    contorno << QPointF(cx + mezza, top + 2) << QPointF(cx + mezza - 3, top);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(70, 70, 75));
    p.drawPolygon(contorno);
    p.setPen(Qt::black);
    QFont f = carattere(12, true);
    p.setFont(f);
    p.drawText(QRectF(0, fondo + 4, kProfiloL, kProfiloA - fondo - 4), Qt::AlignCenter, codice);
    return img;
}

QImage inMiniatura(const QImage& sorgente, int lato)
{
    QImage img = tela(lato, lato);
    QPainter p(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage s = sorgente.scaled(lato - 4, lato - 4, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.drawImage((lato - s.width()) / 2, (lato - s.height()) / 2, s);
    return img;
}

QImage disegnaVuota()
{
    QImage img = tela(kThumb, kThumb);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 200, 200), 2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(37.5, 20), 13, 13);
    p.drawRect(QRectF(33, 33, 9, 34));
    return img;
}

// --- Accessories ---------------------------------------------------------------------------

void didascalia(QPainter& p, const QRectF& r, const QString& testo, int pixel)
{
    p.setPen(Qt::black);
    QFont f = carattere(pixel, true);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, testo);
}

QImage disegnaAccessorio(const ImmagineAccessorio& a)
{
    QImage img = tela(a.larghezza, a.altezza);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double L = a.larghezza, A = a.altezza;
    const double fascia = std::max(12.0, A * 0.22);
    const QRectF area(4, 4, L - 8, A - fascia - 6);
    Caso caso(qHash(a.nome) + std::uint64_t(a.genere) * 977);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    switch (a.genere) {
    case 0: { // key group: three keys side by side
        const int n = 3;
        for (int i = 0; i < n; ++i) {
            const double x = area.left() + area.width() * (i + 0.5) / n;
            const double r = std::min(area.width() / n, area.height()) * 0.22;
            p.setBrush(metallo(QRectF(x - r, area.top(), 2 * r, 2 * r), i == 1));
            p.drawEllipse(QPointF(x, area.top() + r + 2), r, r);
            p.drawRect(QRectF(x - r * 0.3, area.top() + 2 * r, r * 0.6, area.height() - 2 * r - 2));
        }
        break;
    }
    case 1: { // kit: a tray with jaws and cutters
        p.setBrush(QColor(40, 70, 130));
        p.drawRoundedRect(area, 6, 6);
        const int pezzi = caso.tra(3, 5);
        for (int i = 0; i < pezzi; ++i) {
            const double x = area.left() + area.width() * (i + 0.5) / pezzi;
            const double r = std::min(area.width() / pezzi, area.height()) * 0.3;
            p.setBrush(metallo(QRectF(x - r, area.center().y() - r, 2 * r, 2 * r), false));
            if (i % 2)
                p.drawEllipse(QPointF(x, area.center().y()), r, r);
            else
                p.drawRect(QRectF(x - r * 0.7, area.center().y() - r, r * 1.4, r * 2));
        }
        break;
    }
    case 2: { // key-cutting machine
        const QRectF base(area.left() + area.width() * 0.1, area.bottom() - area.height() * 0.25, area.width() * 0.8,
                          area.height() * 0.25);
        p.setBrush(QColor(176, 28, 36));
        p.drawRoundedRect(base, 4, 4);
        p.setBrush(QColor(200, 200, 205));
        p.drawRect(QRectF(base.left() + base.width() * 0.1, area.top() + area.height() * 0.15, base.width() * 0.18,
                          base.top() - area.top() - area.height() * 0.15));
        p.drawRect(QRectF(base.left() + base.width() * 0.1, area.top() + area.height() * 0.1, base.width() * 0.8,
                          area.height() * 0.16));
        p.setBrush(metallo(base, false));
        p.drawEllipse(QPointF(base.center().x() + base.width() * 0.18, base.top() - area.height() * 0.18),
                      area.height() * 0.12, area.height() * 0.12);
        p.drawRect(QRectF(base.left() + base.width() * 0.45, base.top() - area.height() * 0.08, base.width() * 0.4,
                          area.height() * 0.08));
        break;
    }
    default: { // part type: a toothed disc cutter
        const QPointF c = area.center();
        const double r = std::min(area.width(), area.height()) * 0.45;
        QPolygonF denti;
        for (int i = 0; i < 48; ++i) {
            const double ang = i * M_PI / 24;
            const double rr = i % 2 ? r : r * 0.86;
            denti << QPointF(c.x() + rr * std::cos(ang), c.y() + rr * std::sin(ang));
        }
        p.setBrush(metallo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), false));
        p.drawPolygon(denti);
        p.setBrush(Qt::white);
        p.drawEllipse(c, r * 0.25, r * 0.25);
        break;
    }
    }
    didascalia(p, QRectF(2, A - fascia - 2, L - 4, fascia), a.didascalia, int(std::min(fascia * 0.55, L / 12.0)));
    return img;
}

// --- Decorations ------------------------------------------------------------------------------

QImage freccia(int l, int a, const QColor& fondo)
{
    QImage img = tela(l, a, fondo);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kRosso);
    QPolygonF f;
    f << QPointF(0, a * 0.3) << QPointF(l * 0.55, a * 0.3) << QPointF(l * 0.55, 0) << QPointF(l, a / 2.0)
      << QPointF(l * 0.55, a) << QPointF(l * 0.55, a * 0.7) << QPointF(0, a * 0.7);
    p.drawPolygon(f);
    return img;
}

QImage logo(int l, int a, const QString& testo, const QString& sotto)
{
    QImage img = tela(l, a);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kRosso, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 3, l - 6, a - 6), 8, 8);
    p.setPen(kRosso);
    // The largest size at which the name fits the frame.
    int pixel = int(a * (sotto.isEmpty() ? 0.42 : 0.3));
    while (pixel > 6 && QFontMetrics(carattere(pixel, true)).horizontalAdvance(testo) > l - 16)
        --pixel;
    p.setFont(carattere(pixel, true));
    p.drawText(QRectF(6, 6, l - 12, sotto.isEmpty() ? a - 12 : a * 0.55), Qt::AlignCenter, testo);
    if (!sotto.isEmpty()) {
        p.setPen(kBlu);
        p.setFont(carattere(int(a * 0.14)));
        p.drawText(QRectF(6, a * 0.55, l - 12, a * 0.4), Qt::AlignCenter | Qt::TextWordWrap, sotto);
    }
    return img;
}

// --- Decorations the pages print over ------------------------------------------------------
//
// The pages place these pictures in fixed boxes and print their own texts over them:
// the brand names over the brand bar, the page number over one end of the footer bar,
// the lists of the side column down to the category picture. Each picture is drawn
// for its box and keeps its own text where nothing is printed over it.

// The footer bars: drawn 1148 x 40 at the foot of the page. The page number is printed
// over the first 25 mm (left bar, even pages) or the last 25 mm (right bar, odd pages
// and guide pages) on a light panel; the bar's own name stands at the other end.
constexpr int kPiedeL = 1148, kPiedeA = 40;
constexpr int kPannelloNumero = 160; // the 25 mm (147.5 pixels) of the number, and a margin

QRect testoPiede(bool numeroASinistra)
{
    const int l = kPiedeL - kPannelloNumero - 40;
    return numeroASinistra ? QRect(kPannelloNumero + 20, 6, l, kPiedeA - 12) : QRect(20, 6, l, kPiedeA - 12);
}

QImage barraPiede(bool numeroASinistra)
{
    QImage img = tela(kPiedeL, kPiedeA, QColor(238, 241, 247));
    QPainter p(&img);
    const QRect scuro = numeroASinistra ? QRect(kPannelloNumero, 0, kPiedeL - kPannelloNumero, kPiedeA)
                                        : QRect(0, 0, kPiedeL - kPannelloNumero, kPiedeA);
    QLinearGradient g(scuro.left(), 0, scuro.right(), 0);
    g.setColorAt(numeroASinistra ? 1 : 0, kBlu);
    g.setColorAt(numeroASinistra ? 0 : 1, QColor(90, 120, 180));
    p.fillRect(scuro, g);
    p.fillRect(QRect(0, 0, kPiedeL, 3), QColor(210, 170, 60));
    p.setPen(Qt::white);
    p.setFont(carattere(kPiedeA / 2, true));
    p.drawText(testoPiede(numeroASinistra), (numeroASinistra ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
               QStringLiteral("VOSTREL  -  CATALOGUE DES CLÉS"));
    return img;
}

// The brand bar atop every row of blocks: a light band without text of its own, since
// the brand names are printed over it in black.
QImage barraMarche()
{
    const int l = 1150, a = 42;
    QImage img = tela(l, a);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, a);
    g.setColorAt(0, QColor(246, 248, 252));
    g.setColorAt(1, QColor(222, 229, 241));
    p.fillRect(img.rect(), g);
    p.fillRect(QRect(0, a - 3, l, 3), QColor(210, 170, 60));
    return img;
}

// The side column spans 177 pixels from x (974 on odd pages, where it ends at the
// page's edge 1150, and 0 on even ones, where its rule stands at 177). The pictures are
// drawn at their own size: the brand image centred on the column, the category picture
// at x + 15 and the logo at x + 10, so each is narrow enough to end before the edge
// and before the rule on both kinds of page.
constexpr int kMarchioL = 160, kMarchioA = 110;
constexpr int kLogoL = 157, kLogoA = 60;        // centred: 10 + 157 / 2 = 177 / 2
constexpr int kSerrCatL = 150, kSerrCatA = 130; // 15 to 165, 989 to 1139
// The lists of the side column may run 20 units past the category picture's top (a
// line about 16 high, an arrow 10 high): the top of the picture stays empty.
constexpr int kSerrCatVuoto = 32;
constexpr int kSerrCatNome = 34; // the name band at its foot

QRect testoSerrCat() { return QRect(4, kSerrCatA - kSerrCatNome, kSerrCatL - 8, kSerrCatNome); }
QRect testoLogo() { return QRect(8, 6, kLogoL - 16, kLogoA - 12); }
QRect testoMarchio() { return QRect(6, 6, kMarchioL - 12, kMarchioA - 12); }

// A lock for the side column of each category's pages.
QImage serrCatColonna(int categoria, const QString& nome)
{
    const int l = kSerrCatL, a = kSerrCatA;
    QImage img = tela(l, a);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = coloreBarra(categoria);
    const double cx = l / 2.0, y0 = kSerrCatVuoto;
    p.setPen(QPen(c.darker(130), 5));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(cx - 20, y0, 40, 36), 0, 180 * 16);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(metallo(QRectF(cx - 30, y0 + 18, 60, 44), true));
    p.drawRoundedRect(QRectF(cx - 30, y0 + 18, 60, 44), 5, 5);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(cx, y0 + 34), 5, 5);
    p.drawRect(QRectF(cx - 2, y0 + 34, 4, 14));
    p.fillRect(QRect(0, a - kSerrCatNome, l, kSerrCatNome), c);
    p.setPen(Qt::white);
    p.setFont(carattere(11, true));
    p.drawText(testoSerrCat(), Qt::AlignCenter | Qt::TextWordWrap, nome);
    return img;
}

// Header cell pictures of the car guide: vehicle silhouettes (20-22, and small ones
// 14-16) and a pictogram for each device column.
QImage gAuto(int n)
{
    const bool grande = n >= 20 && n <= 22;
    const int l = grande ? 110 : 46, a = grande ? 70 : 40;
    QImage img = tela(l, a);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    const int veicolo = (n >= 20 && n <= 22) ? n - 20 : ((n >= 14 && n <= 16) ? n - 14 : -1);
    if (veicolo >= 0) {
        const double s = l / 110.0;
        p.setBrush(coloreBarra(veicolo == 0 ? 2 : (veicolo == 1 ? 7 : 8)));
        p.save();
        p.scale(s, double(a) / 70.0);
        if (veicolo == 0) {
            p.drawRoundedRect(QRectF(8, 28, 94, 24), 8, 8);
            p.drawRoundedRect(QRectF(28, 12, 50, 22), 8, 8);
        } else if (veicolo == 1) {
            p.drawLine(QPointF(30, 48), QPointF(55, 22));
            p.drawLine(QPointF(55, 22), QPointF(80, 48));
            p.drawRect(QRectF(40, 26, 30, 10));
        } else {
            p.drawRect(QRectF(8, 14, 62, 36));
            p.drawRoundedRect(QRectF(70, 24, 30, 26), 6, 6);
        }
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(30, 54), 9, 9);
        p.drawEllipse(QPointF(80, 54), 9, 9);
        p.restore();
        return img;
    }
    // Device columns: a chip, a key or a box with the column's number.
    p.setBrush(QColor(230, 232, 240));
    p.drawRoundedRect(QRectF(3, 3, l - 6, a - 6), 5, 5);
    p.setBrush(n % 3 == 0 ? QColor(60, 60, 60) : (n % 3 == 1 ? QColor(210, 170, 60) : QColor(120, 140, 200)));
    p.drawRect(QRectF(l / 2.0 - 9, 8, 18, 14));
    for (int i = 0; i < 3; ++i) {
        p.drawLine(QPointF(l / 2.0 - 13, 11 + i * 4), QPointF(l / 2.0 - 9, 11 + i * 4));
        p.drawLine(QPointF(l / 2.0 + 9, 11 + i * 4), QPointF(l / 2.0 + 13, 11 + i * 4));
    }
    p.setPen(Qt::black);
    p.setFont(carattere(10, true));
    p.drawText(QRectF(0, 23, l, 15), Qt::AlignCenter, QString::number(n));
    return img;
}

// A full page: covers of the key catalogue's categories and separators of the
// accessories catalogue.
QImage pagina(int l, int a, const QColor& colore, const QString& titolo, const QString& sottotitolo, Caso& caso)
{
    QImage img = tela(l, a);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, a);
    g.setColorAt(0, colore.lighter(160));
    g.setColorAt(1, colore);
    p.fillRect(img.rect(), g);
    // A large key across the page.
    p.save();
    p.translate(l * 0.5, a * 0.55);
    p.rotate(-30 + caso.tra(0, 20));
    p.setPen(QPen(QColor(40, 40, 40), 3));
    p.setBrush(metallo(QRectF(-120, -380, 240, 240), true));
    p.drawEllipse(QPointF(0, -260), 120, 120);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(0, -300), 30, 30);
    p.setBrush(metallo(QRectF(-40, -150, 80, 520), true));
    QPolygonF lama;
    lama << QPointF(-40, -145) << QPointF(40, -145);
    double y = -100;
    while (y < 330) {
        lama << QPointF(40, y) << QPointF(40 - caso.tra(10, 30), y + 25);
        y += 50;
    }
    lama << QPointF(20, 380) << QPointF(-40, 350);
    p.drawPolygon(lama);
    p.restore();
    p.fillRect(QRectF(0, a * 0.08, l, a * 0.14), QColor(255, 255, 255, 215));
    p.setPen(colore.darker(160));
    p.setFont(carattere(l / 16, true));
    p.drawText(QRectF(20, a * 0.08, l - 40, a * 0.09), Qt::AlignCenter | Qt::TextWordWrap, titolo);
    p.setFont(carattere(l / 34));
    p.drawText(QRectF(20, a * 0.16, l - 40, a * 0.06), Qt::AlignCenter, sottotitolo);
    p.fillRect(QRectF(0, a - 90, l, 90), kBlu);
    p.setPen(Qt::white);
    p.setFont(carattere(44, true));
    p.drawText(QRectF(0, a - 90, l, 90), Qt::AlignCenter, QStringLiteral("VOSTREL"));
    return img;
}

// --- GIF -------------------------------------------------------------------------------------

// A GIF with a palette of at most four colours, written without compression (a clear
// code every two pixels keeps the code size at 3 bits), which every reader accepts.
QByteArray gif(const QImage& img, const QVector<QRgb>& tavolozza)
{
    QByteArray out("GIF89a");
    auto u16 = [&](int v) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    };
    u16(img.width());
    u16(img.height());
    out.append(char(0x91)); // global colour table, 2 bits per colour
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < 4; ++i) {
        const QRgb c = i < tavolozza.size() ? tavolozza[i] : qRgb(0, 0, 0);
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append(char(0x2C));
    u16(0);
    u16(0);
    u16(img.width());
    u16(img.height());
    out.append(char(0));
    out.append(char(2)); // LZW minimum code size

    QByteArray dati;
    quint32 acc = 0;
    int bit = 0;
    auto codice = [&](int c) {
        acc |= quint32(c) << bit;
        bit += 3;
        while (bit >= 8) {
            dati.append(char(acc & 0xFF));
            acc >>= 8;
            bit -= 8;
        }
    };
    int inBlocco = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (inBlocco == 0)
                codice(4); // clear
            const QRgb px = img.pixel(x, y);
            int migliore = 0, distanza = INT_MAX;
            for (int i = 0; i < tavolozza.size(); ++i) {
                const int d = std::abs(qRed(px) - qRed(tavolozza[i])) + std::abs(qGreen(px) - qGreen(tavolozza[i]))
                              + std::abs(qBlue(px) - qBlue(tavolozza[i]));
                if (d < distanza) {
                    distanza = d;
                    migliore = i;
                }
            }
            codice(migliore);
            inBlocco = (inBlocco + 1) % 2;
        }
    }
    codice(5); // end of information
    if (bit > 0)
        dati.append(char(acc & 0xFF));
    for (int i = 0; i < dati.size(); i += 255) {
        const QByteArray pezzo = dati.mid(i, 255);
        out.append(char(pezzo.size()));
        out.append(pezzo);
    }
    out.append(char(0));
    out.append(char(0x3B));
    return out;
}

// In place, as salva() writes the pictures, and for the same reason.
bool scriviFile(const QString& percorso, const QByteArray& contenuto, QString* err)
{
    QFile f(percorso);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(contenuto) == contenuto.size()
        && files::shareMade(f.handle(), QFileInfo(percorso).path()))
        return true;
    *err = QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(percorso));
    return false;
}

// --- Help document ---------------------------------------------------------------------------

bool scriviGuida(const QString& percorso, QString* err)
{
    QPdfWriter pdf(percorso);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(150);
    pdf.setTitle(QStringLiteral("VOSTREL - Aide"));
    pdf.setCreator(QStringLiteral("VOSTREL"));
    // One font only: the writer orders the fonts of a document by a hash that changes
    // from run to run, and the package's output must not.
    QPainter p;
    if (!p.begin(&pdf)) {
        *err = QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(percorso));
        return false;
    }
    const QRect pagina = p.viewport().adjusted(120, 120, -120, -120);
    struct Voce {
        const char* titolo;
        const char* testo;
    };
    const Voce voci[] = {
        {"Chercher", "Articles : recherche des clés par catégorie, marque de serrure, marque et modèle du véhicule, "
                     "date de publication, nouveautés, code VOSTREL ou code d'un concurrent. Cliquez sur une image "
                     "pour voir le détail de la clé, ses véhicules et les duplicatrices qui la taillent ; cochez les "
                     "résultats et ajoutez-les à votre liste. Accessoires : recherche des accessoires et des pièces "
                     "de rechange par marque ou par duplicatrice."},
        {"Imprimer", "Voir le catalogue : ouvre le catalogue complet. Result de la recherche : choisissez ce que "
                     "vous voulez imprimer. Generer le document PDF : crée le catalogue complet. Generer le catalogue "
                     "du pays, Generer carbook, Generer le catalogue cylindre, Catalogue des clés transpondeurs : "
                     "les guides imprimables. Generer le catalogue accessoires et Generer le catalogue duplicatrices : "
                     "le catalogue des accessoires et celui d'une duplicatrice. Les documents sont écrits dans le "
                     "dossier STAMPE et ouverts avec votre lecteur PDF."},
        {"Liste", "Votre liste personnelle : donnez à chaque clé votre numéro de crochet (quatre caractères au plus), "
                  "imprimez la liste ou des étiquettes pour votre tableau de clés."},
        {"Actualisation", "Connectez-vous au service de données pour recevoir les nouvelles clés, les modifications "
                          "et les nouvelles images. Le catalogue complet peut ensuite être régénéré."},
        {"Options", "Connection : le serveur proxy de votre réseau, s'il y en a un. Marque : l'image de votre "
                    "enseigne, imprimée sur les pages du catalogue (170 x 140 points au plus)."},
        {"Info", "La version du programme et les coordonnées de VOSTREL."},
        {"Sortir", "Ferme le programme."},
    };
    int y = pagina.top();
    p.setPen(kRosso);
    p.setFont(carattere(48));
    p.drawText(QRect(pagina.left(), y, pagina.width(), 80), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("VOSTREL - Catalogue interactif"));
    y += 110;
    p.setPen(Qt::black);
    p.setFont(carattere(26));
    p.drawText(QRect(pagina.left(), y, pagina.width(), 90), Qt::TextWordWrap,
               QStringLiteral("Ce guide décrit les menus du programme. Toutes les commandes se trouvent dans la barre "
                              "de menus de la fenêtre principale."));
    y += 110;
    for (const Voce& v : voci) {
        const QString testo = QString::fromUtf8(v.testo);
        p.setFont(carattere(26));
        const QRect misura = p.boundingRect(QRect(pagina.left() + 20, 0, pagina.width() - 20, 2000), Qt::TextWordWrap,
                                            testo);
        if (y + 60 + misura.height() > pagina.bottom()) {
            pdf.newPage();
            y = pagina.top();
        }
        p.setPen(kBlu);
        p.setFont(carattere(32));
        p.drawText(QRect(pagina.left(), y, pagina.width(), 50), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8(v.titolo));
        y += 56;
        p.setPen(Qt::black);
        p.setFont(carattere(26));
        p.drawText(QRect(pagina.left() + 20, y, pagina.width() - 20, misura.height()), Qt::TextWordWrap, testo);
        y += misura.height() + 36;
    }
    if (!p.end()) {
        *err = QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(percorso));
        return false;
    }
    // The writer stamps the document with the clock; the package's output depends on its
    // options only, so the stamp becomes the data's own date (same length, so the
    // cross-reference offsets stay right).
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) {
        *err = QStringLiteral("cannot read %1").arg(QDir::toNativeSeparators(percorso));
        return false;
    }
    QByteArray pdfDati = f.readAll();
    f.close();
    const QByteArray chiave("/CreationDate (D:");
    const qsizetype at = pdfDati.indexOf(chiave);
    if (at >= 0 && at + chiave.size() + 14 <= pdfDati.size())
        pdfDati.replace(at + chiave.size(), 14, QByteArray("20120315100000"));
    return scriviFile(percorso, pdfDati, err);
}

} // namespace

db::Esito<void> scriviImmagini(const QString& cartella, const ModelloDati& modello, bool guida)
{
    // Text is drawn with fonts, which need the GUI application object.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return db::Fault::said(QStringLiteral("drawing the pictures needs a QGuiApplication"));
    const auto file = [](const QString& testo) { return db::Fault::said(testo, db::ErrorKind::Io); };
    const QDir radice(cartella);
    const QStringList cartelle{QStringLiteral("Img/Front"),       QStringLiteral("Img/Thumb"),
                               QStringLiteral("Img/Profili"),     QStringLiteral("Img/GrChiave_G"),
                               QStringLiteral("Img/GrChiave_T"),  QStringLiteral("Img/KitOpz_G"),
                               QStringLiteral("Img/KitOpz_T"),    QStringLiteral("Img/Dup_G"),
                               QStringLiteral("Img/Dup_T"),       QStringLiteral("Img/TipoParte_G"),
                               QStringLiteral("Img/TipoParte_T"), QStringLiteral("IMMAGINI")};
    for (const QString& c : cartelle) {
        if (!files::makePath(radice.filePath(c)))
            return file(QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(radice.filePath(c))));
    }
    auto in = [radice](const QString& sotto, const QString& nome) { return radice.filePath(sotto + u'/' + nome); };

    // Every picture is one job that depends on nothing but its own data and seed, so the
    // jobs run on all processors and the files are the same whatever the order.
    using Lavoro = std::function<bool(QString*)>;
    QVector<Lavoro> lavori;
    auto immagine = [&](const std::function<QImage()>& disegna, const QString& percorso) {
        lavori.append([disegna, percorso](QString* e) { return salva(disegna(), percorso, e); });
    };

    // Fronts, thumbnails and profile sections.
    for (const FrontaleDati& f : modello.frontali) {
        lavori.append([f, in](QString* e) {
            const QImage fronte = disegnaFronte(f);
            const QString nome = QString::number(f.numero) + QStringLiteral(".JPG");
            if (!salva(fronte, in(QStringLiteral("Img/Front"), nome), e)
                || !salva(inMiniatura(fronte, kThumb), in(QStringLiteral("Img/Thumb"), nome), e))
                return false;
            for (int i = 0; i < f.codici.size(); ++i) {
                if (!salva(disegnaProfilo(f.codici[i], f.seme * 31 + std::uint64_t(i)),
                           in(QStringLiteral("Img/Profili"), f.codici[i] + QStringLiteral(".JPG")), e))
                    return false;
            }
            return true;
        });
    }
    immagine(disegnaVuota, in(QStringLiteral("Img/Thumb"), QStringLiteral("blank.JPG")));
    for (const ImmagineAccessorio& a : modello.accessori)
        immagine([a] { return disegnaAccessorio(a); },
                 in(QStringLiteral("Img/") + a.cartella, a.nome + QStringLiteral(".jpg")));

    // Decorations of the printed catalogues.
    const QString imm = QStringLiteral("IMMAGINI");
    auto marchio = [] {
        return logo(kMarchioL, kMarchioA, QStringLiteral("VOTRE MARQUE"), QStringLiteral("Options > Marque"));
    };
    immagine([] { return freccia(14, 10, Qt::white); }, in(imm, QStringLiteral("FRECCIA.JPG")));
    immagine([] { return freccia(18, 12, Qt::white); }, in(imm, QStringLiteral("GAuto_FRECCIA.JPG")));
    immagine(barraMarche, in(imm, QStringLiteral("BARRAMARCHE.JPG")));
    immagine([] { return barraPiede(true); }, in(imm, QStringLiteral("BARRAPAGSX.JPG")));
    immagine([] { return barraPiede(false); }, in(imm, QStringLiteral("BARRAPAGDX.JPG")));
    immagine([] { return logo(kLogoL, kLogoA, QStringLiteral("VOSTREL"), QString()); },
             in(imm, QStringLiteral("MARCHIOZT.JPG")));
    immagine(marchio, in(imm, QStringLiteral("MarchioVar_Default.jpg")));
    immagine(marchio, in(imm, QStringLiteral("MarchioVar.jpg")));
    // The search windows' jump arrow, a GIF of 23 x 8 pixels on the panels' grey.
    lavori.append([p = in(imm, QStringLiteral("FRECCIA.GIF"))](QString* e) {
        const QVector<QRgb> tavolozza{qRgb(192, 192, 192), kRosso.rgb(), qRgb(0, 0, 0), qRgb(255, 255, 255)};
        return scriviFile(p, gif(freccia(23, 8, QColor(192, 192, 192)), tavolozza), e);
    });
    for (int c = 1; c < modello.categorieFr.size(); ++c) {
        const QString nome = modello.categorieFr[c];
        if (!nome.isEmpty())
            immagine([c, nome] { return serrCatColonna(c, nome); }, in(imm, QStringLiteral("SERRCAT%1.JPG").arg(c)));
    }
    for (int n = 0; n <= 25; ++n)
        immagine([n] { return gAuto(n); }, in(imm, QStringLiteral("GAuto_%1.JPG").arg(n)));

    // Full pages: a cover per category, a second one for the car keys, the transponder
    // guide's (category "0"), and the separators of the accessories catalogue. The
    // opening separator is numbered 1: start-up deletes an old SG_SepFronte_0.jpg.
    auto intera = [&](int l, int a, QColor colore, const QString& titolo, const QString& sotto, const QString& nome) {
        immagine(
            [=] {
                Caso caso(qHash(nome));
                return pagina(l, a, colore, titolo, sotto, caso);
            },
            in(imm, nome));
    };
    for (int c = 0; c < modello.categorieFr.size(); ++c) {
        const QString titolo = c == 0 ? QStringLiteral("CLÉS TRANSPONDEURS") : modello.categorieFr[c];
        if (!titolo.isEmpty())
            intera(kPaginaL, kPaginaA, coloreBarra(c), titolo,
                   c == 0 ? QStringLiteral("Guide des transpondeurs") : modello.categorie[c],
                   QStringLiteral("CATEGORIA_%1.JPG").arg(c));
    }
    intera(kPaginaL, kPaginaA, coloreBarra(2), QStringLiteral("CLÉS AUTO"), QStringLiteral("Marques et modèles"),
           QStringLiteral("CATEGORIA_2_1.JPG"));
    const QString firma = QStringLiteral("VOSTREL");
    intera(kPaginaAccL, kPaginaAccA, kBlu, QStringLiteral("ACCESSOIRES ET PIÈCES DE RECHANGE"), firma,
           QStringLiteral("SG_SepFronte_1.jpg"));
    intera(kPaginaAccL, kPaginaAccA, kBlu, QStringLiteral("INDEX DES FRAISES"), firma,
           QStringLiteral("SG_SepIdxFrese_0.jpg"));
    intera(kPaginaAccL, kPaginaAccA, kBlu, QStringLiteral("INDEX DES RÉFÉRENCES"), firma,
           QStringLiteral("SG_SepIdxCod_0.jpg"));
    intera(kPaginaAccL, kPaginaAccA, kBlu, QStringLiteral("INDEX DES GROUPES DE CLÉS"), firma,
           QStringLiteral("SG_SepIdxMar_0.jpg"));
    intera(kPaginaAccL, kPaginaAccA, kBlu, QStringLiteral("CORRESPONDANCES SILCA"), firma,
           QStringLiteral("SG_SepIdxComp1_0.jpg"));
    intera(kPaginaAccL, kPaginaAccA, kBlu, QStringLiteral("CORRESPONDANCES ORSOLINI"), firma,
           QStringLiteral("SG_SepIdxComp2_0.jpg"));
    for (int c = 1; c < modello.accCategorie.size(); ++c)
        if (!modello.accCategorie[c].isEmpty())
            intera(kPaginaAccL, kPaginaAccA, kBlu, modello.accCategorie[c], firma,
                   QStringLiteral("SG_Cat_SG_%1_0.jpg").arg(c));

    // The help document first, on this thread, before any other drawing has loaded a font.
    // A failed write is told with the system's reason (a full disk, a refused write) when
    // the failing step left one.
    const auto scrittura = [&file](int numero, const QString& testo) {
        return numero != 0 ? files::faultFromErrno(numero, testo) : file(testo);
    };
    errno = 0;
    if (QString e; guida && !scriviGuida(radice.filePath(QStringLiteral("Help.PDF")), &e))
        return scrittura(errno, e);

    // Run the jobs; the first failure stops the others and is reported.
    std::atomic<int> prossimo{0};
    std::atomic<bool> fallito{false};
    QString primoErrore;
    int primoNumero = 0;
    std::mutex mutex;
    auto lavora = [&] {
        for (int k = prossimo++; k < lavori.size() && !fallito; k = prossimo++) {
            QString e;
            errno = 0;
            if (!lavori[k](&e)) {
                const int numero = errno;
                std::lock_guard<std::mutex> lock(mutex);
                if (!fallito.exchange(true)) {
                    primoErrore = e;
                    primoNumero = numero;
                }
            }
        }
    };
    const int fili = std::clamp(int(std::thread::hardware_concurrency()), 1, 16);
    std::vector<std::thread> squadra;
    for (int t = 1; t < fili; ++t)
        squadra.emplace_back(lavora);
    lavora();
    for (std::thread& t : squadra)
        t.join();
    if (fallito)
        return scrittura(primoNumero, primoErrore);
    return {};
}

QVector<QRect> zoneTestoDecorazione(const QString& nome)
{
    const QString n = nome.toUpper();
    if (n == QLatin1String("BARRAPAGSX.JPG"))
        return {testoPiede(true)};
    if (n == QLatin1String("BARRAPAGDX.JPG"))
        return {testoPiede(false)};
    if (n == QLatin1String("MARCHIOZT.JPG"))
        return {testoLogo()};
    if (n == QLatin1String("MARCHIOVAR.JPG") || n == QLatin1String("MARCHIOVAR_DEFAULT.JPG"))
        return {testoMarchio()};
    if (n.startsWith(QLatin1String("SERRCAT")))
        return {testoSerrCat()};
    if (n.startsWith(QLatin1String("GAUTO_")) && n != QLatin1String("GAUTO_FRECCIA.JPG")) {
        const int k = n.mid(6, n.size() - 10).toInt();
        if (!(k >= 14 && k <= 16) && !(k >= 20 && k <= 22))
            return {QRect(0, 23, 46, 15)};
    }
    return {};
}

} // namespace dati
