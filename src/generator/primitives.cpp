#include "generator/primitives.h"

#include "platform/textmetrics.h"

#include <cmath>

namespace generator {

namespace {

void dropLast(QString& testo)
{
    testo.chop(1);
    if (!testo.isEmpty() && testo.back().isHighSurrogate())
        testo.chop(1);
}

// Cuts the text until it fits the span; returns its width. `wholeWhenEqual`: a text
// exactly as wide as the span fits.
int adatta(double x1, double x2, double s, QString& testo, bool wholeWhenEqual)
{
    int w = MisuraTesto(testo, s);
    while (!testo.isEmpty() && !(wholeWhenEqual ? x2 - x1 - w >= 0 : x2 - x1 - w > 0)) {
        dropLast(testo);
        w = MisuraTesto(testo, s);
    }
    return w;
}

} // namespace

int arrotonda(double v)
{
    return int(std::nearbyint(v));
}

int MisuraTesto(const QString& testo, double s)
{
    const textmetrics::FontMetrics* m = textmetrics::arial(false);
    if (!m)
        return 0;
    return arrotonda(m->width(testo, 1.5 * s, 96.0));
}

void DisegnaRettangolo(pdfkit::PdfKit& kit, double x1, double y1, double x2, double y2)
{
    const int ix1 = arrotonda(x1), iy1 = arrotonda(y1), ix2 = arrotonda(x2), iy2 = arrotonda(y2);
    auto sc = [](int v) { return arrotonda(v * kScala); };
    kit.SetPenAttr(0, 2, 0);
    kit.MoveTo(sc(ix1), sc(iy1));
    kit.LineTo(sc(ix2), sc(iy1));
    kit.LineTo(sc(ix2), sc(iy2));
    kit.LineTo(sc(ix1), sc(iy2));
    kit.LineTo(sc(ix1), sc(iy1));
}

void DisegnaLinea(pdfkit::PdfKit& kit, double x1, double y1, double x2, double y2, int colore,
                  int spessore)
{
    kit.SetPenAttr(0, spessore, colore);
    kit.MoveTo(arrotonda(x1 * kScala), arrotonda(y1 * kScala));
    kit.LineTo(arrotonda(x2 * kScala), arrotonda(y2 * kScala));
}

void ScriviTesto(pdfkit::PdfKit& kit, double x1, double x2, double y, double s, QString& testo,
                 int allineamento)
{
    const int w = adatta(x1, x2, s, testo, false);
    double x = x1;
    if (allineamento == 1)
        x = x1 + (x2 - x1 - w) / 2;
    kit.TextOut(arrotonda(x * kScala), arrotonda(y), testo);
}

void ScriviTesto(pdfkit::PdfKit& kit, double x1, double x2, double y, double s,
                 const QVariant& valore, int allineamento)
{
    QString testo = valore.toString();
    ScriviTesto(kit, x1, x2, y, s, testo, allineamento);
}

double CalcolaXCentrato(double x1, double x2, double s, QString& testo)
{
    const int w = adatta(x1, x2, s, testo, true);
    return (x1 + (x2 - x1 - w) / 2) * kScala;
}

} // namespace generator
