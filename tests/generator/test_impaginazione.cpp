// The page plan: pages, rows and places of the blocks (covers, even starts, vehicle
// pages facing their guide pages, transponder-only runs) and the blocks' x in their rows.

#include "generator/impaginazione.h"

#include <QtTest>

#include <map>

using namespace generator;

namespace {

BloccoPagina b(int larghezza, const char* marca, int categoria = 1, int divisione = 3)
{
    return {larghezza, QString::fromLatin1(marca), categoria, divisione};
}

// "PAG/RIGA/NBR" of every block.
QStringList posti(const PianoPagine& p)
{
    QStringList r;
    for (const PostoBlocco& x : p.posti)
        r << QStringLiteral("%1/%2/%3").arg(x.PAG).arg(x.RIGA).arg(x.NBR);
    return r;
}

QList<int> xs(const PianoPagine& p)
{
    QList<int> r;
    for (const PostoBlocco& x : p.posti)
        r << x.POSBX;
    return r;
}

PianoPagine piano(const std::vector<BloccoPagina>& blocchi, std::map<int, int> copertine = {}, int numPagina = 1,
                  bool perCategoria = true)
{
    PianoPagine p = Impagina(blocchi, numPagina, perCategoria, [copertine](int c) {
        auto it = copertine.find(c);
        return it == copertine.end() ? 0 : it->second;
    });
    CalcolaPosizioniBlocchi(p, blocchi);
    return p;
}

} // namespace

class TestImpaginazione : public QObject {
    Q_OBJECT

private slots:
    void categoriesBeginOnEvenPagesAfterTheirCovers()
    {
        // From page 1: no cover gives page 2 (1 blank), one cover page 2, two covers
        // page 4 (1 blank, covers 2 and 3), three covers page 4.
        const int attesa[] = {2, 2, 4, 4};
        for (int k = 0; k < 4; ++k)
            QCOMPARE(piano({b(100, "A")}, {{1, k}}).posti[0].PAG, attesa[k]);

        // After a vehicle category ending on page 2 (guide page 3): no cover gives 4,
        // one cover (CATEGORIA_5, like a category with _5_1 and _5_3 missing) gives 6.
        QCOMPARE(posti(piano({b(100, "A", 2, 2), b(100, "B", 5)}, {})), QStringList({"2/1/1", "4/1/1"}));
        QCOMPARE(posti(piano({b(100, "A", 2, 2), b(100, "B", 5)}, {{5, 1}})), QStringList({"2/1/1", "6/1/1"}));
        // Covers with gaps (CATEGORIA_5, _5_1, _5_3): three pages reserved.
        QCOMPARE(posti(piano({b(100, "A", 2, 2), b(100, "B", 5)}, {{5, 3}})), QStringList({"2/1/1", "8/1/1"}));

        // An ordinary category ending on page 6: the next one without covers starts
        // on 8 (7 blank).
        std::vector<BloccoPagina> bl(5, b(971, "A", 1, 1));
        bl.push_back(b(100, "B", 3, 2));
        QCOMPARE(posti(piano(bl)), QStringList({"2/1/1", "3/1/1", "4/1/1", "5/1/1", "6/1/1", "8/1/1"}));
    }

    void fullRowsMoveOnAndFullPagesSkipTheGuidePage()
    {
        // Vehicle category, two rows per page: the third row goes to page 4 (3 is the
        // guide page); another category with one row per page goes to the next page.
        QCOMPARE(posti(piano({b(1150, "A", 2, 2), b(1150, "B", 2, 2), b(1150, "C", 2, 2)})),
                 QStringList({"2/1/1", "2/2/1", "4/1/1"}));
        QCOMPARE(posti(piano({b(971, "A", 1, 1), b(971, "B", 1, 1)})), QStringList({"2/1/1", "3/1/1"}));

        // A block that exactly fills the rest of the row starts a new one.
        QCOMPARE(posti(piano({b(500, "A"), b(471, "B")})), QStringList({"2/1/1", "2/2/1"}));
        QCOMPARE(posti(piano({b(500, "A"), b(470, "B")})), QStringList({"2/1/1", "2/1/2"}));

        // The first two blocks of a brand stay together; the third is tested alone.
        QCOMPARE(posti(piano({b(400, "A"), b(300, "B"), b(300, "B")})), QStringList({"2/1/1", "2/2/1", "2/2/2"}));
        QCOMPARE(posti(piano({b(400, "A"), b(300, "B"), b(300, "C")})), QStringList({"2/1/1", "2/1/2", "2/2/1"}));
        QCOMPARE(posti(piano({b(100, "A"), b(300, "B"), b(300, "B"), b(300, "B")})),
                 QStringList({"2/1/1", "2/1/2", "2/1/3", "2/2/1"}));
    }

