// The catalogue index: grouping a profile's pages into lines that fit half a column,
// letter boxes, columns and pages, and the pages drawn on the recording kit.

#include "core/modulomain.h"
#include "generator/generazione.h"
#include "generator/indicecolonne.h"
#include "platform/engine.h"
#include "platform/pdfkit_recording.h"
#include "support/catalogo_prova.h"
#include "support/esito_prova.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace generator;
using pdfkit::RecordingPdfKit;

namespace {

// Profiles of digits get no letter box: a plain run of lines.
std::vector<VoceIndice> cifre(int quante)
{
    std::vector<VoceIndice> v;
    for (int i = 0; i < quante; ++i)
        v.push_back({QString::number(1000 + i), QStringLiteral("9")});
    return v;
}

QString posto(const PostoIndice& p)
{
    return QStringLiteral("%1 p%2 c%3 r%4 %5 %6")
        .arg(p.tipo == PostoIndice::Lettera ? "box" : "line")
        .arg(p.pagina)
        .arg(p.colonna)
        .arg(p.riga)
        .arg(p.profilo, p.pagine)
        .simplified();
}

// The index page frame, golden: stripes, title band and title, frames, column rules
// and heads, the footer bar and number on the outer side.
QStringList cornice(int numero, int barra)
{
    QStringList t{QStringLiteral("StartPageEx(1150, 1652, 0)"), QStringLiteral("SetBrushAttr(0, 0xCCCCCC)"),
                  QStringLiteral("SetPenAttr(1, 0, 0xCCCCCC)")};
    for (int i = 2; i <= 40; ++i)
        t << QStringLiteral("Rectangle(0, %1, 1168, 20)").arg(40 * i);
    t << QStringLiteral("Rectangle(0, 0, 1167, 60)") << QStringLiteral("SetTextAttr(\"Arial\", 18, 1, 0, 0)")
      << QStringLiteral("TextOut(528, 3, \"INDEX\")");
    t << QStringLiteral("SetPenAttr(0, 2, 0x000000)") << QStringLiteral("MoveTo(0, 41)")
      << QStringLiteral("LineTo(1167, 41)") << QStringLiteral("LineTo(1167, 60)") << QStringLiteral("LineTo(0, 60)")
      << QStringLiteral("LineTo(0, 41)");
    t << QStringLiteral("SetPenAttr(0, 2, 0x000000)") << QStringLiteral("MoveTo(0, 0)")
      << QStringLiteral("LineTo(1167, 0)") << QStringLiteral("LineTo(1167, 1677)") << QStringLiteral("LineTo(0, 1677)")
      << QStringLiteral("LineTo(0, 0)");
    t << QStringLiteral("SetTextAttr(\"Arial\", 8, 1, 0, 0)");
    const int x[4] = {0, 292, 584, 876}, ref[4] = {5, 297, 589, 881}, pag[4] = {151, 443, 735, 1027};
    for (int k = 0; k < 4; ++k)
        t << QStringLiteral("SetPenAttr(0, 2, 0x000000)") << QStringLiteral("MoveTo(%1, 41)").arg(x[k])
          << QStringLiteral("LineTo(%1, 1636)").arg(x[k]) << QStringLiteral("TextOut(%1, 42, \"REF.\")").arg(ref[k])
          << QStringLiteral("TextOut(%1, 42, \"PAG.\")").arg(pag[k]);
    t << QStringLiteral("SetTextAttr(\"Arial\", 15, 0, 0, 0)")
      << QStringLiteral("DrawBitmapClone(0, 1612, 1148, 40, %1)").arg(barra);
    // "5" is 17 wide at size 15: centred over the last 25 mm, (1003 + 65.25) x 1.015;
    // "6" over the first 25 mm, 65.25 x 1.015.
    t << QStringLiteral("TextOut(%1, 1644, \"%2\")").arg(numero % 2 ? 1084 : 66).arg(numero);
    t << QStringLiteral("SetPenAttr(0, 2, 0x000000)") << QStringLiteral("MoveTo(0, 1637)")
      << QStringLiteral("LineTo(1167, 1637)") << QStringLiteral("LineTo(1167, 1677)")
      << QStringLiteral("LineTo(0, 1677)") << QStringLiteral("LineTo(0, 1637)");
    return t;
}

} // namespace

