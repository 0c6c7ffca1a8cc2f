#include "generator/primitives.h"

#include "platform/textmetrics.h"

#include <cmath>
#include <vector>

namespace generator {

namespace {

// Cuts the text until it fits the span; returns its width. `wholeWhenEqual`: a text
// exactly as wide as the span fits.
int adatta(double x1, double x2, double s, QString& testo, bool wholeWhenEqual)
{
    const auto entra = [&](const QString& t) {
        const int w = MisuraTesto(t, s);
        return wholeWhenEqual ? x2 - x1 - w >= 0 : x2 - x1 - w > 0;
    };
    testo = TagliaPerEntrare(testo, entra);
    return MisuraTesto(testo, s);
}

} // namespace

int arrotonda(double v) { return int(std::nearbyint(v)); }

QString TagliaPerEntrare(const QString& testo, const std::function<bool(const QString&)>& entra)
{
    if (testo.isEmpty() || entra(testo))
        return testo;
    // The lengths a cut of one character at a time passes through: every shorter one
    // that does not end inside a surrogate pair. The longest that fits is found by
    // halving: a 10,000-character text takes some 14 measures instead of 10,000.
    std::vector<qsizetype> lunghezze;
    lunghezze.reserve(size_t(testo.size()));
    for (qsizetype l = 0; l < testo.size(); ++l)
        if (l == 0 || !testo.at(l - 1).isHighSurrogate())
            lunghezze.push_back(l);
    size_t basso = 0, alto = lunghezze.size(); // lunghezze[basso] fits or is 0; alto does not
    while (alto - basso > 1) {
        const size_t medio = basso + (alto - basso) / 2;
        if (entra(testo.left(lunghezze[medio])))
            basso = medio;
        else
            alto = medio;
    }
    return testo.left(lunghezze[basso]);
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

void DisegnaLinea(pdfkit::PdfKit& kit, double x1, double y1, double x2, double y2, int colore, int spessore)
{
    kit.SetPenAttr(0, spessore, colore);
    kit.MoveTo(arrotonda(x1 * kScala), arrotonda(y1 * kScala));
    kit.LineTo(arrotonda(x2 * kScala), arrotonda(y2 * kScala));
}

void ScriviTesto(pdfkit::PdfKit& kit, double x1, double x2, double y, double s, QString& testo, int allineamento)
{
    const int w = adatta(x1, x2, s, testo, false);
    double x = x1;
    if (allineamento == 1)
        x = x1 + (x2 - x1 - w) / 2;
    kit.TextOut(arrotonda(x * kScala), arrotonda(y), testo);
}

void ScriviTesto(pdfkit::PdfKit& kit, double x1, double x2, double y, double s, const QVariant& valore,
                 int allineamento)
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
