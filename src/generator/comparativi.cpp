// The cross-reference side columns: per profile printed on the page, the codes under
// which other firms sell it, in the columns chosen in the print-layout dialog or in
// the two fixed columns of the cylinder guide.

#include "generator/barracolonna.h"
#include "generator/primitives.h"
#include "generator/traccia.h"

#include "platform/engine_text.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace generator {

// The competitor codes of every page of the run, read in one query on the first page
// that shows them. The saved query behind them is built over an aggregate, which the
// database computes anew for every statement: a query per page cost more than all the
// rest of the catalogue. The rows come in the order a query of the page alone gives
// (page first, then the same keys, the same joins), so that the columns show the same
// codes in the same order; what tells the pages apart (the page, its category and its
// brand range) is picked in memory.
struct CodiciComparativi {
    static constexpr qint32 kNull = -1;
    struct Riga {
        qint32 pagina = 0;
        qint32 categoria = 0;
        qint32 marca = kNull; // the work-table row's brand
        qint32 profilo = kNull;
        qint32 ditta = kNull;   // the firm's name in upper case
        qint32 codice = kNull;  // its code for the profile
        qint32 proprio = kNull; // the user's own code from the personal list ("" when none)
    };
    const db::Database* origine = nullptr; // the connection they were read through
    bool perProfilo = false;               // ordered by profile alone (fixed columns)
    std::vector<Riga> righe;               // by page, then in the page's order
    std::vector<QString> testi;            // the texts the rows point at
};