class TestIndice : public QObject {
    Q_OBJECT

    QTemporaryDir cartella;

    // A run state on the recording kit, with INDICE filled from (profile, page) pairs.
    std::unique_ptr<Generazione> run(const QList<QPair<QString, int>>& righe, int numPagina)
    {
        auto g = std::make_unique<Generazione>(std::make_unique<RecordingPdfKit>());
        static int n = 0;
        VO_VALORE_O(g->dbGenera, db::Database::create(cartella.filePath(QStringLiteral("i%1.xdb").arg(++n))), {});
        if (!g->dbGenera || !prova::creaStruttura(*g->dbGenera))
            return nullptr;
        g->dbGenera->beginTrans();
        for (const auto& [profilo, pag] : righe)
            g->dbGenera->execute(
                QStringLiteral("INSERT INTO INDICE (PROFILO, PAG) VALUES (%1, %2)").arg(db::sqlText(profilo)).arg(pag));
        g->dbGenera->commitTrans();
        g->NumPagina = qint16(numPagina);
        g->ImmaginiRegistrate = true;
        g->ImmBarraPagSx = {40, 1148, 7};
        g->ImmBarraPagDx = {40, 1148, 8};
        return g;
    }
    static RecordingPdfKit& kit(Generazione& g) { return static_cast<RecordingPdfKit&>(g.PDF()); }

private slots:
    void initTestCase() { TitoloIndice = QStringLiteral("INDEX"); }

    // The width rule: Arial regular at 12.4 points, 96 per inch. Pages join a line
    // while the joined text stays below half a column (143.8125); a further page starts
    // a new line of the same profile. Profiles compare exactly.
    void raggruppa()
    {
        QCOMPARE(LarghezzaPagineIndice(QStringLiteral("100 - 101 - 102")), 112);
        QCOMPARE(LarghezzaPagineIndice(QStringLiteral("100 - 101 - 102 - 103")), 154);
        RaccoltaIndice r;
        for (const char* p : {"3", "7", "12"})
            r.aggiungi(QStringLiteral("AB1"), QString::fromLatin1(p));
        for (int p = 100; p <= 104; ++p)
            r.aggiungi(QStringLiteral("AB2"), QString::number(p));
        r.aggiungi(QStringLiteral("ab2"), QStringLiteral("5"));
        QStringList voci;
        for (const VoceIndice& v : r.voci())
            voci << v.Profilo + u'|' + v.Pagine;
        QCOMPARE(voci, (QStringList{"AB1|3 - 7 - 12", "AB2|100 - 101 - 102", "AB2|103 - 104", "ab2|5"}));
    }

    // Where lines and letter boxes go.
    void disponi_data()
    {
        QTest::addColumn<std::vector<VoceIndice>>("voci");
        QTest::addColumn<QStringList>("attesi"); // the places checked, from the first one on
        QTest::addColumn<int>("salta");          // places skipped before them
        QTest::newRow("a box per initial")
            << std::vector<VoceIndice>{{"AB1", "3"}, {"AB2", "4"}, {"BC1", "5"}}
            << QStringList{"box p0 c0 r3 A", "line p0 c0 r6 AB1 3", "line p0 c0 r7 AB2 4", "box p0 c0 r9 B",
                           "line p0 c0 r12 BC1 5"}
            << 0;
        QTest::newRow("digits get no box")
            << std::vector<VoceIndice>{{"1A", "3"}, {"2B", "4"}, {"AB1", "5"}}
            << QStringList{"line p0 c0 r3 1A 3", "line p0 c0 r4 2B 4", "box p0 c0 r5 A", "line p0 c0 r8 AB1 5"} << 0;
        QTest::newRow("continuation shows pages only")
            << std::vector<VoceIndice>{{"AB1", "1 - 2"}, {"AB1", "3"}}
            << QStringList{"box p0 c0 r3 A", "line p0 c0 r6 AB1 1 - 2", "line p0 c0 r7 3"} << 0;
        // 75 lines fill rows 3..77; the box due on row 78 moves to the next column.
        auto v = cifre(75);
        v.push_back({"AB1", "9"});
        QTest::newRow("box near the column foot")
            << v << QStringList{"line p0 c0 r77 1074 9", "box p0 c1 r3 A", "line p0 c1 r6 AB1 9"} << 74;
        // A profile continued at the top of the next column is named again there.
        v = cifre(77);
        v.push_back({"1076", "10"});
        v.push_back({"1076", "11"});
        QTest::newRow("profile repeated at a column top")
            << v << QStringList{"line p0 c0 r80 10", "line p0 c1 r3 1076 11"} << 77;
        // Four columns of 78 rows to a page.
        v = cifre(313);
        QTest::newRow("page split") << v << QStringList{"line p0 c3 r80 1311 9", "line p1 c0 r3 1312 9"} << 311;
    }
    void disponi()
    {
        QFETCH(std::vector<VoceIndice>, voci);
        QFETCH(QStringList, attesi);
        QFETCH(int, salta);
        QStringList visti;
        for (const PostoIndice& p : DisponiIndice(voci))
            visti << posto(p);
        QCOMPARE(visti.mid(salta), attesi);
    }

