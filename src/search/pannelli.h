#pragma once
// The run-time rows of the substitute-brand list and of the cross-reference panel.
//
// Rows are 225 twips high and are laid out here; the windows only create one label or
// arrow per row. Scrolling moves the content box by whole rows and keeps the
// background picture in place.

#include "platform/engine.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace ricerca {

inline constexpr int AltezzaRiga = 225;
// Visible heights of the lists: the search window's substitute panel, its
// cross-reference panel, and the print selection's substitute list.
inline constexpr int AltezzaSostitutive = 3420;
inline constexpr int AltezzaComparativi = 1800;
inline constexpr int AltezzaSostitutiveStampa = 5415;
// Arrows beyond this number of one build are drawn but carry no target.
inline constexpr int MaxFrecce = 100;

struct RigaSostitutiva {
    enum Tipo { Marca, Nome, Freccia } tipo;
    QString testo;   // brand or name; for an arrow its target (empty beyond MaxFrecce)
    int top = 0;     // twips inside the content box
    int freccia = 0; // arrow number (from 1), for arrows
};

struct ElencoSostitutive {
    QVector<RigaSostitutiva> righe; // in creation order
    int r = 0;                      // rows used, empty rows between groups included
    // Targets of the arrows: entry k for arrow k (k = 1..100); entry 0 unused.
    QStringList bersagli = QStringList(MaxFrecce + 1, QString());
    bool barra = false;       // scroll bar shown
    int massimo = 0;          // its maximum, in rows
    int altezzaContenuto = 0; // height the content box takes when the bar shows (twips)
};

// Builds the substitute list from a brand query (rows with MARCA). By brand (reverse
// false) each brand is followed by its names in the category, with an arrow beside the
// names that are main brands; reversed, by the main brands that list the name, each
// with an arrow. `idCategoria` invalid: no names are read. `altezzaVisibile` is the
// list's visible height (3420 in the search window, 5415 in the print selection).
ElencoSostitutive costruisciSostitutive(db::Database& db, const QString& sqlMarche, bool inverso,
                                        const QVariant& idCategoria, int altezzaVisibile);

struct RigaComparativo {
    bool ditta = false; // firm row (bold, red) or code row
    QString testo;
    int top = 0;
};

struct ElencoComparativi {
    QVector<RigaComparativo> righe;
    int y = 0;             // running top after the last row
    bool visibile = false; // the panel shows only when the code has rows
    bool barra = false;
    int massimo = 0;
    int altezzaContenuto = 0;
};

// Builds the cross-reference rows of a key code from QZT_COMP (ORDINE order): a firm
// row whenever the firm changes, then one row per competitor code, both in capitals.
ElencoComparativi costruisciComparativi(db::Database& db, const QString& codice);

// Tops (twips) of the content box and of its background picture for scroll value v.
inline int topContenuto(int v) { return -(v * AltezzaRiga); }
inline int topSfondo(int v) { return v * AltezzaRiga; }

} // namespace ricerca
