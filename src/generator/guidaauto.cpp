// The car application guide page that faces every catalogue page of the vehicle-key
// categories: per make a grey band, then one line per car whose main key is printed
// on the catalogue page, with the key's transponder, devices and cross references.

#include "generator/generazione.h"
#include "generator/guidaautosql.h"
#include "generator/primitives.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace generator {

namespace {

constexpr int kGrigio = 0xCCCCCC;
constexpr int kPrimaRiga = 120;    // top of the first row
constexpr int kAltezzaRiga = 20;
constexpr int kRighePerPagina = 75; // row units of a page

using Colonne = std::array<int, 15>;

const char* const kTitoli[13] = {
    "For:", "Year", "ZT reference", "HX Head", "Transp.  type", "ID", "V21", "V21 + Korvina",
    "V32 Korvina Solvena", "V32\r\n+\r\nHX60", "Original device", "Various application",
    "Cross reference of substitute\r\n(where available)",
};

// The column pictures: column 0 and column 11 by category, the others by column.
int ImmagineColonna(int colonna, qint16 categoria)
{
    const int base = colonna == 0 ? 20 : colonna == 11 ? 14 : -1;
    if (base < 0)
        return colonna;
    switch (categoria) {
    case 2: return base;
    case 7: return base + 1;
    case 8: return base + 2;
    default: return -1;
    }
}

void IntestazioneGuidaAuto(Generazione& g, const Colonne& c, qint16 pagina, qint16 categoria)
{
    pdfkit::PdfKit& pdf = g.PDF();
    pdf.SetTextAttr(QStringLiteral("Arial"), 6, true, false, false);
    for (int i = 0; i <= 12; ++i) {
        const int larghezza = i == 12 ? arrotonda(kLarghezzaPagina - c[12] * kScala - 8)
                                      : arrotonda((c[i + 1] - c[i]) * kScala - 8);
        pdf.TextRect(arrotonda(c[i] * kScala), 10, larghezza, 40, QString::fromLatin1(kTitoli[i]), 0, 1);
    }

    for (int i = 0; i <= 12; ++i)
        DisegnaLinea(pdf, c[i], 0, c[i], 1612, 0, 2);
    DisegnaLinea(pdf, (c[2] - c[1]) / 2.0 + c[1], 118, (c[2] - c[1]) / 2.0 + c[1], 1612, 0, 2);
    DisegnaLinea(pdf, c[13], 118, c[13], 1612, 0, 2);

    for (int i = 0; i <= 13; ++i) {
        const int n = ImmagineColonna(i, categoria);
        if (n < 0 || n >= int(g.ImmGAuto.size()))
            continue;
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

// Whether a query finds a row; a query that fails finds none.
bool Esiste(db::Database& db, const QString& sql)
{
    auto rs = db.openRecordset(sql, db::dbOpenForwardOnly);
    return rs && !rs->eof();
}

QString Testo(const db::Recordset& rs, int i) { return i < 0 ? QString() : rs.value(i).toString(); }

// A year as its last two digits, "-" when there is none.
QString Anno(const QVariant& v)
{
    if (v.isNull() || v.toString().isEmpty() || v.toString() == QLatin1String("0"))
        return QStringLiteral("-");
    return (QStringLiteral("----") + v.toString()).right(2);
}

// What the lines look up, read once per page: the keys of further uses by model, and
// the codes of firms 2 and 6 by profile and transponder. Where several qualify, the
// first in text order is shown.
struct Ricerche {
    QHash<qint32, QStringList> altriUsi; // by model, in text order
    QHash<QString, QString> codici; // "profile|transponder|firm"

    static QString chiave(const QString& profilo, qint32 transponder, int ditta)
    {
        return profilo + u'|' + QString::number(transponder) + u'|' + QString::number(ditta);
    }

    void leggi(db::Database& db, qint16 pagina, const QStringList& profili)
    {
        if (auto rs = db.openRecordset(SqlAltriUsi(pagina), db::dbOpenSnapshot))
            for (; !rs->eof(); rs->moveNext())
                altriUsi[rs->value(0).toInt()] << rs->value(1).toString();
        if (profili.isEmpty())
            return;
        if (auto rs = db.openRecordset(SqlComparativiGuida(profili), db::dbOpenSnapshot)) {
            for (; !rs->eof(); rs->moveNext()) {
                const QVariant codice = rs->value(3);
                if (codice.isNull())
                    continue;
                const QString k = chiave(rs->value(0).toString(), rs->value(1).toInt(), rs->value(2).toInt());
                if (!codici.contains(k))
                    codici.insert(k, codice.toString());
            }
        }
    }

    std::optional<QString> altroUso(qint32 modello, const QString& profilo) const
    {
        for (const QString& p : altriUsi.value(modello))
            if (p != profilo)
                return p;
        return std::nullopt;
    }
};

// The lines of the selection, as long as they fit above the footer bar.
void DisegnaRighe(Generazione& g, const Colonne& c, db::Recordset& rs, qint16 pagina)
{
    pdfkit::PdfKit& pdf = g.PDF();
    db::Database& db = *g.dbGenera;
    const auto campo = [&rs](const char* nome) { return rs.fieldIndex(QString::fromLatin1(nome)); };
    const int iMarca = campo("MARCAAUTO"), iModello = campo("MODAUTO"), iDa = campo("ANNODA"),
              iA = campo("ANNOA"), iProfilo = campo("PROFILO"), iPagina = campo("PPAGINA"), iHead = campo("HEAD"),
              iTipo = campo("TIPO"), iDup = campo("DUPV21"), iV21 = campo("V21"), iV21d = campo("V21_DECRYPT"),
              iV32 = campo("V32_SOLVENA"), iTcode = campo("TCODE"), iIdModello = campo("IDMODAUTO"),
              iTransponder = campo("IDTRANSPONDER");
    const double meta = (c[2] - c[1]) / 2.0 + c[1];

    QSet<QString> visti;
    QStringList profili;
    for (int n = 0; !rs.eof() && n < kRighePerPagina; rs.moveNext(), ++n)
        if (const QString p = Testo(rs, iProfilo); !visti.contains(p)) {
            visti.insert(p);
            profili << p;
        }
    rs.moveFirst();
    Ricerche ricerche;
    ricerche.leggi(db, pagina, profili);
    const ImmagineFissa& freccia = g.ImmGAutoFreccia;

    pdf.SetBrushAttr(0, kGrigio);
    pdf.SetPenAttr(1, 0, kGrigio);
    int riga = 0;
    QString marcaCorrente;
    int dopoFascia = 0;
    int y = kPrimaRiga;
    for (; !rs.eof() && riga < kRighePerPagina; rs.moveNext()) {
        y = kPrimaRiga + kAltezzaRiga * riga;
        const QString marca = Testo(rs, iMarca);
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
        ScriviTesto(pdf, c[0] + 5, c[1], t, 8, QVariant(Testo(rs, iModello)), 0);
        pdf.SetTextAttr(QStringLiteral("Arial"), 6, false, false, false);
        ScriviTesto(pdf, c[1], meta, t, 6, QVariant(Anno(rs.value(iDa))), 1);
        ScriviTesto(pdf, c[2] - (c[2] - c[1]) / 2.0, c[2], t, 6, QVariant(Anno(rs.value(iA))), 1);

        const QString profilo = Testo(rs, iProfilo);
        QString codice;
        if (rs.value(iPagina).toInt() > 0)
            codice = profilo;
        else if (profilo.contains(QLatin1String("SMART"), Qt::CaseInsensitive))
            codice = QStringLiteral("Smart key");
        else
            codice = QStringLiteral("-");
        pdf.SetTextAttr(QStringLiteral("Arial"), 6, true, false, false);
        ScriviTesto(pdf, c[2], c[3], t, 6, QVariant(codice), 1);
        const QString testa = Testo(rs, iHead);
        if (!testa.isEmpty() && testa != QLatin1String("-"))
            ScriviTesto(pdf, c[3], c[4], t, 6, QVariant(testa), 1);
        pdf.SetTextAttr(QStringLiteral("Arial"), 6, false, false, false);
        ScriviTesto(pdf, c[4], c[5], t, 6, QVariant(Testo(rs, iTipo)), 1);
        ScriviTesto(pdf, c[5], c[6], t, 6, QVariant(Testo(rs, iDup)), 1);
        ScriviTesto(pdf, c[6], c[7], t, 6, QVariant(Testo(rs, iV21)), 1);
        ScriviTesto(pdf, c[7], c[8], t, 6, QVariant(Testo(rs, iV21d)), 1);
        ScriviTesto(pdf, c[8], c[9], t, 6, QVariant(Testo(rs, iV32)), 1);
        if (!testa.isEmpty() && testa != QLatin1String("HX30"))
            ScriviTesto(pdf, c[9], c[10], t, 6, QVariant(QStringLiteral("Y")), 1);
        ScriviTesto(pdf, c[10], c[11], t, 6, QVariant(Testo(rs, iTcode)), 1);

        const auto altro = ricerche.altroUso(rs.value(iIdModello).toInt(), profilo);
        if (altro)
            ScriviTesto(pdf, c[11], c[12], t, 6, QVariant(*altro), 1);
        else
            pdf.DrawBitmapClone(c[11] + 25, arrotonda(t / kScala + 2), freccia.Larghezza, freccia.Altezza,
                                freccia.IDBitmap);

        const QVariant transponder = rs.value(iTransponder);
        const auto codiceDitta = [&](int ditta) {
            if (transponder.isNull())
                return QStringLiteral("-");
            return ricerche.codici.value(Ricerche::chiave(profilo, transponder.toInt(), ditta), QStringLiteral("-"));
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

    std::vector<VoceMarcheGuida> elenco;
    if (g.dbGenera) {
        if (auto rs = g.dbGenera->openRecordset(SqlMarcheGuida(pagina), db::dbOpenSnapshot)) {
            for (; !rs->eof(); rs->moveNext())
                elenco.push_back({rs->value(0).toInt(), rs->value(1).toString(), rs->value(2).toString()});
        }
    }

    if (elenco.empty()) {
        // No car on the page: an empty band under the header.
        pdf.SetBrushAttr(0, kGrigio);
        pdf.SetPenAttr(1, 0, kGrigio);
        pdf.Rectangle(0, kPrimaRiga, arrotonda(kLarghezzaPagina * kScala - 1), 40);
        LineaOrizzontale(pdf, 120, 2);
        LineaOrizzontale(pdf, 160, 2);
    } else {
        db::Database& db = *g.dbGenera;
        const bool prima = Esiste(db, SqlMarcaIdSuPagina(elenco.front().idMarca, pagina - 2));
        // The last make is the one the walk ends with: the list's last entry's.
        const bool ultima = Esiste(db, SqlMarcaNomeSuPagina(elenco.back().marca, pagina + 2));
        const auto limiti = LimitiMarche(elenco, prima, ultima);
        if (auto rs = db.openRecordset(SqlSelezioneGuida(categoria, pagina, limiti), db::dbOpenSnapshot);
            rs && !rs->eof())
            DisegnaRighe(g, c, *rs, pagina);
    }

    DisegnaRettangolo(pdf, 0, 0, kLarghezzaPaginaKit, kAltezzaPaginaKit);
    pdf.EndPage();
    ++g.NumPagina;
}

} // namespace generator
