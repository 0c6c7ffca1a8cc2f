// The car application guide page that faces every catalogue page of the vehicle-key
// categories: per make a grey band, then one line per car whose main key is printed
// on the catalogue page, with the key's transponder, devices and cross references.

#include "generator/generazione.h"
#include "generator/guidaautosql.h"
#include "generator/primitives.h"
#include "generator/traccia.h"
#include "platform/engine_text.h"
#include "platform/textmetrics.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace generator {

namespace {

constexpr int kGrigio = 0xCCCCCC;
constexpr int kPrimaRiga = 120; // top of the first row
constexpr int kAltezzaRiga = 20;
constexpr int kRighePerPagina = 75; // row units of a page

using Colonne = std::array<int, 15>;

const char* const kTitoli[13] = {
    "For:",
    "Year",
    "ZT reference",
    "HX Head",
    "Transp.  type",
    "ID",
    "V21",
    "V21 + Korvina",
    "V32 Korvina Solvena",
    "V32\r\n+\r\nHX60",
    "Original device",
    "Various application",
    "Cross reference of substitute\r\n(where available)",
};

// The column pictures: column 0 and column 11 by category, the others by column.
int ImmagineColonna(int colonna, qint16 categoria)
{
    const int base = colonna == 0 ? 20 : colonna == 11 ? 14 : -1;
    if (base < 0)
        return colonna;
    switch (categoria) {
    case 2:
        return base;
    case 7:
        return base + 1;
    case 8:
        return base + 2;
    default:
        return -1;
    }
}

// The titles stand from y 10 down to the column pictures at pixel 55: a box 45 high
// (44.3 pixels) holds three lines of Arial 6, which the kit spaces 1.117 em apart (41.9
// pixels), where one 40 high drops the third line of "V32 + HX60" and of the titles
// that wrap to three lines.
constexpr int kAltezzaTitoli = 45;

// The box of a title is 8 units narrower than its scaled column; a title with a word
// wider than that (the kit would break the word between letters) gets the column's
// whole width between its two grid lines instead.
int LarghezzaTitolo(const QString& titolo, int larghezza, const Colonne& c, int i)
{
    const textmetrics::FontMetrics* m = textmetrics::arial(true);
    if (!m)
        return larghezza;
    double piuLarga = 0;
    for (const QString& parola : titolo.split(QRegularExpression(QStringLiteral("[ \\r\\n]+")), Qt::SkipEmptyParts))
        piuLarga = std::max(piuLarga, m->width(parola, 6, kRisoluzione));
    if (piuLarga * kScala <= larghezza) // the box is in drawing units, 1.015 to a pixel
        return larghezza;
    const double fine = i == 12 ? kLarghezzaPagina : c[i + 1] * kScala;
    return std::max(larghezza, arrotonda(fine - arrotonda(c[i] * kScala) - 2));
}

void IntestazioneGuidaAuto(Generazione& g, const Colonne& c, qint16 pagina, qint16 categoria)
{
    pdfkit::PdfKit& pdf = g.PDF();
    pdf.SetTextAttr(QStringLiteral("Arial"), 6, true, false, false);
    for (int i = 0; i <= 12; ++i) {
        const int larghezza = i == 12 ? arrotonda(kLarghezzaPagina - c[12] * kScala - 8)
                                      : arrotonda((c[i + 1] - c[i]) * kScala - 8);
        const QString titolo = QString::fromLatin1(kTitoli[i]);
        pdf.TextRect(arrotonda(c[i] * kScala), 10, LarghezzaTitolo(titolo, larghezza, c, i), kAltezzaTitoli, titolo, 0,
                     1);
    }

    for (int i = 0; i <= 12; ++i)
        DisegnaLinea(pdf, c[i], 0, c[i], 1612, 0, 2);
    DisegnaLinea(pdf, (c[2] - c[1]) / 2.0 + c[1], 118, (c[2] - c[1]) / 2.0 + c[1], 1612, 0, 2);
    DisegnaLinea(pdf, c[13], 118, c[13], 1612, 0, 2);

    for (int i = 0; i <= 13; ++i) {
        const int n = ImmagineColonna(i, categoria);
        if (n < 0 || n >= int(g.ImmGAuto.size())) {
            qCInfo(lcGenerator) << "a column picture of the car guide skipped: none for column" << i << "of"
                                << categoria;
            continue;
        }
        const ImmagineFissa& imm = g.ImmGAuto[std::size_t(n)];
        pdf.DrawBitmapClone(arrotonda(((c[i + 1] - c[i]) - imm.Larghezza) / 2.0 + c[i]), i == 0 ? 25 : 55,
                            imm.Larghezza, imm.Altezza, imm.IDBitmap);
    }

    pdf.SetTextAttr(QStringLiteral("Arial"), 15, false, false, false);
    pdf.DrawBitmapClone(0, 1612, arrotonda(kLarghezzaPagina - 2), 40, g.ImmBarraPagDx.IDBitmap);
    QString numero = QString::number(pagina + 1);
    const int x = arrotonda(CalcolaXCentrato(kLarghezzaPagina - 25 * kUnitaPerMm, kLarghezzaPagina, 18, numero));
    pdf.TextOut(x, 1644, numero);
}

// A line across the page at page-unit y (the primitive's scaling of y undone).
void LineaOrizzontale(pdfkit::PdfKit& pdf, int y, int spessore)
{
    DisegnaLinea(pdf, 0, y / kScala, kLarghezzaPagina * kScala, y / kScala, 0, spessore);
}

QString Testo(const db::Recordset& rs, int i) { return i < 0 ? QString() : rs.value(i).toString(); }

// A year as its last two digits, "-" when there is none.
QString Anno(const QVariant& v)
{
    if (v.isNull() || v.toString().isEmpty() || v.toString() == QLatin1String("0"))
        return QStringLiteral("-");
    return (QStringLiteral("----") + v.toString()).right(2);
}

} // namespace

