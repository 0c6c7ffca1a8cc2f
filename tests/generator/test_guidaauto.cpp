// The car application guide page on the recording kit: header, the page's makes and
// their bounds on the neighbouring catalogue pages, make bands and lines, the cells
// of a line, and the page foot.

#include "generator/generazione.h"
#include "generator/guidaautosql.h"
#include "platform/engine.h"
#include "platform/pdfkit_recording.h"
#include "support/catalogo_prova.h"
#include "support/esito_prova.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace generator;
using pdfkit::RecordingPdfKit;

namespace {

struct Auto {
    int categoria = 2, uso = 2, pagina = 12, idMarca = 1;
    QString marca = QStringLiteral("AQUILA");
    int idModello = 101;
    QString modello = QStringLiteral("300");
    QVariant da = 1996, a = 2004;
    QString profilo = QStringLiteral("FT1");
    QString testa = QStringLiteral("-");
    int transponder = 3;
};

// The catalogue with the three vehicle-guide queries as plain tables, so that each row
// a test adds is exactly what the guide reads (start-up creates those queries; a fresh
// structure has none of them).
bool creaTabelle(db::Database& db)
{
    return prova::creaStruttura(db)
           && prova::creaTabella(db, QStringLiteral("QGuidaAuto_OLD"),
                                 QStringLiteral("IDMARCAAUTO:L MARCAAUTO:T50 MODAUTO:T50 IDUTILIZZO:L PPAGINA:L"))
           && prova::creaTabella(db, QStringLiteral("QGuidaAuto"),
                                 QStringLiteral(
                                     "IDCATEGORIACAT:L IDUTILIZZO:L PPAGINA:L IDMARCAAUTO:L MARCAAUTO:T50 "
                                     "IDMODAUTO:L MODAUTO:T50 ANNODA:L ANNOA:L PROFILO:T50 HEAD:T50 TIPO:T50 "
                                     "DUPV21:T50 V21:T50 V21_DECRYPT:T50 V32_SOLVENA:T50 TCODE:T50 "
                                     "IDTRANSPONDER:L"))
           && prova::creaTabella(db, QStringLiteral("QGuidaAuto_Comp"),
                                 QStringLiteral("PROFILO:T50 IDTRANSPONDER:L IDDITTA_COMP:L COMPARATIVO:T50"));
}

QString numeroONull(const QVariant& v) { return v.isNull() ? QStringLiteral("NULL") : v.toString(); }

bool aggiungi(db::Database& db, const Auto& r)
{
    return db.execute(QStringLiteral("INSERT INTO QGuidaAuto_OLD VALUES (%1, %2, %3, %4, %5)")
                          .arg(r.idMarca)
                          .arg(db::sqlText(r.marca), db::sqlText(r.modello))
                          .arg(r.uso)
                          .arg(r.pagina))
           && db.execute(QStringLiteral("INSERT INTO QGuidaAuto VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, "
                                        "'FISSO', 'SI', 'V', 'VD', 'VS', 'TC', %12)")
                             .arg(r.categoria)
                             .arg(r.uso)
                             .arg(r.pagina)
                             .arg(r.idMarca)
                             .arg(db::sqlText(r.marca))
                             .arg(r.idModello)
                             .arg(db::sqlText(r.modello), numeroONull(r.da), numeroONull(r.a), db::sqlText(r.profilo),
                                  db::sqlText(r.testa))
                             .arg(r.transponder));
}

// The texts written, with their y, in order.
QStringList testi(const QStringList& righe)
{
    static const QRegularExpression re(QStringLiteral("^TextOut\\(\\d+, (\\d+), (\".*\")\\)$"));
    QStringList r;
    for (const QString& l : righe)
        if (const auto m = re.match(l); m.hasMatch())
            r << m.captured(1) + u' ' + m.captured(2);
    return r;
}

QStringList filtra(const QStringList& righe, const QStringList& prefissi)
{
    QStringList r;
    for (const QString& l : righe)
        for (const QString& p : prefissi)
            if (l.startsWith(p)) {
                r << l;
                break;
            }
    return r;
}

} // namespace

class TestGuidaAuto : public QObject {
    Q_OBJECT

    QTemporaryDir cartella;
    int n = 0;

