// The catalogue index: every profile printed in the document with the pages that
// show it, four columns to a page, after the last catalogue page.

#include "generator/generazione.h"

#include "core/righelette.h"
#include "generator/indicecolonne.h"
#include "generator/primitives.h"

#include "core/modulomain.h"

namespace generator {

namespace {

constexpr int kGrigio = 0xCCCCCC;
// One step off pure white (red 254): the letter boxes.
constexpr int kQuasiBianco = 0xFFFFFE;

// Starts an index page and draws everything on it but the entries: grey stripes on
// the even rows, the title band, the column heads and rules, the footer with the
// page number on the outer side.
void IntestazioneIndice(Generazione& g)
{
    pdfkit::PdfKit& pdf = g.PDF();
    pdf.StartPageEx(kLarghezzaPaginaKit, kAltezzaPaginaKit, 0);
    RegistraImmagini(g);

    const int larghezzaGrigia = arrotonda(kLarghezzaPagina * kScala); // 1168
    pdf.SetBrushAttr(0, kGrigio);
    pdf.SetPenAttr(1, 0, kGrigio);
    for (int i = 2; i <= 40; ++i)
        pdf.Rectangle(0, 40 * i, larghezzaGrigia, 20);
    pdf.Rectangle(0, 0, arrotonda(kLarghezzaPagina * kScala - 1), 60);

    QString titolo = TitoloIndice;
    pdf.SetTextAttr(QStringLiteral("Arial"), 18, true, false, false);
    const int xTitolo = arrotonda(CalcolaXCentrato(0, kLarghezzaPagina, 18, titolo));
    pdf.TextOut(xTitolo, 3, titolo);

    DisegnaRettangolo(pdf, 0, 40, kLarghezzaPaginaKit, 59);
    DisegnaRettangolo(pdf, 0, 0, kLarghezzaPaginaKit, kAltezzaPaginaKit);

    pdf.SetTextAttr(QStringLiteral("Arial"), 8, true, false, false);
    for (int k = 0; k < kColonneIndice; ++k) {
        const double x = kLarghezzaColonnaIndice * k;
        DisegnaLinea(pdf, x, 40, x, 1612, 0, 2);
        pdf.TextOut(arrotonda(kScala * x + 5), 42, QStringLiteral("REF."));
        pdf.TextOut(arrotonda(kScala * (x + kMetaColonnaIndice) + 5), 42, QStringLiteral("PAG."));
    }

    pdf.SetTextAttr(QStringLiteral("Arial"), 15, false, false, false);
    QString numero = QString::number(g.NumPagina);
    const int larghezzaBarra = arrotonda(kLarghezzaPagina - 2); // 1148
    if (g.NumPagina % 2 == 0) {
        pdf.DrawBitmapClone(0, 1612, larghezzaBarra, 40, g.ImmBarraPagSx.IDBitmap);
        const int x = arrotonda(CalcolaXCentrato(0, 25 * kUnitaPerMm, 15, numero));
        pdf.TextOut(x, 1644, numero);
    } else {
        pdf.DrawBitmapClone(0, 1612, larghezzaBarra, 40, g.ImmBarraPagDx.IDBitmap);
        const int x = arrotonda(CalcolaXCentrato(kLarghezzaPagina - 25 * kUnitaPerMm, kLarghezzaPagina, 15, numero));
        pdf.TextOut(x, 1644, numero);
    }
    DisegnaRettangolo(pdf, 0, 1613, kLarghezzaPaginaKit, kAltezzaPaginaKit);
}

// Reads the listed pairs of INDICE into lines, one progress step per row.
std::vector<VoceIndice> LeggiVoci(Generazione& g)
{
    RaccoltaIndice raccolta;
    if (!g.dbGenera)
        return raccolta.voci();
    // Read on a connection and a thread of their own while the window's events run. An
    // index that cannot be read is a fault of the run, not an empty index.
    std::unique_ptr<RigheLette> rs;
    LeggiAParte(g, [&rs](db::Database& db, guasti::PrimoGuasto& guasto) {
        auto lette = RigheLette::leggi(db, QStringLiteral("SELECT DISTINCT PAG AS PAGINA, PROFILO FROM INDICE "
                                                          "WHERE PAG <> 0 ORDER BY PROFILO, PAG ASC"));
        if (lette.ok())
            rs = std::move(lette).value();
        else
            guasto.nota(false, lette.fault());
    });
    if (!rs)
        return raccolta.voci();
    g.PB1().impostaMassimo(rs->recordCount());
    g.PB1().impostaValore(0);
    const int iProfilo = rs->fieldIndex(QStringLiteral("PROFILO"));
    const int iPagina = rs->fieldIndex(QStringLiteral("PAGINA"));
    for (; !rs->eof(); rs->moveNext()) {
        raccolta.aggiungi(rs->value(iProfilo).toString(), rs->value(iPagina).toString());
        g.PB1().passo();
        g.PB1().eventi();
    }
    return raccolta.voci();
}

} // namespace

void GeneraIndice(Generazione& g)
{
    const std::vector<PostoIndice> posti = DisponiIndice(LeggiVoci(g));
    pdfkit::PdfKit& pdf = g.PDF();

    IntestazioneIndice(g);
    int pagina = 0;
    for (const PostoIndice& p : posti) {
        while (pagina < p.pagina) {
            pdf.EndPage();
            ++g.NumPagina;
            IntestazioneIndice(g);
            ++pagina;
        }
        const double xColonna = kLarghezzaColonnaIndice * p.colonna;
        const int y = kAltezzaRigaIndice * p.riga;
        if (p.tipo == PostoIndice::Lettera) {
            pdf.SetBrushAttr(0, kQuasiBianco);
            pdf.SetPenAttr(0, 1, 0);
            pdf.Rectangle(arrotonda(xColonna * kScala), y, arrotonda(kLarghezzaColonnaIndice * kScala),
                          3 * kAltezzaRigaIndice);
            pdf.SetTextAttr(QStringLiteral("Arial"), 20, true, false, false);
            QString lettera = p.profilo;
            const int x = arrotonda(CalcolaXCentrato(xColonna, xColonna + kLarghezzaColonnaIndice, 20, lettera));
            pdf.TextOut(x, y + 10, lettera);
            continue;
        }
        pdf.SetTextAttr(QStringLiteral("Arial"), 8, false, false, false);
        if (!p.profilo.isEmpty())
            pdf.TextOut(arrotonda(kLarghezzaColonnaIndice * kScala * p.colonna + 5), y + 2, p.profilo);
        pdf.TextOut(arrotonda(kLarghezzaColonnaIndice * kScala * p.colonna + kMetaColonnaIndice + 5), y + 2, p.pagine);
    }
    pdf.EndPage();
    ++g.NumPagina;
}

} // namespace generator
