#pragma once
// The accessories catalogue's layout without drawing: the page geometry, the rows of
// the catalogue query, the content pagination and the placing of every picture.
//
// Units. The frame, bands, rules and texts are placed in drawing units, 1.015 to a
// page pixel (a page is 1169 x 1678 of them, declared to the PDF kit as 1152 x 1653
// pixels at 150 per inch); pictures are placed and sized in page pixels. The
// conversions round to the nearest whole number, halves to the even neighbour.
//
// The content pages:
// * The pagination breaks pages by heights alone (CostruisciPagine): a group opens a
//   page when its picture does not fit or its category is new, a kit that does not
//   fit carries its group onto a new page, where the group, when it ends, leaves
//   taken the room it had on its first page. A group that would stay behind as a band
//   alone (without the column, below a band, its first kit not fitting) goes to the
//   new page with that kit. Groups with and without the key-group column share pages;
//   a page has the type of its last group.
// * The placing (PosizionaElementi) stacks the groups of a page one below the other,
//   each opening with its grey band on a page with the key-group column (on a page
//   without it, a group with the column, a group carried over from the page before,
//   and every group below one), and gives the page the columns of its type. Pictures that would reach into the footer
//   bar (page pixel PAGE_PDFHeight - 42 = 1611), a few pixels at a page's foot or a kit or picture taller than a page,
//   are drawn smaller, in proportion, so that they end above it.

#include "accessories/modello.h"
#include "platform/esito.h"

#include <QString>

#include <functional>
#include <vector>

namespace db {
class Database;
}

namespace accessori {

// Nearest whole number, halves to the even neighbour.
qint32 vicino(double v);

// Millimetres to drawing units: nearest(mm / 25.4 x dpi x 1.015).
qint32 MmInPixel(qint32 Millimetri, qint32 Dpi);

inline constexpr double Fattore = 1.015; // drawing units per page pixel

// The page geometry, set at the start of every run (ImpostaPagina).
struct Geometria {
    qint16 LarghezzaPagina = 0;   // 1169: drawing width of a page (195 mm)
    qint16 AltezzaPagina = 0;     // 1678: drawing height (280 mm)
    qint16 Risoluzione = 0;       // 150 dots per inch
    qint16 RighePagina = 0;       // 2 key-group rows per page
    qint16 AltezzaFascia = 0;     // 42: foot band, header band, gap between rows
    qint16 AltezzaRigaAcc = 0;    // 776: height of one key-group row
    qint16 MetaPagina = 0;        // 584: axis of the mirrored column rules
    qint16 ColonnaGruppi = 0;     // 300: key-group column from the outer edge (type 2; else 0)
    qint16 ColonnaDup = 0;        // 480: outer edge to the end of the machine column (type 2; else 180)
    double SpazioKit = 0;         // 20: gap below every kit
    qint16 SpazioDup = 0;         // 10: gap between two machine pictures
    qint16 ScostamentoDup = 0;    // 0
    qint16 RientroDup = 0;        // 2
    qint16 RientroGruppo = 0;     // 2
    qint16 ScostamentoGruppo = 0; // 0
    qint16 RientroKit = 0;        // 4
    // The kit's page: nearest(1169 / 1.015) x nearest(1678 / 1.015) = 1152 x 1653 pixels.
    qint32 PAGE_PDFWidth = 0;
    qint32 PAGE_PDFHeight = 0;

    // Column widths of a page type: 300 and 480 on type 2, 0 and 180 on the others.
    void ImpostaColonne(qint32 tipoPagina);
    // Page pixel at which the footer bar starts; every picture ends above it (1611).
    qint32 LimiteImmagini() const { return PAGE_PDFHeight - AltezzaFascia; }
    // Top of the first row's pictures below a row starting at `riga` (drawing units).
    qint32 TopGruppo(qint32 riga) const;
    // Where row `j` (from 1) of a page of two rows starts: 0, 818.
    qint32 RigaFissa(int j) const;
};

// The geometry with every value as ImpostaPagina sets it.
Geometria GeometriaPredefinita();

// One row of the catalogue query (QGuidaVedozedadaa), read by column name; a missing
// column or a Null gives 0 or an empty text (COL_GRCHIAVE: true).
struct RigaAccessorio {
    qint32 IDCAT_ST_OPZ = 0;
    qint32 IDGR_CHIAVE = 0;
    QString GR_CHIAVE; // in the build's language
    QString IMG_GR_CHIAVE;
    qint32 H_IMG_GR_CHIAVE = 0, W_IMG_GR_CHIAVE = 0;
    bool COL_GRCHIAVE = true;
    qint32 IDKIT_OPZ = 0;
    QString IMG_KIT_OPZ;
    qint32 H_IMG_KIT_OPZ = 0, W_IMG_KIT_OPZ = 0;
    qint32 IDDUPLICATRICE = 0;
    QString IMG_DUPLICATRICE;
    qint32 H_IMG_DUPLICATRICE = 0, W_IMG_DUPLICATRICE = 0;
    QString ART_PARTE;
};

// Reads every row of `sql`, in order, or the engine's fault when the rows cannot be read
// (an SQL text that cannot be run gives no rows).
db::Esito<std::vector<RigaAccessorio>> LeggiRighe(db::Database& database, const QString& sql);

// The picture folders of the content (each ending with a separator) and how a
// database name becomes a file path there.
struct CartelleImmagini {
    QString GrChiave; // PercorsoGrChiave_G
    QString KitOpz;   // PercorsoKitOpz_G
    QString Dup;      // PercorsoDup_G
    // folder + name + ".jpg", found whatever its case; empty for a name that would
    // leave its folder.
    static QString percorso(const QString& cartella, const QString& nome);
};

// The content pages: appends to `doc` the content pages of `righe` (ordered by
// category, key group, kit and machine), each category preceded by the pages that
// `separatori` appends for its prefix "SG_Cat_SG_<IDCAT_ST_OPZ>"; fills
// `IndiceGruppi` (made new here) and extends `IndiceCodici`. Empty names and codes
// get no index entry. No rows: no content page. Sizes are the rows' own: nothing is
// scaled here.
void CostruisciPagine(const std::vector<RigaAccessorio>& righe, const Geometria& g, const CartelleImmagini& cartelle,
                      clsDoc& doc, clsIndex& IndiceCodici, clsIndex& IndiceGruppi,
                      const std::function<void(const QString& prefisso)>& separatori);

// Gives every picture of every content page its Left and Top, and the row of every
// group (Riga); draws smaller what would reach into the footer bar. Leaves `g`'s
// column widths as the last page set them.
void PosizionaElementi(clsDoc& doc, Geometria& g);

} // namespace accessori