// One main-use line of the guide query, as the page draws it.
struct RigaGuida {
    qint32 categoria = 0;
    qint32 pagina = 0; // PPAGINA
    qint32 idModello = 0;
    QString marca, modello, profilo, testa, tipo, dup, v21, v21d, v32, tcode;
    QVariant annoDa, annoA, transponder;
};

// What the guide pages look up, read once on the run's first guide page and picked
// page by page in memory: every page's lookups used to run over the whole joined guide
// queries again, and those queries cost the most of a complete catalogue. Each read
// keeps its query's order, so a page's pick is in the order its own query gave.
struct DatiGuidaAuto {
    const db::Database* origine = nullptr;
    // Main-use makes and models by catalogue page, in make-id, make, model order.
    QHash<qint32, std::vector<VoceMarcheGuida>> marche;
    // Main-use lines in the guide's order (make, model, years, key).
    std::vector<RigaGuida> righe;
    // The keys of further uses by page and model, in text order.
    QHash<qint32, QHash<qint32, QStringList>> altriUsi;
    // The codes of firms 2 and 6 by "profile|transponder|firm"; where several qualify,
    // the first in text order.
    QHash<QString, QString> codici;

    static QString chiave(const QString& profilo, qint32 transponder, int ditta)
    {
        return profilo + u'|' + QString::number(transponder) + u'|' + QString::number(ditta);
    }

    // Reads the four parts from `db`; a fault of the catalogue file met is kept in
    // `guasto`. Runs on a reading thread (LeggiAParte).
    void leggi(db::Database& db, guasti::PrimoGuasto& guasto);

    // A main-use row of the make (by id) on the page.
    bool marcaIdSuPagina(qint32 idMarca, qint32 pagina) const
    {
        for (const VoceMarcheGuida& v : marche.value(pagina))
            if (v.idMarca == idMarca)
                return true;
        return false;
    }
    // A main-use row of the make (by name, in the database's text rules) on the page.
    bool marcaNomeSuPagina(const QString& marca, qint32 pagina) const
    {
        for (const VoceMarcheGuida& v : marche.value(pagina))
            if (db::text::compare(v.marca, marca) == 0)
                return true;
        return false;
    }
    // The page's lines: its own keys' main-use lines in the category, and those of the
    // bounded makes whose key is printed on no page (page 0).
    std::vector<const RigaGuida*> selezione(qint32 categoria, qint32 pagina,
                                            const std::vector<LimiteMarca>& limiti) const;

    std::optional<QString> altroUso(qint32 pagina, qint32 modello, const QString& profilo) const
    {
        const auto p = altriUsi.constFind(pagina);
        if (p == altriUsi.constEnd())
            return std::nullopt;
        for (const QString& k : p->value(modello))
            if (k != profilo)
                return k;
        return std::nullopt;
    }
};