    std::unique_ptr<Generazione> run(const QVector<Auto>& righe)
    {
        auto g = std::make_unique<Generazione>(std::make_unique<RecordingPdfKit>());
        VO_VALORE_O(g->dbGenera, db::Database::create(cartella.filePath(QStringLiteral("g%1.xdb").arg(++n))), {});
        if (!g->dbGenera || !creaTabelle(*g->dbGenera))
            return nullptr;
        g->dbGenera->beginTrans();
        for (const Auto& r : righe)
            if (!aggiungi(*g->dbGenera, r))
                return nullptr;
        g->dbGenera->commitTrans();
        g->ImmaginiRegistrate = true;
        for (int i = 0; i < 26; ++i)
            g->ImmGAuto[std::size_t(i)] = {30, 40, 100 + i};
        g->ImmGAutoFreccia = {8, 20, 9};
        g->ImmBarraPagDx = {40, 1148, 8};
        g->NumPagina = 13;
        return g;
    }
    static QStringList righe(Generazione& g) { return static_cast<RecordingPdfKit&>(g.PDF()).lines(); }

private slots:
    void colonne()
    {
        const auto c = ColonneGuidaCalcolate();
        QCOMPARE(std::vector<int>(c.begin(), c.end()),
                 (std::vector<int>{0, 159, 230, 324, 401, 460, 519, 578, 650, 722, 794, 866, 938, 1032, 1150}));
    }

    // The fixed parts of guide page 13 (catalogue page 12, category 7) and, with no car
    // on the page, the empty band; the page ends with its border and NumPagina rises.
    // The titles' boxes reach down to the column pictures, so three lines show, and
    // "application", wider than its box, gets its column's whole width.
    void intestazioneEFasciaVuota()
    {
        auto g = run({});
        QVERIFY(g);
        GeneraGuidaAuto(*g, 12, 7);
        const QStringList t = righe(*g);
        QCOMPARE(t.first(), QStringLiteral("StartPageEx(1150, 1652, 0)"));
        QCOMPARE(filtra(t, {"TextRect"}),
                 (QStringList{
                     "TextRect(0, 10, 153, 45, \"For:\", 0, 1)", "TextRect(161, 10, 64, 45, \"Year\", 0, 1)",
                     "TextRect(233, 10, 87, 45, \"ZT reference\", 0, 1)",
                     "TextRect(329, 10, 70, 45, \"HX Head\", 0, 1)",
                     "TextRect(407, 10, 52, 45, \"Transp.  type\", 0, 1)", "TextRect(467, 10, 52, 45, \"ID\", 0, 1)",
                     "TextRect(527, 10, 52, 45, \"V21\", 0, 1)", "TextRect(587, 10, 65, 45, \"V21 + Korvina\", 0, 1)",
                     "TextRect(660, 10, 65, 45, \"V32 Korvina Solvena\", 0, 1)",
                     "TextRect(733, 10, 65, 45, \"V32\\r\\n+\\r\\nHX60\", 0, 1)",
                     "TextRect(806, 10, 65, 45, \"Original device\", 0, 1)",
                     "TextRect(879, 10, 71, 45, \"Various application\", 0, 1)",
                     "TextRect(952, 10, 190, 45, \"Cross reference of substitute\\r\\n(where available)\", 0, 1)"}));
        // Column pictures, unscaled x: column 0 and 11 by category 7 (21 and 15).
        const QStringList figure = filtra(t, {"DrawBitmapClone"});
        QCOMPARE(figure.size(), 15);
        QCOMPARE(figure[0], QStringLiteral("DrawBitmapClone(60, 25, 40, 30, 121)"));
        QCOMPARE(figure[11], QStringLiteral("DrawBitmapClone(882, 55, 40, 30, 115)"));
        QCOMPARE(figure[13], QStringLiteral("DrawBitmapClone(1071, 55, 40, 30, 113)"));
        QCOMPARE(figure[14], QStringLiteral("DrawBitmapClone(0, 1612, 1148, 40, 8)"));
        // Page number 13, measured at 18 over the last 25 mm.
        QVERIFY(t.contains(QStringLiteral("TextOut(1073, 1644, \"13\")")));
        QCOMPARE(t.mid(t.indexOf(QStringLiteral("TextOut(1073, 1644, \"13\")")) + 1),
                 (QStringList{"SetBrushAttr(0, 0xCCCCCC)", "SetPenAttr(1, 0, 0xCCCCCC)", "Rectangle(0, 120, 1167, 40)",
                              "SetPenAttr(0, 2, 0x000000)", "MoveTo(0, 120)", "LineTo(1185, 120)",
                              "SetPenAttr(0, 2, 0x000000)", "MoveTo(0, 160)", "LineTo(1185, 160)",
                              "SetPenAttr(0, 2, 0x000000)", "MoveTo(0, 0)", "LineTo(1167, 0)", "LineTo(1167, 1677)",
                              "LineTo(0, 1677)", "LineTo(0, 0)", "EndPage()"}));
        // The grid: 13 column rules from the top, two half-column rules from row 1.
        QCOMPARE(filtra(t, {"MoveTo"}).mid(0, 15).last(), QStringLiteral("MoveTo(1047, 120)"));
        QCOMPARE(g->NumPagina, qint16(14));
    }