namespace {

constexpr double kRigaCodici = 12;

int yRiga(double base, double r) { return arrotonda((base + kRigaCodici * r) * kScala); }

// The competitor codes of the profiles of every page, with the user's own code where
// the personal list has one. `perProfilo`: ordered by profile alone within the page
// (fixed columns), otherwise in the page's order.
QString SqlComparativiPagine(bool perProfilo)
{
    return QStringLiteral(
               "SELECT RISRICERCA.PAG, QCOMPARATIVI.IDCATEGORIACAT, RISRICERCA.MARCA, QCOMPARATIVI.PROFILO, "
               "QCOMPARATIVI.DITTA, QCOMPARATIVI.COMPARATIVO, LISTA.CODICE "
               "FROM (RISRICERCA INNER JOIN QCOMPARATIVI ON (RISRICERCA.IDCATEGORIACAT = QCOMPARATIVI.IDCATEGORIACAT) "
               "AND (RISRICERCA.PROFILO = QCOMPARATIVI.PROFILO)) "
               "LEFT JOIN LISTA ON (RISRICERCA.IDCATEGORIACAT = LISTA.IDCATEGORIACAT) "
               "AND (RISRICERCA.PROFILO = LISTA.PROFILO) ORDER BY RISRICERCA.PAG, %1")
        .arg(perProfilo ? QStringLiteral("QCOMPARATIVI.PROFILO")
                        : QStringLiteral("RISRICERCA.MARCA, RISRICERCA.ORDINEF, QCOMPARATIVI.FRONTALE, "
                                         "QCOMPARATIVI.PROFILO"));
}

// The codes of `rs` into `codici`, texts kept once.
void leggiCodici(CodiciComparativi& codici, db::Recordset& rs)
{
    QHash<QString, qint32> indice;
    const auto testo = [&](const QVariant& v) {
        if (v.isNull())
            return CodiciComparativi::kNull;
        const QString t = v.toString();
        auto it = indice.constFind(t);
        if (it != indice.constEnd())
            return *it;
        const auto n = qint32(codici.testi.size());
        codici.testi.push_back(t);
        indice.insert(t, n);
        return n;
    };
    for (; !rs.eof(); rs.moveNext()) {
        // A row without page, category or brand never passes a page's selection.
        const QVariant pagina = rs.value(0), categoria = rs.value(1), marca = rs.value(2);
        if (pagina.isNull() || categoria.isNull() || marca.isNull()) {
            qCInfo(lcGenerator) << "a row of the cross-reference skipped: no page, category or brand";
            continue;
        }
        CodiciComparativi::Riga r;
        r.pagina = pagina.toInt();
        r.categoria = categoria.toInt();
        r.marca = testo(marca);
        r.profilo = testo(rs.value(3).toString());
        const QVariant ditta = rs.value(4);
        r.ditta = testo(ditta.isNull() ? ditta : QVariant(ditta.toString().toUpper()));
        r.codice = testo(rs.value(5));
        r.proprio = testo(rs.value(6).toString());
        codici.righe.push_back(r);
    }
}

// The run's codes in the order asked for: those already read, or read now. Null when
// they cannot be read (the column then ends where it is, and the next page tries
// again).
const CodiciComparativi* Codici(Generazione& g, bool perProfilo)
{
    const CodiciComparativi* letti = g.Comparativi.get();
    if (letti && letti->origine == g.dbGenera.get() && letti->perProfilo == perProfilo)
        return letti;
    g.Comparativi.reset();
    auto codici = std::make_shared<CodiciComparativi>();
    codici->origine = g.dbGenera.get();
    codici->perProfilo = perProfilo;
    // Every page's codes at once, on a connection and a thread of their own while the
    // window's events run. A fault of the file is the run's: it then keeps no document.
    bool lette = false;
    LeggiAParte(g, [&](db::Database& db, guasti::PrimoGuasto& guasto) {
        auto rs = ApriLettura(db, guasto, SqlComparativiPagine(perProfilo));
        if (rs) {
            lette = true;
            leggiCodici(*codici, *rs);
        }
    });
    if (!lette)
        return nullptr;
    g.Comparativi = std::move(codici);
    return g.Comparativi.get();
}

// The rows of one page: its category, its brands from `da` to `a` in the database's
// text order, as the page's own query would select them.
std::vector<const CodiciComparativi::Riga*> RighePagina(const CodiciComparativi& codici, qint16 pagina,
                                                        qint16 categoria, const QString& da, const QString& a)
{
    using Riga = CodiciComparativi::Riga;
    const auto [inizio, fine] = std::equal_range(codici.righe.begin(), codici.righe.end(), Riga{pagina},
                                                 [](const Riga& x, const Riga& y) { return x.pagina < y.pagina; });
    QHash<qint32, bool> nelleMarche;
    std::vector<const Riga*> righe;
    for (auto it = inizio; it != fine; ++it) {
        if (it->categoria != categoria)
            continue;
        auto dentro = nelleMarche.constFind(it->marca);
        if (dentro == nelleMarche.constEnd()) {
            const QString& marca = codici.testi[size_t(it->marca)];
            dentro = nelleMarche.insert(it->marca,
                                        db::text::compare(marca, da) >= 0 && db::text::compare(marca, a) <= 0);
        }
        if (*dentro)
            righe.push_back(&*it);
    }
    return righe;
}

// One profile of the page: its code and the values of its columns, from its run of
// consecutive rows starting at `i`, which is left on the first row of the next
// profile. A code that is Null leaves its column as it was, "-" unless an earlier row
// of the profile gave one.
void LeggiGruppo(const CodiciComparativi& codici, const std::vector<const CodiciComparativi::Riga*>& righe, size_t& i,
                 std::array<ColonnaConfronto, 4>& colonne, int ultimaColonna, QString* profilo)
{
    const auto testo = [&](qint32 n) { return n == CodiciComparativi::kNull ? QString() : codici.testi[size_t(n)]; };
    const qint32 questo = righe[i]->profilo;
    *profilo = testo(questo);

    const QString proprio = testo(righe[i]->proprio);
    colonne[1].Valore = colonne[1].Nome == QLatin1String("CODE") && !proprio.isEmpty() ? proprio : QStringLiteral("-");
    for (int k = 2; k <= ultimaColonna; ++k)
        colonne[k].Valore = QStringLiteral("-");

    do {
        const CodiciComparativi::Riga& r = *righe[i];
        if (r.ditta != CodiciComparativi::kNull && r.codice != CodiciComparativi::kNull) {
            const QString& nome = codici.testi[size_t(r.ditta)];
            for (int k = 1; k <= ultimaColonna; ++k)
                if (!colonne[k].Nome.isEmpty() && colonne[k].Nome == nome)
                    colonne[k].Valore = codici.testi[size_t(r.codice)].left(20);
        }
        ++i;
    } while (i < righe.size() && righe[i]->profilo == questo);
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
    const CodiciComparativi* codici = Codici(g, false);
    if (!codici)
        return;
    const auto righe = RighePagina(*codici, pagina, categoria, g.MarcaIniziale, g.MarcaFinale);
    const double h = ImmagineCategoria(g, categoria).Altezza;
    double r = 7;
    for (size_t i = 0; i < righe.size();) {
        if (kAltezzaPagina - h - 90 <= 177 + kRigaCodici * kScala * r)
            break;
        QString profilo;
        LeggiGruppo(*codici, righe, i, colonne, 3, &profilo);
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
    const CodiciComparativi* codici = Codici(g, true);
    if (!codici)
        return;
    const auto righe = RighePagina(*codici, pagina, categoria, g.MarcaIniziale, g.MarcaFinale);
    double r = 4;
    for (size_t i = 0; i < righe.size();) {
        if (kAltezzaPagina - h - 90 <= 177 + kRigaCodici * kScala * r)
            break;
        QString profilo;
        LeggiGruppo(*codici, righe, i, colonne, 2, &profilo);
        pdf.SetTextAttr(QStringLiteral("Arial"), 6, true, false, false);
        pdf.TextOut(sinistra, yRiga(177, r), profilo.left(20));
        pdf.SetTextAttr(QStringLiteral("Arial"), 6, false, false, false);
        r += 1;
        pdf.TextOut(sinistra, yRiga(178, r), colonne[1].Valore);
        pdf.TextOut(destra, yRiga(178, r), colonne[2].Valore);
        r += 1.5;
    }

    // Then the fitting brands with their principal substitutes, where room is left.
    const auto limite = [&] { return kAltezzaPagina - h - 70 <= 177 + kRigaCodici * kScala * r; };
    if (limite())
        return;
    const auto marche = MarcheBarra(g, g.MarcaIniziale, g.MarcaFinale, categoria);
    if (!marche)
        return;
    r += 1;
    pdf.SetTextAttr(QStringLiteral("Arial"), 8, true, false, false);
    pdf.TextOut(arrotonda(x * kScala + 5), yRiga(177, r), QStringLiteral("TO FIT :"));
    r += 2;
    const ImmagineFissa& freccia = g.ImmFreccia;
    for (auto m = marche->begin(); m != marche->end() && !limite(); ++m) {
        const QString& marca = *m;
        pdf.SetTextAttr(QStringLiteral("Arial"), 6, true, false, false);
        pdf.TextOut(sinistra, yRiga(177, r), marca.left(20));
        pdf.SetTextAttr(QStringLiteral("Arial"), 6, false, false, false);
        const auto sostituti = SostitutiBarra(g, marca, categoria);
        if (!sostituti)
            return;
        for (auto s = sostituti->begin(); s != sostituti->end() && !limite(); ++s) {
            if (!s->principale)
                continue;
            if (s->sostitutivo.isNull())
                return;
            r += 1;
            pdf.DrawBitmapClone(x + 5, arrotonda(177 + kRigaCodici * r + 2), freccia.Larghezza, freccia.Altezza,
                                freccia.IDBitmap);
            pdf.TextOut(sinistra, yRiga(178, r),
                        AdattaAllaColonna(pagina, sinistra, 6,
                                          QStringLiteral("   ") + s->sostitutivo.toString().left(20)));
        }
        r += 1.5;
    }
}

} // namespace generator
