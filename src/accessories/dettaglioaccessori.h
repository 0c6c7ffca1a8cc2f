#pragma once
// The detail panel of the accessory search: which rows make the detail of a result, and
// how its key groups and option kits are laid out on the canvas (all in pixels).
//
// Kits stack in the left column, each key group's picture in the right column under a
// full-width header band; a new key group starts below both the previous group's
// picture and the kits laid out so far. Positions and heights are 32-bit: a tall detail
// never overflows.

#include "platform/engine.h"

#include <QString>
#include <QVector>

#include <optional>

namespace accessori {

// Panel geometry (pixels).
inline constexpr int AltezzaVista = 381;  // viewport FDettaglio(1)
inline constexpr int LarghezzaTela = 594; // canvas FDettaglio(0)
inline constexpr int LeftKit = 1;
inline constexpr int LeftGruppo = 452;
inline constexpr int XRegola = 450; // LineVert
inline constexpr int TopRegola = 25;
inline constexpr int SepDa = 4, SepA = 447;               // x ends of LineSep
inline constexpr int PassoPiccolo = 20, PassoGrande = 70; // VSDett
inline constexpr qint32 NessunGruppo = 2;                 // IDGR_CHIAVE: no key group

// One row read for a detail.
struct RigaDettaglio {
    QString idKit;    // IDKIT_OPZ as text
    QString thumbKit; // THUMB_KIT_OPZ
    int wKit = 0, hKit = 0;
    QString idGruppo; // IDGR_CHIAVE as text
    QString thumbGruppo;
    int wGruppo = 0, hGruppo = 0;
    QString nomeGruppo; // GR_CHIAVE + language; empty when the rows carry none
};

// Which rows: the first rule that applies decides.
struct RichiestaDettaglio {
    QString identificativo; // lock system id (key result) or machine id (machine result)
    QString profilo;        // key result's profile code; empty for a machine result
    // Window state.
    QString srcProfilo, srcDuplicatrice; // a pending hand-over
    bool generico = false;
    std::optional<qint32> categoria;
    std::optional<qint32> marca;
    QString duplicatrice; // the machine name selected in the machine list
};
// Nullopt when the query cannot be built (an identifier that is no number, a list
// without selection): the detail then shows an empty canvas.
std::optional<QString> sqlDettaglio(const RichiestaDettaglio& r);

// Reads the rows of a detail; an empty list when the query fails. Rows are taken in the
// order: kits without a key group first, then by key group and kit, so that each key
// group's kits stay under its one header.
QVector<RigaDettaglio> leggiRighe(db::Database& db, const QString& sql);

struct KitPosto {
    QString thumb;
    int top = 0, altezza = 0, larghezza = 0;
    std::optional<int> yRegola; // LineSep above it (none for the first kit)
};
struct GruppoPosto {
    QString thumb;
    QString titolo;
    int topTitolo = 0;
    int top = 0, altezza = 0, larghezza = 0;
};
struct LayoutDettaglio {
    QVector<KitPosto> kit;
    QVector<GruppoPosto> gruppi;
    int altezzaContenuto = 0;
    int altezzaTela = AltezzaVista;
    bool barra = false;
    int massimo = 0;
    bool regolaVerticale = false; // LineVert, from TopRegola to altezzaTela
};

LayoutDettaglio disponi(const QVector<RigaDettaglio>& righe, bool chiave);

// The canvas height and scroll bar for a content height (also the code search's single kit).
void regolaTela(LayoutDettaglio& l, int altezzaContenuto);

} // namespace accessori
