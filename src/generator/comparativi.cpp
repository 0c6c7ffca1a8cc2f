// The cross-reference side columns: per profile printed on the page, the codes under
// which other firms sell it, in the columns chosen in the print-layout dialog or in
// the two fixed columns of the cylinder guide.

#include "generator/barracolonna.h"
#include "generator/primitives.h"

namespace generator {

namespace {

constexpr double kRigaCodici = 12;

int yRiga(double base, double r) { return arrotonda((base + kRigaCodici * r) * kScala); }

// One profile of the page: its code and the values of its columns, read from its run
// of consecutive records. Leaves the record set on the first record of the next
// profile. A code that is Null leaves its column as it was, "-" unless an earlier
// record of the profile gave one.
void LeggiGruppo(db::Recordset& rs, std::array<ColonnaConfronto, 4>& colonne, int ultimaColonna,
                 QString* profilo)
{
    const int iProfilo = rs.fieldIndex(QStringLiteral("PROFILO"));
    const int iDitta = rs.fieldIndex(QStringLiteral("DITTA"));
    const int iCodice = rs.fieldIndex(QStringLiteral("COMPARATIVO"));
    const int iLista = rs.fieldIndex(QStringLiteral("CODICE"));
    *profilo = rs.value(iProfilo).toString();

    const QString proprio = rs.value(iLista).toString();
    colonne[1].Valore = colonne[1].Nome == QLatin1String("CODE") && !proprio.isEmpty() ? proprio : QStringLiteral("-");
    for (int k = 2; k <= ultimaColonna; ++k)
        colonne[k].Valore = QStringLiteral("-");

    do {
        const QVariant ditta = rs.value(iDitta);
        const QVariant codice = rs.value(iCodice);
        if (!ditta.isNull() && !codice.isNull()) {
            const QString nome = ditta.toString().toUpper();
            for (int k = 1; k <= ultimaColonna; ++k)
                if (!colonne[k].Nome.isEmpty() && colonne[k].Nome == nome)
                    colonne[k].Valore = codice.toString().left(20);
        }
        rs.moveNext();
    } while (!rs.eof() && rs.value(iProfilo).toString() == *profilo);
}

} // namespace

void DisegnaBarraComparativi(Generazione& g, qint16 pagina, qint16 categoria)
{
    StileCornice stile;
    stile.dimensioneNumero = 18;
    stile.numeroGrassetto = true;
    stile.yNumero = arrotonda(25 * kUnitaPerMm * kScala + 2); // 152
    stile.intestazione = QStringLiteral("CROSS REFERENCE :");
    stile.dimensioneIntestazione = 7;
    DisegnaCorniceBarra(g, pagina, categoria, stile);

    pdfkit::PdfKit& pdf = g.PDF();
    const int x = XColonnaLaterale(pagina);
    const int sinistra = arrotonda((x + 5) * kScala);
    const int destra = arrotonda((x + 93) * kScala);
    auto& colonne = g.Colonne;

    // The two header lines name the columns: the brand and column 1, then columns 2
    // and 3.
    const auto scriviSe = [&](int xx, int y, const QString& testo) {
        if (!testo.isEmpty())
            pdf.TextOut(xx, y, testo);
    };
    pdf.SetTextAttr(QStringLiteral("Arial"), 6, false, false, false);
    scriviSe(sinistra, yRiga(178, 4), QStringLiteral("VOSTREL"));
    scriviSe(destra, yRiga(178, 4), colonne[1].Nome);
    scriviSe(sinistra, yRiga(178, 5), colonne[2].Nome);
    scriviSe(destra, yRiga(178, 5), colonne[3].Nome);

    if (!g.dbGenera)
        return;
    auto rs = g.dbGenera->openRecordset(
        SqlComparativiBarra(g.MarcaIniziale, g.MarcaFinale, categoria, pagina, false), db::dbOpenSnapshot);
    if (!rs)
        return;
    const double h = ImmagineCategoria(g, categoria).Altezza;
    double r = 7;
    while (!rs->eof()) {
        if (kAltezzaPagina - h - 90 <= 177 + kRigaCodici * kScala * r)
            break;
        QString profilo;
        LeggiGruppo(*rs, colonne, 3, &profilo);
        pdf.SetTextAttr(QStringLiteral("Arial"), 6, true, false, false);
        pdf.TextOut(sinistra, yRiga(177, r), profilo.left(20));
        pdf.SetTextAttr(QStringLiteral("Arial"), 6, false, false, false);
        pdf.TextOut(destra, yRiga(178, r), colonne[1].Valore);
        if (!colonne[2].Valore.isEmpty()) {
            r += 1;
            pdf.TextOut(sinistra, yRiga(178, r), colonne[2].Valore);
            pdf.TextOut(destra, yRiga(178, r), colonne[3].Valore);
        }
        r += 1.75;
    }
}

void DisegnaBarraComparativiFissi(Generazione& g, qint16 pagina, qint16 categoria)
{
    StileCornice stile;
    stile.intestazione = QStringLiteral("CROSS REFERENCE :");
    stile.dimensioneIntestazione = 7;
    stile.intestazioneDopoLogo = true;
    auto& colonne = g.Colonne;
    // The fixed columns have no header lines: their titles only pick the firms.
    DisegnaCorniceBarra(g, pagina, categoria, stile);
    colonne[1].Nome = QStringLiteral("SILCA");
    colonne[2].Nome = QStringLiteral("J M A");

    if (!g.dbGenera)
        return;
    pdfkit::PdfKit& pdf = g.PDF();
    const int x = XColonnaLaterale(pagina);
    const int sinistra = arrotonda((x + 5) * kScala);
    const int destra = arrotonda((x + 93) * kScala);
    const double h = ImmagineCategoria(g, categoria).Altezza;

    // A list that cannot be read ends the column where it is.
    auto rs = g.dbGenera->openRecordset(
        SqlComparativiBarra(g.MarcaIniziale, g.MarcaFinale, categoria, pagina, true), db::dbOpenSnapshot);
    if (!rs)
        return;
    double r = 4;
    while (!rs->eof()) {
        if (kAltezzaPagina - h - 90 <= 177 + kRigaCodici * kScala * r)
            break;
        QString profilo;
        LeggiGruppo(*rs, colonne, 2, &profilo);
        pdf.SetTextAttr(QStringLiteral("Arial"), 6, true, false, false);
        pdf.TextOut(sinistra, yRiga(177, r), profilo.left(20));
        pdf.SetTextAttr(QStringLiteral("Arial"), 6, false, false, false);
        r += 1;
        pdf.TextOut(sinistra, yRiga(178, r), colonne[1].Valore);
        pdf.TextOut(destra, yRiga(178, r), colonne[2].Valore);
        r += 1.5;
    }
    rs.reset();

    // Then the fitting brands with their principal substitutes, where room is left.
    const auto limite = [&] { return kAltezzaPagina - h - 70 <= 177 + kRigaCodici * kScala * r; };
    if (limite())
        return;
    auto marche = g.dbGenera->openRecordset(SqlMarcheBarra(g.MarcaIniziale, g.MarcaFinale, categoria),
                                            db::dbOpenSnapshot);
    if (!marche)
        return;
    r += 1;
    pdf.SetTextAttr(QStringLiteral("Arial"), 8, true, false, false);
    pdf.TextOut(arrotonda(x * kScala + 5), yRiga(177, r), QStringLiteral("TO FIT :"));
    r += 2;
    const ImmagineFissa& freccia = g.ImmFreccia;
    for (; !marche->eof() && !limite(); marche->moveNext()) {
        const QVariant marca = marche->value(0);
        if (marca.isNull())
            return;
        pdf.SetTextAttr(QStringLiteral("Arial"), 6, true, false, false);
        pdf.TextOut(sinistra, yRiga(177, r), marca.toString().left(20));
        pdf.SetTextAttr(QStringLiteral("Arial"), 6, false, false, false);
        auto sostituti = g.dbGenera->openRecordset(SqlSostitutiBarra(marca.toString(), categoria), db::dbOpenSnapshot);
        if (!sostituti)
            return;
        const int iPrincipale = sostituti->fieldIndex(QStringLiteral("PRINCIPALE"));
        const int iSostitutivo = sostituti->fieldIndex(QStringLiteral("SOSTITUTIVO"));
        for (; !sostituti->eof() && !limite(); sostituti->moveNext()) {
            if (!sostituti->value(iPrincipale).toBool())
                continue;
            const QVariant nome = sostituti->value(iSostitutivo);
            if (nome.isNull())
                return;
            r += 1;
            pdf.DrawBitmapClone(x + 5, arrotonda(177 + kRigaCodici * r + 2), freccia.Larghezza, freccia.Altezza,
                                freccia.IDBitmap);
            pdf.TextOut(sinistra, yRiga(178, r), QStringLiteral("   ") + nome.toString().left(20));
        }
        r += 1.5;
    }
}

} // namespace generator