    void rowsAreSpreadWithGapsAndShiftedOnLeftPages()
    {
        // Width 971, sum 800, 3 blocks, 2 brand changes: gap round(171 / 5) = 34. Page 2
        // is a left-hand page: every x moves past the side column (+179.655, rounded).
        PianoPagine p = piano({b(300, "A"), b(200, "A"), b(300, "B")});
        QCOMPARE(xs(p), QList<int>({214, 548, 816}));
        QCOMPARE(p.righe[2][1].Blocchi, 3);
        QCOMPARE(p.righe[2][1].LarghezzaTotale, 800);
        QCOMPARE(p.righe[2][1].CambiMarca, 2);
        QCOMPARE(p.posti[0].POSBY, 42);

        // A block wider than the row is centred and reaches past both ends:
        // gap round(-14.5) = -14; unshifted on the right-hand page 3.
        p = piano({b(1000, "A", 1, 1), b(1000, "B", 1, 1)});
        QCOMPARE(posti(p), QStringList({"2/1/1", "3/1/1"}));
        QCOMPARE(xs(p), QList<int>({166, -14}));

        // Vehicle pages have no side column: one block centred on the whole width.
        QCOMPARE(xs(piano({b(150, "A", 2, 2)})), QList<int>({500}));

        // A block of width 0 still takes its place and its gaps.
        // (gap round(485.5) = 486, page 2: 486 + 179.655 gives 666)
        QCOMPARE(xs(piano({b(0, "A", 1, 1)}, {}, 2)), QList<int>({666}));
    }

    void transponderOnlyRunsIgnoreCategories()
    {
        // The first block lands on the page handed over, even when it is wider than the
        // row; a change of category neither ends the row nor the page while the rows
        // per page stay the same.
        QCOMPARE(posti(piano({b(1200, "A", 2, 2), b(100, "B", 7, 2), b(100, "C", 7, 2), b(1100, "D", 8, 2)},
                             {{2, 5}, {7, 5}}, 4, false)),
                 QStringList({"4/1/1", "4/2/1", "4/2/2", "6/1/1"}));
        // A page is drawn with the rows per page of its first row, so a block whose
        // category has other rows per page begins a new page: no row lies below the
        // foot of a page drawn with fewer rows (B's third row would, on a page of 2).
        const PianoPagine p = piano({b(1200, "A", 2, 2), b(100, "B", 7, 3), b(100, "C", 7, 3), b(1100, "D", 8, 1)},
                                    {{2, 5}, {7, 5}}, 4, false);
        QCOMPARE(posti(p), QStringList({"4/1/1", "6/1/1", "6/1/2", "8/1/1"}));
        QCOMPARE(p.posti[0].POSBX, -25);
        QCOMPARE(posti(piano({b(900, "A", 2, 1), b(900, "B", 7, 3), b(900, "C", 7, 3), b(900, "D", 7, 3),
                              b(900, "E", 7, 3)},
                             {}, 2, false)),
                 QStringList({"2/1/1", "4/1/1", "4/2/1", "4/3/1", "6/1/1"}));
    }

    void anyNumberOfBlocksAndPages()
    {
        // 30000 blocks of a full row each, three rows a page: 10000 pages, no block lost.
        const std::vector<BloccoPagina> bl(30000, b(971, "A", 1, 3));
        int passi = 0;
        PianoPagine p = Impagina(
            bl, 1, true, [](int) { return 0; }, [&] { ++passi; });
        CalcolaPosizioniBlocchi(p, bl, [&] { ++passi; });
        QCOMPARE(passi, 60000);
        QCOMPARE(p.UltimaPagina, 10001);
        QCOMPARE(p.posti.back().PAG, 10001);
        QCOMPARE(p.posti.back().RIGA, 3);
        QCOMPARE(p.posti.back().POSBX, 0);
        QCOMPARE(p.posti[29996].POSBX, 180);
    }
};

QTEST_MAIN(TestImpaginazione)
#include "test_impaginazione.moc"
