#pragma once
// Where every control of the search window and of its shared parts stands, in twips
// (15 twips = 1 pixel): left, top, width, height inside its container. The windows
// place their controls from these tables and nowhere else.

#include <QRect>
#include <QString>

#include <span>

namespace ricerca::geometria {

struct Posto {
    const char* nome;
    int left, top, width, height;
    QRect rect() const { return QRect(left, top, width, height); }
};

// The search window's own controls: size of the window, the criteria panel FSx and the
// labels outside it (in the window), and the criteria inside FSx.
inline constexpr int LarghezzaFinestra = 11700;
inline constexpr int AltezzaFinestra = 8700;
std::span<const Posto> finestraRicerca();
std::span<const Posto> pannelloCriteri();

// The result strip FThumb and its controls; the two windows differ by 30 twips in the
// tops of the strip's controls. `conSpunte` adds the tick boxes (search window).
struct Striscia {
    QRect fthumb;
    QRect psx, pdx, lpos0, lpos1;
    int topImg, topMarca, topProf, topCheck;
    int inizioBanda; // 870 search window, 780 print selection
};
Striscia strisciaRicerca();
Striscia strisciaStampa();
inline constexpr int LatoMiniatura = 1125;
inline constexpr int LarghezzaEtichetta = 1305;
inline constexpr int AltezzaEtichetta = 195;
inline constexpr int LatoSpunta = 195;

// The detail panel FDettaglio (in the window) and its controls (in the panel; the three
// pictures inside the frame FImgChiave).
std::span<const Posto> pannelloDettaglio();

// The substitute and cross-reference panels of the search window.
std::span<const Posto> pannelliLaterali();

// The rect of a control by name in one of the tables; an empty rect when missing.
QRect trova(std::span<const Posto> tabella, const QString& nome);

} // namespace ricerca::geometria
