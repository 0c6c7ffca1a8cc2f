// The catalogue pages: one pass over the ordered work-table rows, whose layout columns
// the data stage has written, drawing page after page: blank and cover pages before a
// category (ordinary runs), then on every page the frame, the brand bars, the blocks'
// front and profile pictures, the brand names with a separator where the brand
// changes inside a row, and at the page's end either the footer and the facing car
// guide page (vehicle categories) or the side column.

#include "generator/generazione.h"
#include "generator/impaginazione.h"
#include "generator/primitives.h"
#include "generator/traccia.h"

#include "core/modulomain.h"
#include "platform/files.h"

#include <limits>

namespace generator {

namespace {

// Height of the footer bar of the vehicle pages; the rows share what is left above it.
constexpr double kAltezzaSopraPiede = 1612;
// The brand bar: 7 mm at 5.9 units per mm, times 1.015.
constexpr double kBarraMarche = 41.9195;
// The side column: 30 mm at 5.9 units per mm.
constexpr int kColonnaLaterale = 177;
// Content width of a page with a side column (1150.5 - 177, rounded).
constexpr int kLarghezzaConColonna = 974;

struct RigaPagine {
    int PAG = 0, RIGA = 0, categoria = 0, divisione = 0;
    qint64 frontale = 0;
    QString marca, jpgProfilo;
    double POSBX = 0, POSBY = 0, POSFX = 0, POSFY = 0, POSPX = 0, POSPY = 0;
    int DIMFW = 0, DIMFH = 0, DIMPW = 0, DIMPH = 0, DIMBW = 0;
};

std::vector<RigaPagine> leggi(db::Recordset& rs)
{
    auto c = [&rs](const char* nome) { return rs.fieldIndex(QString::fromLatin1(nome)); };
    const int cPag = c("PAG"), cRiga = c("RIGA"), cCat = c("IDCATEGORIACAT"), cDiv = c("DIVISIONE"),
              cFront = c("FRONTALE"), cMarca = c("MARCA"), cJpg = c("JPGPROFILO"), cBx = c("POSBX"), cBy = c("POSBY"),
              cFx = c("POSFX"), cFy = c("POSFY"), cPx = c("POSPX"), cPy = c("POSPY"), cFw = c("DIMFW"),
              cFh = c("DIMFH"), cPw = c("DIMPW"), cPh = c("DIMPH"), cBw = c("DIMBW");
    std::vector<RigaPagine> righe;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        RigaPagine r;
        r.PAG = rs.value(cPag).toInt();
        r.RIGA = rs.value(cRiga).toInt();
        r.categoria = rs.value(cCat).toInt();
        r.divisione = rs.value(cDiv).toInt();
        r.frontale = rs.value(cFront).toLongLong();
        r.marca = rs.value(cMarca).toString();
        r.jpgProfilo = rs.value(cJpg).toString();
        r.POSBX = rs.value(cBx).toDouble();
        r.POSBY = rs.value(cBy).toDouble();
        r.POSFX = rs.value(cFx).toDouble();
        r.POSFY = rs.value(cFy).toDouble();
        r.POSPX = rs.value(cPx).toDouble();
        r.POSPY = rs.value(cPy).toDouble();
        r.DIMFW = rs.value(cFw).toInt();
        r.DIMFH = rs.value(cFh).toInt();
        r.DIMPW = rs.value(cPw).toInt();
        r.DIMPH = rs.value(cPh).toInt();
        r.DIMBW = rs.value(cBw).toInt();
        righe.push_back(std::move(r));
    }
    return righe;
}

// Rows of one block: one front number, one brand, one category (as the data stage
// formed them).
bool stessoBlocco(const RigaPagine& a, const RigaPagine& b)
{
    return a.frontale == b.frontale && a.marca == b.marca && a.categoria == b.categoria;
}

// A picture from the database's names, drawn at its measured size; a name that is not
// a plain file name draws nothing.
void disegnaImmagine(pdfkit::PdfKit& kit, double x, double y, int w, int h, const QString& percorso)
{
    if (!percorso.isEmpty() && kit.DrawBitmapFile(arrotonda(x), arrotonda(y), w, h, percorso) == 0)
        qCInfo(lcGenerator) << "a picture passed over: missing or unreadable" << percorso;
}

class Pagine {
public:
    Pagine(Generazione& gen, bool copertine) : g(gen), kit(gen.PDF()), conCopertine(copertine) {}