    // The cells of a line: model, years, key code, head, transponder and devices,
    // "Y" for a head other than HX30, the other key of the model or the arrow, the
    // codes of firms 2 and 6 or "-".
    void celle()
    {
        Auto a;
        Auto altro = a;
        altro.uso = 3;
        altro.profilo = QStringLiteral("FT9");
        Auto hx30 = a;
        hx30.idModello = 102;
        hx30.modello = QStringLiteral("ALBATROS");
        hx30.da = 0;
        hx30.a = QVariant();
        hx30.testa = QStringLiteral("HX30");
        Auto smart = a;
        smart.idModello = 103;
        smart.modello = QStringLiteral("Ardea");
        smart.pagina = 0;
        smart.profilo = QStringLiteral("ft-smart");
        smart.testa = QString();
        auto g = run({a, altro, hx30, smart});
        g->dbGenera->execute(QStringLiteral("INSERT INTO QGuidaAuto_Comp VALUES ('FT1', 3, 2, 'SL33')"));
        g->dbGenera->execute(QStringLiteral("INSERT INTO QGuidaAuto_Comp VALUES ('FT1', 4, 6, 'JM44')"));
        GeneraGuidaAuto(*g, 12, 2);
        const QStringList t = righe(*g);
        QCOMPARE(testi(t).mid(1),
                 (QStringList{"163 \"300\"",       "163 \"96\"",    "163 \"04\"",    "163 \"FT1\"",  "163 \"FISSO\"",
                              "163 \"SI\"",        "163 \"V\"",     "163 \"VD\"",    "163 \"VS\"",   "163 \"Y\"",
                              "163 \"TC\"",        "163 \"FT9\"",   "163 \"SL33\"",  "163 \"-\"",    "183 \"ALBATROS\"",
                              "183 \"-\"",         "183 \"-\"",     "183 \"FT1\"",   "183 \"HX30\"", "183 \"FISSO\"",
                              "183 \"SI\"",        "183 \"V\"",     "183 \"VD\"",    "183 \"VS\"",   "183 \"TC\"",
                              "183 \"SL33\"",      "183 \"-\"",     "203 \"Ardea\"", "203 \"96\"",   "203 \"04\"",
                              "203 \"Smart key\"", "203 \"FISSO\"", "203 \"SI\"",    "203 \"V\"",    "203 \"VD\"",
                              "203 \"VS\"",        "203 \"TC\"",    "203 \"-\"",     "203 \"-\""}));
        // The arrow where no other key is known: column 11 + 25, t / 1.015 + 2.
        QCOMPARE(filtra(t, {"DrawBitmapClone(891"}),
                 (QStringList{"DrawBitmapClone(891, 182, 20, 8, 9)", "DrawBitmapClone(891, 202, 20, 8, 9)"}));
        // The band with the make, the first line under it thick, the next ones thin, and
        // the bottom line of the last.
        QCOMPARE(filtra(t, {"Rectangle", "TextRect(5, ", "MoveTo(0, 1", "MoveTo(0, 2", "SetPenAttr(0, 1,"}),
                 (QStringList{"Rectangle(0, 120, 1167, 40)", "MoveTo(0, 120)",
                              "TextRect(5, 128, 1150, 40, \"AQUILA\", 0, 0)", "MoveTo(0, 160)",
                              "SetPenAttr(0, 1, 0x000000)", "MoveTo(0, 180)", "SetPenAttr(0, 1, 0x000000)",
                              "MoveTo(0, 200)", "SetPenAttr(0, 1, 0x000000)", "MoveTo(0, 220)"}));
    }

