#pragma once
// The catalogue index as plain data: the entries read from INDICE, grouped per
// profile into lines that fit the half column, and where each line and each letter
// box goes (index page, column, row). indice.cpp draws what this plans.

#include <QString>

#include <functional>
#include <vector>

namespace generator {

// Geometry of an index page, in page units.
inline constexpr double kLarghezzaColonnaIndice = 287.625; // a quarter of 1150.5
inline constexpr double kMetaColonnaIndice = 143.8125;
inline constexpr int kAltezzaRigaIndice = 20;
inline constexpr int kPrimaRigaIndice = 3; // rows 0..2: title band and column heads
inline constexpr int kUltimaRigaIndice = 80;
inline constexpr int kUltimaRigaLettera = 77; // a letter box takes three rows
inline constexpr int kColonneIndice = 4;

// One line of the index: a profile and some of its pages, joined with " - ".
struct VoceIndice {
    QString Profilo;
    QString Pagine;
};

// Width of a page list as the index measures it: Arial regular at 12.4 points
// (8 x 1.55) on a 96-per-inch screen, in whole pixels.
int LarghezzaPagineIndice(const QString& testo);

// Groups the rows of INDICE, read by profile and ascending page, into lines. A page
// joins the last line when that line is of the same profile (exact comparison) and
// the joined text stays narrower than half a column; otherwise it starts a new line.
class RaccoltaIndice {
public:
    using Misura = std::function<int(const QString&)>;
    explicit RaccoltaIndice(Misura misura = &LarghezzaPagineIndice) : misura_(std::move(misura)) {}

    void aggiungi(const QString& profilo, const QString& pagina);
    const std::vector<VoceIndice>& voci() const { return voci_; }

private:
    Misura misura_;
    std::vector<VoceIndice> voci_;
};

// Something to draw on an index page.
struct PostoIndice {
    enum Tipo { Lettera, Voce };
    Tipo tipo = Voce;
    int pagina = 0;  // index page, 0 = the first
    int colonna = 0; // 0..3
    int riga = 0;    // 3..80
    QString profilo; // Lettera: the letter; Voce: the profile, empty when not repeated
    QString pagine;  // Voce only
};

// Places the lines in order: a letter box (three rows, starting on an odd row) before
// the first profile of each new initial that is not a digit, then one row per line,
// column after column, four columns to a page. A line shows its profile at the top of
// a column or when the profile differs from the line before. A page is only begun for
// something to draw on it; the first page always exists (its number is 1 + the last
// `pagina` used, at least 1).
std::vector<PostoIndice> DisponiIndice(const std::vector<VoceIndice>& voci);

} // namespace generator