    void disegna(const std::vector<RigaPagine>& righe);

private:
    void inizioPagina(const RigaPagine& r);
    void finePagina();
    void nomeMarca(double fine, int riga);

    Generazione& g;
    pdfkit::PdfKit& kit;
    bool conCopertine;

    int paginaCorrente = 0;
    int categoriaCorrente = 0;
    int rigaCorrente = 1;
    QString marcaPrecedente;
    double inizioEtichetta = 0;
    int x0 = 0;
    int w = 0;
    int AltezzaRiga = 1;
};

void Pagine::inizioPagina(const RigaPagine& r)
{
    if (r.categoria != categoriaCorrente) {
        if (conCopertine) {
            // Blank pages up to the covers, so that the covers end right before the
            // category's first page.
            const int copertine = ContaCopertineCategoria(qint16(r.categoria));
            // (The counter is 16-bit: it never runs past its top, whatever PAG says.)
            while (g.NumPagina + copertine < r.PAG && g.NumPagina < std::numeric_limits<qint16>::max()) {
                kit.StartPageEx(kLarghezzaPaginaKit, kAltezzaPaginaKit, 0);
                kit.EndPage();
                ++g.NumPagina;
            }
            StampaCopertineCategoria(g, QString::number(r.categoria));
        }
        categoriaCorrente = r.categoria;
    }
    paginaCorrente = r.PAG;
    kit.StartPageEx(kLarghezzaPaginaKit, kAltezzaPaginaKit, 0);
    RegistraImmagini(g);
    g.MarcaIniziale = r.marca;
    marcaPrecedente = r.marca;

    // Rows per page outside 1 to 3 never reach the pages (the data stage leaves such
    // rows out); one row keeps a stray value from drawing bars without end.
    const int divisione = r.divisione >= 1 && r.divisione <= 3 ? r.divisione : 1;
    const bool veicoli = categoriaVeicoli(r.categoria);
    if (veicoli) {
        AltezzaRiga = arrotonda(kAltezzaSopraPiede / divisione);
        x0 = 0;
        w = kLarghezzaPaginaKit;
    } else {
        AltezzaRiga = arrotonda(kAltezzaPagina / divisione);
        x0 = paginaCorrente % 2 != 0 ? 0 : kColonnaLaterale;
        w = kLarghezzaConColonna;
    }
    inizioEtichetta = x0;

    DisegnaRettangolo(kit, x0, 0, x0 + w, kAltezzaPagina);
    for (int k = 0; k * AltezzaRiga < kAltezzaPagina; ++k) {
        const int y = k * AltezzaRiga;
        kit.DrawBitmapClone(x0, y, w, 42, g.ImmBarraMarche.IDBitmap);
        DisegnaRettangolo(kit, x0, y, x0 + w, arrotonda(y + kBarraMarche));
    }
    if (veicoli) {
        kit.SetTextAttr(QStringLiteral("Arial"), 15, false, false, false);
        kit.DrawBitmapClone(0, 1612, 1148, 40, g.ImmBarraPagSx.IDBitmap);
        // The page number centred in the footer's first 25 mm.
        QString numero = QString::number(paginaCorrente);
        const double x = CalcolaXCentrato(0, 147.5, 15, numero);
        kit.TextOut(arrotonda(x), 1644, numero);
    }
}

void Pagine::nomeMarca(double fine, int riga)
{
    QString nome = marcaPrecedente.toUpper();
    ScriviTesto(kit, inizioEtichetta, fine, (riga - 1) * AltezzaRiga * kScala + 7, 16, nome, 1);
}

void Pagine::finePagina()
{
    const qint16 pagina = qint16(paginaCorrente);
    const qint16 categoria = qint16(categoriaCorrente);
    if (categoriaVeicoli(categoriaCorrente)) {
        kit.EndPage();
        ++g.NumPagina;
        GeneraGuidaAuto(g, pagina, categoria);
        return;
    }
    switch (g.TipoStampa) {
    case 0:
        DisegnaBarraLaterale(g, pagina, categoria);
        break;
    case 1:
        DisegnaBarraComparativi(g, pagina, categoria);
        break;
    case 2:
        DisegnaBarraComparativiFissi(g, pagina, categoria);
        break;
    default:
        break; // no side column
    }
    kit.EndPage();
    ++g.NumPagina;
}

void Pagine::disegna(const std::vector<RigaPagine>& righe)
{
    if (righe.empty())
        return;
    paginaCorrente = g.NumPagina;
    g.MarcaIniziale = marcaPrecedente = righe.front().marca;
    bool primaPagina = true;
    size_t i = 0;
    while (i < righe.size()) {
        const RigaPagine& r = righe[i];
        if (primaPagina || r.PAG != paginaCorrente) {
            primaPagina = false;
            inizioPagina(r);
        }

        // The block: its front picture, then the profile of each of its rows.
        const double yRiga = (r.RIGA - 1) * double(AltezzaRiga);
        disegnaImmagine(kit, r.POSBX + r.POSFX, r.POSBY + r.POSFY + yRiga, r.DIMFW, r.DIMFH,
                        files::fileIn(PercorsoFront, QString::number(r.frontale) + QStringLiteral(".jpg")));
        const RigaPagine& primo = r;
        while (i < righe.size() && stessoBlocco(righe[i], primo)) {
            const RigaPagine& p = righe[i];
            disegnaImmagine(kit, p.POSBX + p.POSPX, p.POSBY + p.POSPY + (p.RIGA - 1) * double(AltezzaRiga), p.DIMPW,
                            p.DIMPH, files::fileIn(PercorsoProfili, p.jpgProfilo + QStringLiteral(".jpg")));
            g.MarcaFinale = p.marca;
            ++i;
            g.PB1().passo();
            g.PB1().eventi();
        }

        if (i >= righe.size()) {
            // The last page: the last brand's name, then the page's end.
            kit.SetTextAttr(QStringLiteral("Arial"), 16, false, false, false);
            nomeMarca(x0 + w, rigaCorrente);
            finePagina();
            break;
        }

        const RigaPagine& dopo = righe[i];
        if (dopo.marca != marcaPrecedente || dopo.RIGA != rigaCorrente || dopo.PAG != paginaCorrente) {
            kit.SetTextAttr(QStringLiteral("Arial"), 16, false, false, false);
            if (dopo.RIGA == rigaCorrente && dopo.PAG == paginaCorrente) {
                // Only the brand changes: a separator in the middle of the gap before
                // the next block, over the whole row.
                const RigaPagine& prima = righe[i - 1];
                const double e = prima.POSBX + prima.DIMBW;
                const int s = arrotonda(e + (dopo.POSBX - e) / 2);
                kit.MoveTo(arrotonda(s * kScala), arrotonda((dopo.RIGA - 1) * AltezzaRiga * kScala));
                kit.LineTo(arrotonda(s * kScala), arrotonda(dopo.RIGA * AltezzaRiga * kScala));
                nomeMarca(s, dopo.RIGA);
                inizioEtichetta = s;
            } else {
                nomeMarca(x0 + w, rigaCorrente);
                inizioEtichetta = x0;
            }
            marcaPrecedente = dopo.marca;
            rigaCorrente = dopo.RIGA;
        }
        if (dopo.PAG != paginaCorrente)
            finePagina();
    }
}

} // namespace

void GeneraPagineCatalogo(Generazione& g, qint16& NumPagina, bool ConCopertine)
{
    if (!g.rsRisRicerca)
        return;
    // The covers and the guide pages advance the run's counter: work on it, whatever
    // variable the caller passed.
    g.NumPagina = NumPagina;
    const std::vector<RigaPagine> righe = leggi(*g.rsRisRicerca);
    Pagine(g, ConCopertine).disegna(righe);
    NumPagina = g.NumPagina;
    // Past the last row, as a walk over the rows leaves it.
    if (!g.rsRisRicerca->eof()) {
        g.rsRisRicerca->moveLast();
        g.rsRisRicerca->moveNext();
    }
}

} // namespace generator