    // Extra lines of keys printed on no page: with the make only on this page every
    // model is taken, whether its name begins with a digit, a capital or a small letter
    // ("_" lies below them all in the database's text order); with the make also on the
    // previous and the next catalogue page, from the page's first to its last model.
    void limitiDeiModelli_data()
    {
        QTest::addColumn<bool>("precedente");
        QTest::addColumn<bool>("seguente");
        QTest::addColumn<QStringList>("modelli");
        QTest::newRow("make on this page only")
            << false << false << QStringList{"\"128\"", "\"300\"", "\"Ardea\"", "\"Cirro\"", "\"eAquila\""};
        QTest::newRow("also on page 10") << true << false
                                         << QStringList{"\"300\"", "\"Ardea\"", "\"Cirro\"", "\"eAquila\""};
        QTest::newRow("also on page 14") << false << true
                                         << QStringList{"\"128\"", "\"300\"", "\"Ardea\"", "\"Cirro\""};
        QTest::newRow("on both") << true << true << QStringList{"\"300\"", "\"Ardea\"", "\"Cirro\""};
    }
    void limitiDeiModelli()
    {
        QFETCH(bool, precedente);
        QFETCH(bool, seguente);
        QFETCH(QStringList, modelli);
        Auto a;
        Auto b = a;
        b.modello = QStringLiteral("Cirro");
        b.idModello = 104;
        QVector<Auto> r{a, b};
        for (const char* m : {"128", "Ardea", "eAquila"}) {
            Auto x = a;
            x.pagina = 0;
            x.modello = QString::fromLatin1(m);
            x.profilo = QStringLiteral("FT7");
            r << x;
        }
        Auto altrove = a;
        altrove.categoria = 7; // another category: never on this page
        altrove.pagina = 0;
        altrove.modello = QStringLiteral("Ardea 2");
        r << altrove;
        if (precedente) {
            Auto p = a;
            p.pagina = 10;
            r << p;
        }
        if (seguente) {
            Auto s = a;
            s.pagina = 14;
            r << s;
        }
        auto g = run(r);
        GeneraGuidaAuto(*g, 12, 2);
        // The model is the first text of each line.
        QStringList primi;
        for (const QString& l : testi(righe(*g))) {
            static const QRegularExpression riga(QStringLiteral("^(\\d+) (.*)$"));
            const auto m = riga.match(l);
            const int y = m.captured(1).toInt();
            if (y >= 163 && y < 1600 && (y - 163) % 20 == 0 && !primi.isEmpty()
                && primi.last().startsWith(m.captured(1) + u' '))
                continue;
            if (y >= 163 && y < 1600 && (y - 163) % 20 == 0)
                primi << l;
        }
        QStringList nomi;
        for (const QString& l : primi)
            nomi << l.section(u' ', 1);
        QCOMPARE(nomi, modelli);
    }

