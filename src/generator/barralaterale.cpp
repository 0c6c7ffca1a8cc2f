// The side column of a catalogue page of the ordinary categories, and the frame the
// cross-reference columns share with it.

#include "generator/barracolonna.h"
#include "generator/primitives.h"

namespace generator {

namespace {

constexpr int kGrigio = 0xCCCCCC;
constexpr int kGrigioChiaro = 0xEEEEEE;

} // namespace

int XColonnaLaterale(qint16 pagina)
{
    return pagina % 2 != 0 ? arrotonda(kLarghezzaPagina - kLarghezzaColonnaLaterale) : 0;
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

QString SqlMarcheBarra(const QString& da, const QString& a, qint16 categoria)
{
    return QStringLiteral("SELECT DISTINCT MARCA FROM QMARCHE_STAMPA WHERE (MARCA >= %1) AND (MARCA <= %2) "
                          "AND (IDCATEGORIACAT = %3) ORDER BY MARCA")
        .arg(db::sqlText(da), db::sqlText(a))
        .arg(categoria);
}

QString SqlSostitutiBarra(const QString& marca, qint16 categoria)
{
    return QStringLiteral("SELECT DISTINCT MARCA, PRINCIPALE, SOSTITUTIVO, IDCATEGORIACAT FROM QMARCHESOST_STAMPA "
                          "WHERE (MARCA = %1) AND (IDCATEGORIACAT = %2) ORDER BY SOSTITUTIVO")
        .arg(db::sqlText(marca))
        .arg(categoria);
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

    auto marche = g.dbGenera->openRecordset(SqlMarcheBarra(g.MarcaIniziale, g.MarcaFinale, categoria),
                                            db::dbOpenSnapshot);
    if (!marche)
        return;
    int i = 2;
    for (; !marche->eof(); marche->moveNext()) {
        if (kAltezzaPagina - h - 90 <= 177 + 17 * kScala * i)
            break;
        ++i;
        const QString marca = marche->value(0).toString();
        pdf.SetTextAttr(QStringLiteral("Arial"), 7, true, false, false);
        pdf.TextOut(xTesto, arrotonda((177 + 17 * i) * kScala), marca.left(20));
        pdf.SetTextAttr(QStringLiteral("Arial"), 7, false, false, false);
        ++i;
        auto sostituti = g.dbGenera->openRecordset(SqlSostitutiBarra(marca, categoria), db::dbOpenSnapshot);
        if (!sostituti)
            continue;
        const int iPrincipale = sostituti->fieldIndex(QStringLiteral("PRINCIPALE"));
        const int iSostitutivo = sostituti->fieldIndex(QStringLiteral("SOSTITUTIVO"));
        for (; !sostituti->eof(); sostituti->moveNext()) {
            if (kAltezzaPagina - h - 70 <= 177 + 17 * kScala * i)
                break;
            if (sostituti->value(iPrincipale).toBool())
                pdf.DrawBitmapClone(x + 5, 177 + 17 * i + 4, freccia.Larghezza, freccia.Altezza, freccia.IDBitmap);
            pdf.TextOut(xTesto, arrotonda((178 + 17 * i) * kScala),
                        QStringLiteral("   ") + sostituti->value(iSostitutivo).toString().left(20));
            ++i;
        }
    }
}

} // namespace generator