void DatiGuidaAuto::leggi(db::Database& db, guasti::PrimoGuasto& guasto)
{
    // A query that cannot be read leaves its part empty, as a page whose own query
    // failed showed nothing of it; a fault of the file is the run's, which then keeps no
    // document.
    if (auto rs = ApriLettura(db, guasto,
                              QStringLiteral("SELECT DISTINCT PPAGINA, IDMARCAAUTO, MARCAAUTO, MODAUTO "
                                             "FROM QGuidaAuto_OLD WHERE (IDUTILIZZO = 2) "
                                             "ORDER BY PPAGINA, IDMARCAAUTO, MARCAAUTO, MODAUTO")))
        for (; !rs->eof(); rs->moveNext())
            if (!rs->value(0).isNull())
                marche[rs->value(0).toInt()].push_back(
                    {rs->value(1).toInt(), rs->value(2).toString(), rs->value(3).toString()});

    if (auto rs = ApriLettura(db, guasto,
                              QStringLiteral("SELECT * FROM QGuidaAuto WHERE (IDUTILIZZO = 2) "
                                             "ORDER BY MARCAAUTO, MODAUTO, ANNODA, ANNOA, PROFILO, IDUTILIZZO"))) {
        const auto campo = [&rs](const char* nome) { return rs->fieldIndex(QString::fromLatin1(nome)); };
        const int iCat = campo("IDCATEGORIACAT"), iMarca = campo("MARCAAUTO"), iModello = campo("MODAUTO"),
                  iDa = campo("ANNODA"), iA = campo("ANNOA"), iProfilo = campo("PROFILO"), iPagina = campo("PPAGINA"),
                  iHead = campo("HEAD"), iTipo = campo("TIPO"), iDup = campo("DUPV21"), iV21 = campo("V21"),
                  iV21d = campo("V21_DECRYPT"), iV32 = campo("V32_SOLVENA"), iTcode = campo("TCODE"),
                  iIdModello = campo("IDMODAUTO"), iTransponder = campo("IDTRANSPONDER");
        const auto valore = [&rs](int i) { return i < 0 ? QVariant() : rs->value(i); };
        for (; !rs->eof(); rs->moveNext()) {
            // A line without category or page never passes a page's selection.
            const QVariant categoria = valore(iCat), pagina = valore(iPagina);
            if (categoria.isNull() || pagina.isNull()) {
                qCInfo(lcGenerator) << "a line of the car guide skipped: no category or page";
                continue;
            }
            RigaGuida r;
            r.categoria = categoria.toInt();
            r.pagina = pagina.toInt();
            r.idModello = valore(iIdModello).toInt();
            r.marca = Testo(*rs, iMarca);
            r.modello = Testo(*rs, iModello);
            r.profilo = Testo(*rs, iProfilo);
            r.testa = Testo(*rs, iHead);
            r.tipo = Testo(*rs, iTipo);
            r.dup = Testo(*rs, iDup);
            r.v21 = Testo(*rs, iV21);
            r.v21d = Testo(*rs, iV21d);
            r.v32 = Testo(*rs, iV32);
            r.tcode = Testo(*rs, iTcode);
            r.annoDa = valore(iDa);
            r.annoA = valore(iA);
            r.transponder = valore(iTransponder);
            // Null make or model never falls within a make's bounds.
            if (r.pagina == 0 && (valore(iMarca).isNull() || valore(iModello).isNull()))
                r.pagina = -1;
            righe.push_back(std::move(r));
        }
    }

    if (auto rs = ApriLettura(db, guasto,
                              QStringLiteral("SELECT DISTINCT PPAGINA, IDMODAUTO, PROFILO FROM QGuidaAuto "
                                             "WHERE (IDUTILIZZO <> 2) ORDER BY PPAGINA, IDMODAUTO, PROFILO")))
        for (; !rs->eof(); rs->moveNext())
            if (!rs->value(0).isNull())
                altriUsi[rs->value(0).toInt()][rs->value(1).toInt()] << rs->value(2).toString();

    if (auto rs = ApriLettura(db, guasto,
                              QStringLiteral("SELECT DISTINCT PROFILO, IDTRANSPONDER, IDDITTA_COMP, COMPARATIVO "
                                             "FROM QGuidaAuto_Comp WHERE (IDDITTA_COMP = 2) OR (IDDITTA_COMP = 6) "
                                             "ORDER BY PROFILO, IDTRANSPONDER, IDDITTA_COMP, COMPARATIVO")))
        for (; !rs->eof(); rs->moveNext()) {
            const QVariant codice = rs->value(3);
            if (codice.isNull()) {
                qCInfo(lcGenerator) << "a line of the car guide skipped: no code";
                continue;
            }
            const QString k = chiave(rs->value(0).toString(), rs->value(1).toInt(), rs->value(2).toInt());
            if (!codici.contains(k))
                codici.insert(k, codice.toString());
        }
}

