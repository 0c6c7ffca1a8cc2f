#pragma once
// Pages of the personal list: which entries a page holds and where each header and
// cell stands, and how a cell's picture is fitted. Plain arithmetic on the list, so
// that counting the pages and showing a page use one rule and always agree.
//
// A page has 4 columns of 18 row units. A category header and a brand header take one
// row unit each, a cell two. Every page starts with the headers of its first entry;
// headers are not repeated at the top of a new column, and a header may stay at the
// foot of a column without a cell below it.

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVector>

#include <optional>

namespace listapers {

// Page geometry in pixels of the page area.
inline constexpr int Colonne = 4;
inline constexpr int RigheColonna = 18;
inline constexpr int OrigineX = 20;
inline constexpr int OrigineY = 3;
// Cell frame: 162 x 49. A row unit is half a frame plus 2 (24.5 + 2, to even: 26); the
// column pitch is a frame plus 30.
inline constexpr int LarghezzaCornice = 162;
inline constexpr int AltezzaCornice = 49;
inline constexpr int AltezzaRigaLista = 26;
inline constexpr int LarghezzaColonna = LarghezzaCornice + 30;

// What the layout needs of an entry: its grouping keys, compared as exact text.
struct Chiavi {
    QString categoria; // CATEGORIACAT (base language)
    QString marca;     // MARCA
};

enum class Genere { Categoria, Marca, Cella };

// One item placed on a page.
struct Elemento {
    Genere genere = Genere::Cella;
    int colonna = 0;
    int riga = 0;
    int voce = 0; // index in the list of the entry that opened the header, or of the cell
    // Numbers on the page, from 1: a header's own number among the headers of its kind;
    // for a cell, the category and brand headers it stands under. A brand header's
    // `categoria` is the category header above it.
    int numero = 0;
    int categoria = 0;
    int marca = 0;

    bool operator==(const Elemento&) const = default;
};

struct Pagina {
    int prima = 0;              // index of the page's first entry
    int successiva = 0;         // index of the next page's first entry (= size of the list at the end)
    QVector<Elemento> elementi; // in placing order
    int celle() const;
};

// Lays out the page that starts with entry `prima`. An empty page when `prima` is
// outside the list.
Pagina impagina(const QVector<Chiavi>& voci, int prima);

// The first entry of every page, in order: {0, ...}. Empty for an empty list. A list
// that fills its last page exactly has no empty page after it.
QVector<int> iniziPagine(const QVector<Chiavi>& voci);

// The top-left corner of the item at a column and row unit.
inline QPoint angolo(int colonna, int riga)
{
    return QPoint(OrigineX + colonna * LarghezzaColonna, OrigineY + riga * AltezzaRigaLista);
}

// Where a cell's picture of W x H pixels is drawn, relative to the cell's corner: the
// picture's own size divided by 2.083, fitted with a margin of 2 into the 100 x 47
// picture box when it is larger, and centred in it. Nothing for a picture of no size.
std::optional<QRectF> rettangoloImmagine(int larghezza, int altezza);

// The same in whole pixels (half to even).
std::optional<QRect> rettangoloImmaginePixel(int larghezza, int altezza);

} // namespace listapers