    // A make band goes only where its first line fits above the footer bar: with 70
    // lines of a first make the second make's band lies at counter 72 and its first
    // line at 74; with 71 lines the band would push its line onto the footer bar, so
    // neither is drawn. Rows left over are printed on no page.
    void fasciaVersoIlPiede_data()
    {
        QTest::addColumn<int>("primi");
        QTest::addColumn<QStringList>("coda");
        QTest::newRow("band at 72") << 70
                                    << QStringList{"Rectangle(0, 1560, 1167, 40)", "MoveTo(0, 1560)",
                                                   "TextRect(5, 1568, 1150, 40, \"BORA\", 0, 0)", "MoveTo(0, 1600)",
                                                   "MoveTo(0, 1620)"};
        QTest::newRow("band due at 73") << 71 << QStringList{"MoveTo(0, 1560)", "MoveTo(0, 1580)"};
    }
    void fasciaVersoIlPiede()
    {
        QFETCH(int, primi);
        QFETCH(QStringList, coda);
        QVector<Auto> r;
        for (int i = 0; i < primi; ++i) {
            Auto a;
            a.idModello = 1000 + i;
            a.modello = QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0'));
            r << a;
        }
        for (int i = 0; i < 5; ++i) {
            Auto b;
            b.idMarca = 2;
            b.marca = QStringLiteral("BORA");
            b.idModello = 2000 + i;
            b.modello = QStringLiteral("B%1").arg(i);
            r << b;
        }
        auto g = run(r);
        GeneraGuidaAuto(*g, 12, 2);
        const QStringList t = righe(*g);
        const QStringList orizzontali = filtra(t, {"Rectangle(0, 1", "TextRect(5, ", "MoveTo(0, 1"});
        QCOMPARE(orizzontali.mid(orizzontali.size() - coda.size()), coda);
        // Nothing is written below the last row but the page number.
        for (const QString& l : testi(t))
            QVERIFY2(l.section(u' ', 0, 0).toInt() < 1620 || l == QLatin1String("1644 \"13\""), qPrintable(l));
        const QStringList piede{"SetPenAttr(0, 1, 0x000000)",
                                QStringLiteral("MoveTo(0, %1)").arg(coda.last().mid(10, 4)),
                                QStringLiteral("LineTo(1185, %1)").arg(coda.last().mid(10, 4)),
                                "SetPenAttr(0, 2, 0x000000)",
                                "MoveTo(0, 0)",
                                "LineTo(1167, 0)",
                                "LineTo(1167, 1677)",
                                "LineTo(0, 1677)",
                                "LineTo(0, 0)",
                                "EndPage()"};
        QCOMPARE(t.mid(t.size() - piede.size()), piede);
        if (primi == 70) {
            // Golden: the band at counter 72 and the start of its first line at 74.
            const int i = t.indexOf(QStringLiteral("Rectangle(0, 1560, 1167, 40)"));
            QCOMPARE(t.mid(i, 11),
                     (QStringList{"Rectangle(0, 1560, 1167, 40)", "SetPenAttr(0, 2, 0x000000)", "MoveTo(0, 1560)",
                                  "LineTo(1185, 1560)", "SetTextAttr(\"Arial\", 12, 0, 0, 0)",
                                  "TextRect(5, 1568, 1150, 40, \"BORA\", 0, 0)", "SetPenAttr(0, 2, 0x000000)",
                                  "MoveTo(0, 1600)", "LineTo(1185, 1600)", "SetTextAttr(\"Arial\", 6, 1, 0, 0)",
                                  "TextOut(5, 1603, \"B0\")"}));
            QVERIFY(!t.join(u'\n').contains(QLatin1String("\"B1\"")));
        }
    }

    // Names with quotes are compared as values: a make "D'ORO" whose models run from
    // "_" to "X'Y" takes its key-less models within those bounds only.
    void letterali()
    {
        Auto a;
        a.marca = QStringLiteral("D'ORO");
        a.profilo = QStringLiteral("O'K");
        a.modello = QStringLiteral("X'Y");
        Auto dentro = a;
        dentro.pagina = 0;
        dentro.idModello = 102;
        dentro.modello = QStringLiteral("Mo'");
        Auto fuori = dentro;
        fuori.idModello = 103;
        fuori.modello = QStringLiteral("Z'Z");
        Auto seguente = a;
        seguente.pagina = 14;
        auto g = run({a, dentro, fuori, seguente});
        GeneraGuidaAuto(*g, 12, 2);
        const QStringList t = righe(*g);
        QVERIFY(t.contains(QStringLiteral("TextRect(5, 128, 1150, 40, \"D'ORO\", 0, 0)")));
        QVERIFY(t.contains(QStringLiteral("TextOut(5, 163, \"Mo'\")")));
        QVERIFY(t.contains(QStringLiteral("TextOut(5, 183, \"X'Y\")")));
        QVERIFY(!t.join(u'\n').contains(QLatin1String("Z'Z")));
    }
};

QTEST_MAIN(TestGuidaAuto)
#include "test_guidaauto.moc"