std::vector<const RigaGuida*> DatiGuidaAuto::selezione(qint32 categoria, qint32 pagina,
                                                       const std::vector<LimiteMarca>& limiti) const
{
    const auto neiLimiti = [&limiti](const RigaGuida& r) {
        for (const LimiteMarca& l : limiti)
            if (db::text::compare(r.marca, l.marca) == 0 && db::text::compare(r.modello, l.da) >= 0
                && (!l.a || db::text::compare(r.modello, *l.a) <= 0))
                return true;
        return false;
    };
    std::vector<const RigaGuida*> scelte;
    for (const RigaGuida& r : righe)
        if (r.categoria == categoria && (r.pagina == pagina || (r.pagina == 0 && neiLimiti(r))))
            scelte.push_back(&r);
    return scelte;
}

namespace {

// The run's guide lookups: those already read from this connection, or read now.
const DatiGuidaAuto& Dati(Generazione& g)
{
    if (!g.GuidaAuto || g.GuidaAuto->origine != g.dbGenera.get()) {
        // The whole guide of a long list is read in about a second: on a connection and
        // a thread of their own while the window's events run. The work table it joins
        // was committed before the pages began.
        auto d = std::make_shared<DatiGuidaAuto>();
        d->origine = g.dbGenera.get();
        LeggiAParte(g, [&d](db::Database& db, guasti::PrimoGuasto& guasto) { d->leggi(db, guasto); });
        g.GuidaAuto = std::move(d);
    }
    return *g.GuidaAuto;
}

// The lines of the selection, as long as they fit above the footer bar.
void DisegnaRighe(Generazione& g, const Colonne& c, const DatiGuidaAuto& dati,
                  const std::vector<const RigaGuida*>& righe, qint16 pagina)
{
    pdfkit::PdfKit& pdf = g.PDF();
    const double meta = (c[2] - c[1]) / 2.0 + c[1];
    const ImmagineFissa& freccia = g.ImmGAutoFreccia;

    pdf.SetBrushAttr(0, kGrigio);
    pdf.SetPenAttr(1, 0, kGrigio);
    int riga = 0;
    QString marcaCorrente;
    int dopoFascia = 0;
    int y = kPrimaRiga;
    for (auto it = righe.begin(); it != righe.end() && riga < kRighePerPagina; ++it) {
        const RigaGuida& r = **it;
        y = kPrimaRiga + kAltezzaRiga * riga;
        const QString& marca = r.marca;
        if (marca != marcaCorrente) {
            // A band goes only where its first line fits too: that line must start
            // within the page's rows, or it would lie on the footer bar.
            if (riga + 2 >= kRighePerPagina)
                break;
            pdf.Rectangle(0, y, arrotonda(kLarghezzaPagina * kScala - 1), 40);
            LineaOrizzontale(pdf, y, 2);
            pdf.SetTextAttr(QStringLiteral("Arial"), 12, false, false, false);
            pdf.TextRect(5, y + 8, arrotonda(kLarghezzaPagina), 40, marca, 0, 0);
            marcaCorrente = marca;
            riga += 2;
            dopoFascia = 1;
            y = kPrimaRiga + kAltezzaRiga * riga;
        }
        LineaOrizzontale(pdf, y, dopoFascia == 1 ? 2 : 1);
        const double t = y + 3;

        pdf.SetTextAttr(QStringLiteral("Arial"), 6, true, false, false);
        ScriviTesto(pdf, c[0] + 5, c[1], t, 8, QVariant(r.modello), 0);
        pdf.SetTextAttr(QStringLiteral("Arial"), 6, false, false, false);
        ScriviTesto(pdf, c[1], meta, t, 6, QVariant(Anno(r.annoDa)), 1);
        ScriviTesto(pdf, c[2] - (c[2] - c[1]) / 2.0, c[2], t, 6, QVariant(Anno(r.annoA)), 1);

        const QString& profilo = r.profilo;
        QString codice;
        if (r.pagina > 0)
            codice = profilo;
        else if (profilo.contains(QLatin1String("SMART"), Qt::CaseInsensitive))
            codice = QStringLiteral("Smart key");
        else
            codice = QStringLiteral("-");
        pdf.SetTextAttr(QStringLiteral("Arial"), 6, true, false, false);
        ScriviTesto(pdf, c[2], c[3], t, 6, QVariant(codice), 1);
        const QString& testa = r.testa;
        if (!testa.isEmpty() && testa != QLatin1String("-"))
            ScriviTesto(pdf, c[3], c[4], t, 6, QVariant(testa), 1);
        pdf.SetTextAttr(QStringLiteral("Arial"), 6, false, false, false);
        ScriviTesto(pdf, c[4], c[5], t, 6, QVariant(r.tipo), 1);
        ScriviTesto(pdf, c[5], c[6], t, 6, QVariant(r.dup), 1);
        ScriviTesto(pdf, c[6], c[7], t, 6, QVariant(r.v21), 1);
        ScriviTesto(pdf, c[7], c[8], t, 6, QVariant(r.v21d), 1);
        ScriviTesto(pdf, c[8], c[9], t, 6, QVariant(r.v32), 1);
        if (!testa.isEmpty() && testa != QLatin1String("HX30"))
            ScriviTesto(pdf, c[9], c[10], t, 6, QVariant(QStringLiteral("Y")), 1);
        ScriviTesto(pdf, c[10], c[11], t, 6, QVariant(r.tcode), 1);

        const auto altro = dati.altroUso(pagina, r.idModello, profilo);
        if (altro)
            ScriviTesto(pdf, c[11], c[12], t, 6, QVariant(*altro), 1);
        else
            pdf.DrawBitmapClone(c[11] + 25, arrotonda(t / kScala + 2), freccia.Larghezza, freccia.Altezza,
                                freccia.IDBitmap);

        const QVariant& transponder = r.transponder;
        const auto codiceDitta = [&](int ditta) {
            if (transponder.isNull())
                return QStringLiteral("-");
            return dati.codici.value(DatiGuidaAuto::chiave(profilo, transponder.toInt(), ditta), QStringLiteral("-"));
        };
        ScriviTesto(pdf, c[12], c[13], t, 6, QVariant(codiceDitta(2)), 1);
        ScriviTesto(pdf, c[13], kLarghezzaPagina, t, 6, QVariant(codiceDitta(6)), 1);

        ++riga;
        ++dopoFascia;
    }
    LineaOrizzontale(pdf, kPrimaRiga + kAltezzaRiga * riga, 1);
}

} // namespace

