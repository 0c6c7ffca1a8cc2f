/*
 * Serves the search window's layout from constant tables: a caller takes a whole table as a span,
 * or has trova pick one rectangle from it by control name. The spans view static arrays, so they
 * stay valid for the whole run. The result strip comes instead as a Striscia built on each call,
 * one variant per window.
 */
#include "search/geometria.h"

namespace ricerca::geometria {

namespace {

// The panels tile the window with gaps of 15 twips: FSx ends at 15 + 2445 = 2460 and FDettaglio
// starts at 2475. FSost and FThumb both end at 11685, inside the width of 11700, so widening one
// panel means moving its neighbours.
constexpr Posto kFinestra[] = {
    {"FSx", 15, 1320, 2445, 7365},          {"lblTitolo", 2475, 720, 6855, 225},
    {"lblCriteri", 60, 1095, 2385, 195},    {"LRicerca", 2490, 3240, 6975, 405},
    {"LAttendere", 2595, 3840, 6975, 435},  {"FThumb", 2475, 6855, 9210, 1830},
    {"FDettaglio", 2475, 1050, 6960, 5790}, {"lblSostitutive", 9465, 1080, 2205, 195},
    {"FSost", 9450, 1320, 2235, 3420},      {"lblComparativi", 9465, 4815, 2205, 210},
    {"FComp", 9450, 5055, 2235, 1785},
};

constexpr Posto kCriteri[] = {
    {"Label1", 75, 90, 2295, 195},       {"CCategorie", 45, 315, 2355, 315},   {"Label2", 75, 750, 2295, 195},
    {"CMarche", 45, 975, 2355, 315},     {"Label3", 75, 1395, 2295, 195},      {"CMarcheAuto", 60, 1620, 2355, 315},
    {"Label4", 75, 2055, 2295, 195},     {"CModAuto", 45, 2280, 2355, 315},    {"Label5", 75, 2730, 2295, 195},
    {"DAData", 45, 2955, 2355, 285},     {"Label6", 60, 3255, 2265, 225},      {"Novita", 60, 3615, 195, 195},
    {"Label7", 330, 3600, 945, 225},     {"Label8", 60, 3915, 2355, 195},      {"Codice", 45, 4155, 2355, 285},
    {"Label9", 60, 4515, 2355, 195},     {"Comparativo", 45, 4740, 2355, 285}, {"OPZCompleto", 75, 5190, 195, 255},
    {"Label10", 345, 5205, 1455, 195},   {"OPZParziale", 75, 5475, 195, 240},  {"Label11", 345, 5475, 1350, 195},
    {"PRicerca", 30, 5865, 2385, 315},   {"PReset", 30, 6210, 2385, 315},      {"PTutti", 30, 6675, 1170, 300},
    {"PNessuno", 1245, 6675, 1170, 300}, {"PLista", 30, 7005, 2385, 315},
};

// Both columns end at 5715 (75 + 5640 and 4125 + 1590), inside FDettaglio's height of 5790.
constexpr Posto kDettaglio[] = {
    {"FImgChiave", 45, 75, 2280, 5640},           {"LNew", 15, 15, 765, 345},
    {"LDettCodice", 2385, 75, 2265, 255},         {"ValDettCodice", 2385, 315, 2265, 270},
    {"LDettGancio", 4635, 75, 2265, 255},         {"ValDettGancio", 4635, 315, 2265, 270},
    {"LDettMarca", 2385, 645, 4515, 255},         {"ValDettMarca", 2385, 885, 4515, 270},
    {"LDettCategoria", 2385, 1215, 4515, 270},    {"ValDettCategoria", 2385, 1470, 4515, 255},
    {"LDettMarcheAuto", 2385, 1770, 4515, 270},   {"ListMarcheAuto", 2385, 2025, 4515, 1785},
    {"LDettDuplicatrici", 2385, 3870, 4515, 270}, {"ListDuplicatrici", 2385, 4125, 4515, 1590},
};

// The bars VSF3 and VSComp end at 1980 + 255 = 2235, the width of FSost and FComp in kFinestra.
constexpr Posto kLaterali[] = {
    {"FSost1", 0, 0, 2610, 3420},
    {"VSF3", 1980, 0, 255, 3420},
    {"FSost2", 0, 0, 2235, 3420},
    {"ImGMS", 0, 0, 2235, 3450},
    {"FComp1", 0, 0, 2595, 1800},
    {"VSComp", 1980, 0, 255, 1800},
    {"FComp2", 0, 0, 2235, 1800},
    {"ImgSComp", 0, 0, 2235, 1785},
    // Row templates: left and top; their size follows their text.
    {"MGrassetto", 60, 0, 0, 0},
    {"MNormale", 480, 240, 0, 0},
    {"ImgFreccia", 60, 0, 345, 120},
    {"LDitta", 90, 45, 0, 0},
    {"LCod", 480, 240, 0, 240},
};

} // namespace

std::span<const Posto> finestraRicerca() { return kFinestra; }
std::span<const Posto> pannelloCriteri() { return kCriteri; }
std::span<const Posto> pannelloDettaglio() { return kDettaglio; }
std::span<const Posto> pannelliLaterali() { return kLaterali; }

Striscia strisciaRicerca()
{
    // Filled by position, so the order must stay that of Striscia's fields. The first rectangle
    // repeats FThumb of kFinestra and has to change with it. A picture ends at 90 + 1125 = 1215,
    // as does its tick box at 1020 + 195.
    return {QRect(2475, 6855, 9210, 1830),
            QRect(240, 420, 465, 465),
            QRect(8460, 420, 465, 465),
            QRect(30, 1410, 945, 255),
            QRect(8220, 1470, 945, 225),
            90,
            1290,
            1530,
            1020,
            870};
}

Striscia strisciaStampa()
{
    // The -1 is topCheck: this strip has no tick boxes, so it is no position to place anything at.
    return {QRect(2475, 6855, 9210, 1830),
            QRect(240, 450, 465, 465),
            QRect(8460, 450, 465, 465),
            QRect(30, 1440, 945, 255),
            QRect(8220, 1500, 945, 225),
            120,
            1320,
            1560,
            -1,
            780};
}

QRect trova(std::span<const Posto> tabella, const QString& nome)
{
    // The match is exact, letter case included.
    for (const Posto& p : tabella)
        if (nome == QLatin1String(p.nome))
            return p.rect();
    // An empty result does not prove the name is missing: the row templates of kLaterali have no
    // width or height and are empty too.
    return QRect();
}

} // namespace ricerca::geometria
