/*
 * Splits the ordered list into pages and fits pictures into their cells. impagina places entries
 * until the columns are full and gives the index where the next page starts; iniziPagine follows
 * those indexes from 0 to the end of the list. Nothing is kept between calls, so a page laid out
 * again from the same start comes out the same.
 */
#include "personal_list/impaginazione.h"

#include <cmath>

namespace listapers {

int Pagina::celle() const
{
    int n = 0;
    for (const Elemento& e : elementi)
        if (e.genere == Genere::Cella)
            ++n;
    return n;
}

Pagina impagina(const QVector<Chiavi>& voci, int prima)
{
    Pagina p;
    p.prima = prima;
    p.successiva = prima;
    if (prima < 0 || prima >= voci.size())
        return p;

    int colonna = 0;
    int riga = 0;
    std::optional<QString> categoria; // none at the start of every page
    std::optional<QString> marca;
    int nCategorie = 0;
    int nMarche = 0;

    int i = prima;
    for (; i < voci.size(); ++i) {
        const Chiavi& v = voci[i];
        if (categoria != v.categoria) {
            if (riga > RigheColonna - 1) {
                ++colonna;
                riga = 0;
            }
            // A header that finds no column left is not placed and its key stays as it was; the
            // test before the cell then ends the page.
            if (colonna < Colonne) {
                ++nCategorie;
                p.elementi.push_back({Genere::Categoria, colonna, riga, i, nCategorie, nCategorie, 0});
                categoria = v.categoria;
                // The same brand under a new category gets a header of its own.
                marca.reset();
                ++riga;
            }
        }
        if (marca != v.marca) {
            if (riga > RigheColonna - 1) {
                ++colonna;
                riga = 0;
            }
            if (colonna < Colonne) {
                ++nMarche;
                p.elementi.push_back({Genere::Marca, colonna, riga, i, nMarche, nCategorie, nMarche});
                marca = v.marca;
                ++riga;
            }
        }
        // A cell needs two row units: one that would start on the last row moves on.
        if (riga >= RigheColonna - 1) {
            ++colonna;
            riga = 0;
        }
        if (colonna >= Colonne)
            break; // the page is full: this entry opens the next page
        // Under one category and one brand a page takes 35 cells: 8 below the two headers in the
        // first column, 9 in each of the other three.
        p.elementi.push_back({Genere::Cella, colonna, riga, i, 0, nCategorie, nMarche});
        riga += 2;
    }
    p.successiva = i;
    return p;
}

QVector<int> iniziPagine(const QVector<Chiavi>& voci)
{
    QVector<int> inizi;
    int prima = 0;
    while (prima < voci.size()) {
        inizi.push_back(prima);
        // The first entry's headers and cell fit in rows 0 to 3 of the first column, so a page
        // holds at least one cell and the loop moves forward.
        prima = impagina(voci, prima).successiva;
    }
    return inizi;
}

std::optional<QRectF> rettangoloImmagine(int larghezza, int altezza)
{
    if (larghezza <= 0 || altezza <= 0)
        return std::nullopt;
    constexpr double Riduzione = 2.083;
    constexpr double Box_W = 100.0;
    constexpr double Box_H = 47.0;
    double w = larghezza / Riduzione;
    double h = altezza / Riduzione;
    if (h > Box_H || w > Box_W) {
        // Fitted with a margin of 2 on every side, keeping the ratio.
        const double r = double(larghezza) / double(altezza);
        if (r > Box_W / Box_H) {
            w = Box_W - 4;
            // A 400 x 100 picture reduces to about 192 x 48, too large for the box; its ratio 4
            // exceeds 100/47, so it becomes 96 x 24 at (2, 11.5).
            h = std::trunc((Box_W - 4) / r);
        } else {
            h = Box_H - 4;
            w = (Box_H - 4) * r;
        }
    }
    return QRectF((Box_W - w) / 2.0, (Box_H - h) / 2.0, w, h);
}

std::optional<QRect> rettangoloImmaginePixel(int larghezza, int altezza)
{
    const auto r = rettangoloImmagine(larghezza, altezza);
    if (!r)
        return std::nullopt;
    // In the default rounding mode 11.5 becomes 12 and 2.5 becomes 2.
    const auto px = [](double v) { return int(std::nearbyint(v)); };
    return QRect(px(r->x()), px(r->y()), px(r->width()), px(r->height()));
}

} // namespace listapers