void GeneraGuidaAuto(Generazione& g, qint16 pagina, qint16 categoria)
{
    const Colonne c = ColonneGuidaCalcolate();
    pdfkit::PdfKit& pdf = g.PDF();
    pdf.StartPageEx(kLarghezzaPaginaKit, kAltezzaPaginaKit, 0);
    RegistraImmagini(g);
    IntestazioneGuidaAuto(g, c, pagina, categoria);

    static const DatiGuidaAuto nessuno;
    const DatiGuidaAuto& dati = g.dbGenera ? Dati(g) : nessuno;
    const std::vector<VoceMarcheGuida> elenco = dati.marche.value(pagina);

    if (elenco.empty()) {
        // No car on the page: an empty band under the header.
        pdf.SetBrushAttr(0, kGrigio);
        pdf.SetPenAttr(1, 0, kGrigio);
        pdf.Rectangle(0, kPrimaRiga, arrotonda(kLarghezzaPagina * kScala - 1), 40);
        LineaOrizzontale(pdf, 120, 2);
        LineaOrizzontale(pdf, 160, 2);
    } else {
        const bool prima = dati.marcaIdSuPagina(elenco.front().idMarca, pagina - 2);
        // The last make is the one the walk ends with: the list's last entry's.
        const bool ultima = dati.marcaNomeSuPagina(elenco.back().marca, pagina + 2);
        const auto limiti = LimitiMarche(elenco, prima, ultima);
        if (const auto righe = dati.selezione(categoria, pagina, limiti); !righe.empty())
            DisegnaRighe(g, c, dati, righe, pagina);
    }

    DisegnaRettangolo(pdf, 0, 0, kLarghezzaPaginaKit, kAltezzaPaginaKit);
    pdf.EndPage();
    ++g.NumPagina;
}

} // namespace generator
