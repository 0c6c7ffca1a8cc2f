// The side column of a catalogue page of the ordinary categories, and the frame the
// cross-reference columns share with it.

#include "generator/barracolonna.h"
#include "generator/primitives.h"

#include "platform/engine.h"
#include "platform/engine_text.h"

#include <QHash>

namespace generator {

namespace {

constexpr int kGrigio = 0xCCCCCC;
constexpr int kGrigioChiaro = 0xEEEEEE;

} // namespace

int XColonnaLaterale(qint16 pagina)
{
    return pagina % 2 != 0 ? arrotonda(kLarghezzaPagina - kLarghezzaColonnaLaterale) : 0;
}

QString AdattaAllaColonna(qint16 pagina, int xTesto, double s, QString testo)
{
    // In page pixels: the kit takes the text's x in drawing units (1.015 to a pixel).
    const double fine = (pagina % 2 != 0 ? kLarghezzaPaginaKit : kLarghezzaColonnaLaterale) - 2;
    const double spazio = (fine - xTesto / kScala) * (1.5 * 96.0) / kRisoluzione;
    while (!testo.isEmpty() && !(spazio - MisuraTesto(testo, s) > 0))
        testo.chop(1);
    return testo;
}

ImmagineFissa ImmagineCategoria(const Generazione& g, qint16 categoria)
{
    if (categoria < 0 || categoria >= qint16(g.ImmSerrCat.size()))
        return {};
    return g.ImmSerrCat[std::size_t(categoria)];
}

void DisegnaCorniceBarra(Generazione& g, qint16 pagina, qint16 categoria, const StileCornice& stile)
{
    pdfkit::PdfKit& pdf = g.PDF();
    const int x = XColonnaLaterale(pagina);
    const double larghezzaScalata = kLarghezzaColonnaLaterale * kScala; // 179.655

    pdf.SetBrushAttr(1, kGrigio);
    const int larghezzaBox = arrotonda(pagina % 2 != 0 ? larghezzaScalata - 1 : larghezzaScalata);
    pdf.Rectangle(arrotonda(x * kScala), arrotonda(25 * kUnitaPerMm * kScala), larghezzaBox,
                  arrotonda(7 * kUnitaPerMm * kScala));
    pdf.SetBrushAttr(1, kGrigioChiaro);
    DisegnaRettangolo(pdf, x, 0, x + kLarghezzaColonnaLaterale, kAltezzaPagina);

    QString numero = QString::number(pagina);
    pdf.SetTextAttr(QStringLiteral("Arial"), stile.dimensioneNumero, stile.numeroGrassetto, false, false);
    const int xNumero = arrotonda(CalcolaXCentrato(x, x + larghezzaScalata, stile.dimensioneNumero, numero));
    pdf.TextOut(xNumero, stile.yNumero, numero);

    const auto intestazione = [&] {
        pdf.SetTextAttr(QStringLiteral("Arial"), stile.dimensioneIntestazione, true, false, false);
        pdf.TextOut(arrotonda(x * kScala + 5), arrotonda(34 * kUnitaPerMm), stile.intestazione);
    };
    if (!stile.intestazioneDopoLogo)
        intestazione();

    const ImmagineFissa& marchio = g.ImmMarchioVar;
    pdf.DrawBitmapClone(arrotonda(x + (kLarghezzaColonnaLaterale - marchio.Larghezza) / 2.0),
                        arrotonda(75 - marchio.Altezza / 2.0), marchio.Larghezza, marchio.Altezza, marchio.IDBitmap);

    // A category without a slot in the registry has no picture; its height counts as 0.
    if (categoria >= 0 && categoria < qint16(g.ImmSerrCat.size())) {
        const ImmagineFissa cat = ImmagineCategoria(g, categoria);
        pdf.DrawBitmapClone(x + 15, arrotonda(kAltezzaPagina - cat.Altezza - 80), cat.Larghezza, cat.Altezza,
                            cat.IDBitmap);
    }

    const ImmagineFissa& logo = g.ImmMarchioZT;
    pdf.DrawBitmapClone(x + 10, arrotonda(kAltezzaPagina - logo.Altezza - 5), logo.Larghezza, logo.Altezza,
                        logo.IDBitmap);

    if (stile.intestazioneDopoLogo)
        intestazione();
}

// The brands and substitutes the side columns show, read once per run on the first
// column that needs them and picked page by page in memory: a query per page and per
// brand over the saved queries cost more than drawing the columns. Each read keeps the
// order of the page's own query (brand, then substitute, in the database's text order)
// and its comparisons follow the same text rules.
struct DatiBarre {
    const db::Database* origine = nullptr;
    bool marcheLette = false, sostitutiLetti = false;
    bool marcheValide = false, sostitutiValidi = false;
    QHash<qint32, std::vector<QString>> marche; // by category, ascending
    struct Sostituto {
        QString marca;
        SostitutoBarra s;
    };
    QHash<qint32, std::vector<Sostituto>> sostituti; // by category, by brand then name
};

namespace {

DatiBarre& Barre(Generazione& g)
{
    if (!g.Barre || g.Barre->origine != g.dbGenera.get()) {
        g.Barre = std::make_shared<DatiBarre>();
        g.Barre->origine = g.dbGenera.get();
    }
    return *g.Barre;
}

} // namespace

std::optional<std::vector<QString>> MarcheBarra(Generazione& g, const QString& da, const QString& a, qint16 categoria)
{
    if (!g.dbGenera)
        return std::nullopt;
    DatiBarre& d = Barre(g);
    if (!d.marcheLette) {
        d.marcheLette = true;
        // On a connection and a thread of their own while the window's events run. A
        // fault of the file ends the run without a document.
        LeggiAParte(g, [&d](db::Database& db, guasti::PrimoGuasto& guasto) {
            auto rs = ApriLettura(db, guasto,
                                  QStringLiteral("SELECT DISTINCT IDCATEGORIACAT, MARCA FROM QMARCHE_STAMPA "
                                                 "ORDER BY IDCATEGORIACAT, MARCA"));
            d.marcheValide = rs != nullptr;
            for (; rs && !rs->eof(); rs->moveNext())
                // A row without category or brand is never within a page's range.
                if (!rs->value(0).isNull() && !rs->value(1).isNull())
                    d.marche[rs->value(0).toInt()].push_back(rs->value(1).toString());
        });
    }
    if (!d.marcheValide)
        return std::nullopt;
    std::vector<QString> scelte;
    for (const QString& m : d.marche.value(categoria))
        if (db::text::compare(m, da) >= 0 && db::text::compare(m, a) <= 0)
            scelte.push_back(m);
    return scelte;
}

std::optional<std::vector<SostitutoBarra>> SostitutiBarra(Generazione& g, const QString& marca, qint16 categoria)
{
    if (!g.dbGenera)
        return std::nullopt;
    DatiBarre& d = Barre(g);
    if (!d.sostitutiLetti) {
        d.sostitutiLetti = true;
        LeggiAParte(g, [&d](db::Database& db, guasti::PrimoGuasto& guasto) {
            auto rs = ApriLettura(db, guasto,
                                  QStringLiteral(
                                      "SELECT DISTINCT MARCA, PRINCIPALE, SOSTITUTIVO, IDCATEGORIACAT "
                                      "FROM QMARCHESOST_STAMPA ORDER BY IDCATEGORIACAT, MARCA, SOSTITUTIVO"));
            d.sostitutiValidi = rs != nullptr;
            for (; rs && !rs->eof(); rs->moveNext())
                if (!rs->value(3).isNull() && !rs->value(0).isNull())
                    d.sostituti[rs->value(3).toInt()].push_back(
                        {rs->value(0).toString(), {rs->value(1).toBool(), rs->value(2)}});
        });
    }
    if (!d.sostitutiValidi)
        return std::nullopt;
    std::vector<SostitutoBarra> scelti;
    for (const DatiBarre::Sostituto& s : d.sostituti.value(categoria))
        if (db::text::compare(s.marca, marca) == 0)
            scelti.push_back(s.s);
    return scelti;
}

void DisegnaBarraLaterale(Generazione& g, qint16 pagina, qint16 categoria)
{
    StileCornice stile;
    stile.intestazione = QStringLiteral("TO FIT :");
    DisegnaCorniceBarra(g, pagina, categoria, stile);
    if (!g.dbGenera)
        return;

    pdfkit::PdfKit& pdf = g.PDF();
    const int x = XColonnaLaterale(pagina);
    const int xTesto = arrotonda((x + 5) * kScala);
    const double h = ImmagineCategoria(g, categoria).Altezza;
    const ImmagineFissa& freccia = g.ImmFreccia;

    const auto marche = MarcheBarra(g, g.MarcaIniziale, g.MarcaFinale, categoria);
    if (!marche)
        return;
    int i = 2;
    for (const QString& marca : *marche) {
        if (kAltezzaPagina - h - 90 <= 177 + 17 * kScala * i)
            break;
        ++i;
        pdf.SetTextAttr(QStringLiteral("Arial"), 7, true, false, false);
        pdf.TextOut(xTesto, arrotonda((177 + 17 * i) * kScala), marca.left(20));
        pdf.SetTextAttr(QStringLiteral("Arial"), 7, false, false, false);
        ++i;
        const auto sostituti = SostitutiBarra(g, marca, categoria);
        if (!sostituti)
            continue;
        for (const SostitutoBarra& s : *sostituti) {
            if (kAltezzaPagina - h - 70 <= 177 + 17 * kScala * i)
                break;
            if (s.principale)
                pdf.DrawBitmapClone(x + 5, 177 + 17 * i + 4, freccia.Larghezza, freccia.Altezza, freccia.IDBitmap);
            pdf.TextOut(xTesto, arrotonda((178 + 17 * i) * kScala),
                        AdattaAllaColonna(pagina, xTesto, 7,
                                          QStringLiteral("   ") + s.sostitutivo.toString().left(20)));
            ++i;
        }
    }
}

} // namespace generator
