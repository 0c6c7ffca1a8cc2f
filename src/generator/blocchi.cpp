/*
 * Turns the picture sizes of one block into pixel positions for its profiles and a total width.
 * Disponi picks one of five layouts by number; each walks the row widths once in block order,
 * moving a column and row cursor over equal cells, so result rows match input rows by index. The
 * front position is repeated on every row, and nothing is kept between calls.
 */
#include "generator/blocchi.h"

#include <cmath>

namespace generator {

namespace {

constexpr double kAltezzaPagina = 1652;
// The brand bar above every row: 7 mm at 5.9 pixels per mm, times 1.015.
constexpr double kBarraMarche = 41.9195;

// x of a profile centred in its cell.
double centrato(double cella, int PW, int w) { return cella + (PW - w) / 2.0; }

} // namespace

// nearbyint follows the current rounding mode; under the default one 2.5 gives 2 and 3.5 gives 4.
int vicino(double v) { return int(std::nearbyint(v)); }

Disposizione DisponiLaterale(const DatiBlocco& b)
{
    const int PH = b.AltezzaProfilo, PW = b.LarghezzaProfilo, FW = b.LarghezzaFronte;
    // Usable height of a row: the page shared among the category's rows, less the bar.
    const int divisione = b.Divisione > 0 ? b.Divisione : 1;
    const int H = vicino(kAltezzaPagina / divisione - kBarraMarche);
    Disposizione d;
    int c = 0, r = 0;
    for (int w : b.larghezze) {
        PosizioneRiga p;
        p.POSFX = 3;
        p.POSFY = 3;
        p.POSPX = centrato(3 + FW + c * PW, PW, w);
        p.POSPY = 3 + r * PH;
        d.righe.push_back(p);
        // Set before the cursor moves on, so a column opened after the last profile adds no width.
        d.LarghezzaBlocco = FW + (c + 1) * PW + 6;
        ++r;
        // Tests whether one more profile would still end within H. With 4 rows per page H is 371,
        // so profiles 100 high stand at 3, 103 and 203, and the fourth starts a new column because
        // 400 exceeds 368.
        if ((r + 1) * PH > H - 3) {
            ++c;
            r = 0;
        }
    }
    return d;
}

Disposizione DisponiGriglia(const DatiBlocco& b)
{
    const int PH = b.AltezzaProfilo, PW = b.LarghezzaProfilo, FH = b.AltezzaFronte, FW = b.LarghezzaFronte;
    const int N = int(b.larghezze.size());
    const int k = N > 3 ? 3 : N;
    Disposizione d;
    double posfx;
    int x0;
    // The wider of front and grid sets the width, and the other is centred on it. Five profiles 80
    // wide under a front of 200 make a grid of 240: the front goes to x 23 and the block is 246
    // wide.
    if (k * PW >= FW) {
        posfx = vicino((k * PW - FW) / 2.0 + 3);
        x0 = 3;
        d.LarghezzaBlocco = k * PW + 6;
    } else {
        posfx = 3;
        x0 = vicino((FW - k * PW) / 2.0 + 3);
        d.LarghezzaBlocco = FW + 6;
    }
    int c = 0, r = 0;
    for (int i = 0; i < N; ++i) {
        PosizioneRiga p;
        p.POSFX = posfx;
        p.POSFY = 3;
        p.POSPX = x0 + c * PW;
        p.POSPY = 3 + FH + r * PH;
        d.righe.push_back(p);
        if (++c > 2) {
            ++r;
            c = 0;
        }
    }
    return d;
}

Disposizione DisponiColonna(const DatiBlocco& b)
{
    const int PH = b.AltezzaProfilo, PW = b.LarghezzaProfilo, FH = b.AltezzaFronte, FW = b.LarghezzaFronte;
    Disposizione d;
    double posfx;
    int x0;
    if (PW < FW) {
        posfx = 3;
        x0 = vicino((FW - PW) / 2.0 + 3);
        d.LarghezzaBlocco = FW + 6;
    } else {
        posfx = vicino((PW - FW) / 2.0 + 3);
        x0 = 3;
        d.LarghezzaBlocco = PW + 6;
    }
    int r = 0;
    for (int w : b.larghezze) {
        PosizioneRiga p;
        p.POSFX = posfx;
        p.POSFY = 3;
        // Centred twice: the cell under the front, then the profile's own width in the cell.
        p.POSPX = centrato(x0, PW, w);
        p.POSPY = 3 + FH + r * PH;
        d.righe.push_back(p);
        ++r;
    }
    return d;
}

Disposizione DisponiAngolo(const DatiBlocco& b)
{
    const int PH = b.AltezzaProfilo, PW = b.LarghezzaProfilo, FH = b.AltezzaFronte, FW = b.LarghezzaFronte;
    const int N = int(b.larghezze.size());
    const int n = N < 2 ? 1 : 2;
    double posfx;
    int x0;
    if (n * PW >= FW) {
        posfx = vicino((n * PW - FW) / 2.0 + 3);
        x0 = 3;
    } else {
        posfx = 3;
        x0 = vicino((FW - n * PW) / 2.0 + 3);
    }
    const int y0 = 3 + FH;
    Disposizione d;
    // Columns the profiles fill: the width must cover the last one, or the next block
    // of the row would be drawn over it.
    int colonne = n;
    // Later profiles start in the column right of those under the front, at the same height.
    int c = n, r = 0;
    for (int i = 0; i < N; ++i) {
        PosizioneRiga p;
        p.POSFX = posfx;
        p.POSFY = 3;
        if (i < n) {
            p.POSPX = x0 + i * PW;
            p.POSPY = y0;
        } else {
            p.POSPX = centrato(x0 + c * PW, PW, b.larghezze[size_t(i)]);
            p.POSPY = y0 - r * PH;
            colonne = c + 1;
            ++r;
            // Keeps every top at 3 or lower on the page. With FH 150 and PH 60 a column holds tops
            // 153, 93 and 33, then 180 exceeds 150.
            if (r * PH > FH) {
                ++c;
                r = 0;
            }
        }
        d.righe.push_back(p);
    }
    // x0 already includes the left margin, so only the right one is added.
    d.LarghezzaBlocco = FW > x0 + colonne * PW ? FW + 3 : x0 + colonne * PW + 3;
    return d;
}

Disposizione DisponiSerpentina(const DatiBlocco& b)
{
    const int PH = b.AltezzaProfilo, PW = b.LarghezzaProfilo, FH = b.AltezzaFronte, FW = b.LarghezzaFronte;
    Disposizione d;
    int c = 0, r = 0, u = 0;
    bool sale = true;
    for (int w : b.larghezze) {
        PosizioneRiga p;
        p.POSFX = 3;
        p.POSFY = 3;
        p.POSPX = centrato(3 + FW + c * PW, PW, w);
        p.POSPY = 3 + FH - (r + 1) * PH;
        d.righe.push_back(p);
        d.LarghezzaBlocco = FW + (c + 1) * PW + 6;
        u += PH;
        // r stays unchanged here, which puts the next profile beside the last. With FH 150 and PH
        // 60 the tops run 93, 33, then 33, 93 in the second column.
        if (u + PH > FH) {
            // The next column begins beside the last profile and runs the other way.
            sale = !sale;
            ++c;
            u = 0;
        } else {
            r += sale ? 1 : -1;
        }
    }
    return d;
}

Disposizione Disponi(int posizione, const DatiBlocco& b)
{
    switch (posizione) {
    case 2:
        return DisponiGriglia(b);
    case 3:
        return DisponiColonna(b);
    case 4:
        return DisponiAngolo(b);
    case 5:
        return DisponiSerpentina(b);
    default:
        return DisponiLaterale(b);
    }
}

} // namespace generator
