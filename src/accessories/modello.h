#pragma once
// The page model of the accessories catalogue and of the catalogue of one key-cutting
// machine: the whole document is laid out in memory before a line is drawn.
//
// A document holds pages; a content page holds key groups, a key group its option
// kits, a kit the key-cutting machines it serves. Every page and block carries one
// picture with its file and its place. Ownership runs down the tree (plain values in
// ordered lists); a key group that continues on a further page is copied there.
//
// Picture places and sizes (clsImg, MaxHeight, HTotImg, MaxWidth) are pixels of the
// declared PDF page (1152 x 1653 at 150 per inch); the frame, bands and texts are
// drawn in drawing units, 1.015 to a pixel (see geometria.h).
//
// Identifiers are 32-bit: groups, kits and machines are told apart by the whole
// value, never by a 16-bit truncation of it.

#include <QHash>
#include <QString>

#include <vector>

namespace accessori {

// What a page is (clsPag::PageType): the one table of page types.
enum TipoPagina : qint32 {
    PaginaImmagine = 1,     // a full-page picture (front, category and index separators)
    PaginaConGruppi = 2,    // content with the key-group column and a grey band per group
    PaginaSenzaGruppi = 3,  // content without the key-group column
    PaginaIndiceFrese = 4,  // cutter index (placeholder for a whole section)
    PaginaIndiceCodici = 5, // alphabetical index of article codes (IndiceCodici)
    PaginaIndiceGruppi = 6, // alphabetical index of key groups (IndiceGruppi)
    PaginaComparativi2 = 7, // competitor list of firm 2
    PaginaComparativi3 = 8, // competitor list of firm 3
};

// True for the placeholders of types 4 to 8, each standing for a whole section.
inline bool segnaposto(qint32 tipo) { return tipo >= PaginaIndiceFrese && tipo <= PaginaComparativi3; }

class clsImg {
public:
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Height = 0;
    qint32 Width = 0;
    QString Name; // full path of the picture file
};

class clsDuplicatrice {
public:
    clsImg Img;
    QString Description; // always empty in this system
    qint32 ID = 0;       // IDDUPLICATRICE
};

class clsKitOpz {
public:
    qint32 MaxWidth = 0;  // width of the kit picture
    qint32 MaxHeight = 0; // room in its group's stack: max(picture + kit gap, HTotImg)
    clsImg Img;
    std::vector<clsDuplicatrice> Dup; // in row order
    QString Description;              // always empty in this system
    qint32 ID = 0;                    // IDKIT_OPZ
    qint32 HTotImg = 0;               // height of the machine column, gaps and kit gap included
};

class clsGrChiave {
public:
    clsImg Img;
    qint32 MaxWidth = 0;  // picture width on pages with the key-group column, else 0
    qint32 MaxHeight = 0; // room the group takes on its page, never less than HTotImg
    std::vector<clsKitOpz> KitOpz;
    QString Description; // the name in the build's language ("" when there is none)
    qint32 ID = 0;       // IDGR_CHIAVE
    qint32 HTotImg = 0;  // sum of its kits' MaxHeight
    // COL_GRCHIAVE of its rows: the group is shown with its picture in the key-group
    // column. A page holding groups of both kinds takes the columns of its last group.
    // Which groups have their grey band and their name: conFascia below.
    bool ColGrChiave = true;
    // The group stands on this page carried over from the page before it: continued
    // there, or moved there with its first kit. On a page without the key-group column it
    // opens with its band and its name all the same, as on a page with the column.
    bool Seguito = false;
    // Where the placing put the group's row, in drawing units from the top of the page:
    // its band starts one unit below, its picture and kits below the band. Read by the
    // drawing for the band and the name; meaningless for a group drawn without a band.
    qint32 Riga = 0;
};

class clsPag {
public:
    qint32 Pag = 0; // never set: a page's number is its position in the document
    std::vector<clsGrChiave> GrChiave;
    qint32 PageType = 0;
    clsImg Img; // picture pages: the file in Img.Name
};

// Whether the group at position `j` (from 0) of a content page opens with its grey band
// and its name: every group of a page with the key-group column. On a page without it,
// a group with the column (which keeps its picture too), a group carried over from the
// page before (Seguito) and every group below one of them, so that no kit ever stands
// under the name of another group; the groups above the first of them run on from the
// top of the page, as on a page with none.
inline bool conFascia(const clsPag& pagina, std::size_t j)
{
    if (pagina.PageType == PaginaConGruppi)
        return true;
    for (std::size_t k = 0; k <= j && k < pagina.GrChiave.size(); ++k)
        if (pagina.GrChiave[k].ColGrChiave || pagina.GrChiave[k].Seguito)
            return true;
    return false;
}

class clsDoc {
public:
    std::vector<clsPag> Pag; // in print order; position 1 is page 1
};

// One index entry: the text as first added and its page list " 12 15 ".
class clsCodePag {
public:
    QString PartCode;
    QString Pag;
};

// Index entries under text keys that ignore letter case, in order of first addition.
class clsIndex {
public:
    // Adds page `parPag` to the entry of the text (key `sKey`, or `parCode` when sKey
    // is empty). A new entry is returned; an existing one gets the page appended when
    // its list lacks it, and nothing is returned.
    clsCodePag* Add(const QString& parCode, const QString& parPag, const QString& sKey = QString());
    // The entry at a position from 1, or under a key; an empty entry (not stored) when
    // there is none.
    clsCodePag Item(int posizione) const;
    clsCodePag Item(const QString& chiave) const;
    qint32 Count() const { return qint32(voci_.size()); }

private:
    static QString chiaveDi(const QString& testo);
    std::vector<clsCodePag> voci_;
    QHash<QString, int> posizioni_; // folded key -> index in voci_
};

} // namespace accessori