    // Golden trace of an index page split on the recording kit: page 5 (odd, right bar)
    // full with 312 lines, page 6 (even, left bar) with the 313th; NumPagina ends at 7.
    // A last line that fills the fourth column begins no empty page.
    void paginaDivisa()
    {
        QList<QPair<QString, int>> righe;
        for (int i = 0; i < 313; ++i)
            righe.append({QString::number(1000 + i), 9});
        auto g = run(righe, 5);
        QVERIFY(g);
        GeneraIndice(*g);
        const QStringList t = kit(*g).lines();
        QCOMPARE(t.mid(0, cornice(5, 8).size()), cornice(5, 8));
        const int fine1 = t.indexOf(QStringLiteral("EndPage()"));
        QCOMPARE(t.mid(fine1 - 3, 3), (QStringList{"SetTextAttr(\"Arial\", 8, 0, 0, 0)", "TextOut(881, 1602, \"1311\")",
                                                   "TextOut(1025, 1602, \"9\")"}));
        QCOMPARE(t.mid(fine1 + 1, cornice(6, 7).size()), cornice(6, 7));
        QCOMPARE(t.mid(fine1 + 1 + cornice(6, 7).size()),
                 (QStringList{"SetTextAttr(\"Arial\", 8, 0, 0, 0)", "TextOut(5, 62, \"1312\")",
                              "TextOut(149, 62, \"9\")", "EndPage()"}));
        QCOMPARE(g->NumPagina, qint16(7));

        auto pieno = run(righe.mid(0, 312), 5);
        GeneraIndice(*pieno);
        QCOMPARE(kit(*pieno).lines().count(QStringLiteral("EndPage()")), 1);
        QCOMPARE(pieno->NumPagina, qint16(6));
    }

    // INDICE read back: distinct pairs, pages 0 left out, pages ascending; the letter
    // box and the lines drawn. An INDICE without listed rows still gives one page.
    void leggeIndice()
    {
        auto g = run({{"AB1", 12}, {"AB1", 3}, {"AB1", 7}, {"AB1", 7}, {"AB1", 0}, {"ZZ", 0}}, 6);
        QVERIFY(g);
        GeneraIndice(*g);
        const QStringList t = kit(*g).lines();
        QCOMPARE(t.mid(cornice(6, 7).size()),
                 (QStringList{"SetBrushAttr(0, 0xFFFFFE)", "SetPenAttr(0, 1, 0x000000)", "Rectangle(0, 60, 292, 60)",
                              "SetTextAttr(\"Arial\", 20, 1, 0, 0)", "TextOut(132, 70, \"A\")",
                              "SetTextAttr(\"Arial\", 8, 0, 0, 0)", "TextOut(5, 122, \"AB1\")",
                              "TextOut(149, 122, \"3 - 7 - 12\")", "EndPage()"}));
        QCOMPARE(g->PB1().massimo(), 3);
        QCOMPARE(g->PB1().valore(), 3);

        auto vuoto = run({{"AB1", 0}}, 6);
        GeneraIndice(*vuoto);
        QCOMPARE(kit(*vuoto).lines(), cornice(6, 7) << QStringLiteral("EndPage()"));
        QCOMPARE(vuoto->NumPagina, qint16(7));
    }
};

QTEST_MAIN(TestIndice)
#include "test_indice.moc"
