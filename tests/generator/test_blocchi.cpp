// The five block arrangements: positions of the front and profile pictures inside a
// block, and the block's width.

#include "generator/blocchi.h"

#include <QtTest>

using namespace generator;

namespace {

DatiBlocco blocco(int PH, int PW, int FH, int FW, std::vector<int> larghezze, int divisione = 3)
{
    DatiBlocco b;
    b.AltezzaProfilo = PH;
    b.LarghezzaProfilo = PW;
    b.AltezzaFronte = FH;
    b.LarghezzaFronte = FW;
    b.Divisione = divisione;
    b.larghezze = std::move(larghezze);
    return b;
}

// "x,y" of every profile.
QStringList profili(const Disposizione& d)
{
    QStringList r;
    for (const PosizioneRiga& p : d.righe)
        r << QStringLiteral("%1,%2").arg(p.POSPX).arg(p.POSPY);
    return r;
}

} // namespace

class TestBlocchi : public QObject {
    Q_OBJECT

private slots:
    void lateraleFillsColumnsDownToTheUsableRowHeight()
    {
        // Usable height 509, 784 and 1610 for 3, 2 and 1 rows per page: a column keeps
        // a second profile exactly while 2 x PH <= H - 3.
        struct Caso {
            int divisione, PH, perColonna;
        };
        const Caso casi[] = {{3, 253, 2}, {3, 254, 1}, {2, 390, 2}, {2, 391, 1}, {1, 803, 2}, {1, 804, 1}};
        for (const Caso& c : casi) {
            const Disposizione d = DisponiLaterale(blocco(c.PH, 50, 999, 100, {50, 50, 50}, c.divisione));
            const QString atteso = c.perColonna == 2 ? QStringLiteral("103,3 103,%1 153,3").arg(3 + c.PH)
                                                     : QStringLiteral("103,3 153,3 203,3");
            QCOMPARE(profili(d).join(u' '), atteso);
            QCOMPARE(d.LarghezzaBlocco, 100 + (c.perColonna == 2 ? 2 : 3) * 50 + 6);
        }
        // The front sits at (3, 3) on every row; a narrower profile is centred in its
        // cell, by a half pixel when the difference is odd.
        const Disposizione d = DisponiLaterale(blocco(40, 50, 10, 100, {50, 39}));
        QCOMPARE(d.righe[1].POSFX, 3.0);
        QCOMPARE(d.righe[1].POSFY, 3.0);
        QCOMPARE(d.righe[1].POSPX, 108.5);
    }

    void grigliaCentresTheFrontOrTheGrid()
    {
        // Four profiles: three columns, the fourth starts a second grid row at x0.
        Disposizione d = DisponiGriglia(blocco(30, 40, 100, 100, {40, 20, 40, 40}));
        QCOMPARE(profili(d).join(u' '), QStringLiteral("3,103 43,103 83,103 3,133"));
        QCOMPARE(d.righe[0].POSFX, 13.0);
        QCOMPARE(d.LarghezzaBlocco, 126);
        // Two narrow profiles stand side by side, centred as a pair under the front.
        d = DisponiGriglia(blocco(30, 30, 100, 100, {30, 30}));
        QCOMPARE(profili(d).join(u' '), QStringLiteral("23,103 53,103"));
        QCOMPARE(d.righe[0].POSFX, 3.0);
        QCOMPARE(d.LarghezzaBlocco, 106);
        // Halves go to the even neighbour: (105 - 100) / 2 + 3 = 5.5 gives 6,
        // (111 - 100) / 2 + 3 = 8.5 gives 8.
        QCOMPARE(DisponiGriglia(blocco(30, 35, 100, 100, {35, 35, 35})).righe[0].POSFX, 6.0);
        QCOMPARE(DisponiGriglia(blocco(30, 37, 100, 100, {37, 37, 37})).righe[0].POSFX, 8.0);
    }

    void colonnaStacksUnderTheFront()
    {
        Disposizione d = DisponiColonna(blocco(20, 80, 50, 80, {80, 71, 80}));
        QCOMPARE(d.righe[0].POSFX, 3.0);
        QCOMPARE(profili(d).join(u' '), QStringLiteral("3,53 7.5,73 3,93"));
        QCOMPARE(d.LarghezzaBlocco, 86);
        d = DisponiColonna(blocco(20, 40, 50, 80, {40}));
        QCOMPARE(profili(d).join(u' '), QStringLiteral("23,53"));
        QCOMPARE(d.LarghezzaBlocco, 86);
    }

    void angoloRisesColumnsBesideTheFront()
    {
        // One profile under the front: one column.
        Disposizione d = DisponiAngolo(blocco(40, 80, 50, 60, {80}));
        QCOMPARE(d.righe[0].POSFX, 13.0);
        QCOMPARE(profili(d).join(u' '), QStringLiteral("3,53"));
        QCOMPARE(d.LarghezzaBlocco, 86);
        // Three: the third stands in column 2 on the line under the front.
        d = DisponiAngolo(blocco(40, 30, 50, 40, {30, 30, 20}));
        QCOMPARE(profili(d).join(u' '), QStringLiteral("3,53 33,53 68,53"));
        QCOMPARE(d.LarghezzaBlocco, 96);
        // Eleven with FH 50 and PH 40: each further column holds two, so the nine
        // further profiles fill five columns (2 to 6). The width covers all seven
        // columns, so the next block of the row starts after the last one.
        d = DisponiAngolo(blocco(40, 30, 50, 40, std::vector<int>(11, 30)));
        QCOMPARE(d.righe[10].POSPX, 3.0 + 6 * 30);
        QCOMPARE(d.righe[10].POSPY, 53.0);
        QCOMPARE(d.righe[9].POSPY, 13.0);
        QCOMPARE(d.LarghezzaBlocco, 3 + 7 * 30 + 3);
        // A front wider than the profiles: the width ends at its right edge.
        d = DisponiAngolo(blocco(40, 30, 50, 200, {30, 30, 30}));
        QCOMPARE(d.LarghezzaBlocco, 203);
        // Every picture missing: no division by zero, every further profile in one column.
        d = DisponiAngolo(blocco(0, 0, 0, 0, {0, 0, 0, 0, 0}));
        QCOMPARE(d.righe.size(), size_t(5));
        QCOMPARE(d.LarghezzaBlocco, 6);
    }

    void serpentinaTurnsAtTheFrontsHeight()
    {
        // FH 100, PH 30: three per column, up, then down, then up again.
        Disposizione d = DisponiSerpentina(blocco(30, 20, 100, 60, std::vector<int>(7, 20)));
        QCOMPARE(profili(d).join(u' '), QStringLiteral("63,73 63,43 63,13 83,13 83,43 83,73 103,73"));
        QCOMPARE(d.LarghezzaBlocco, 60 + 3 * 20 + 6);
        // Profiles taller than the front: one per column, all at 3 + FH - PH.
        d = DisponiSerpentina(blocco(30, 20, 20, 60, {20, 20, 20}));
        QCOMPARE(profili(d).join(u' '), QStringLiteral("63,-7 83,-7 103,-7"));
    }

    void everyPictureStaysInsideTheBlockWidth()
    {
        // The pagination lines blocks up by their widths: a profile or front reaching
        // past a block's width would be drawn over the next block.
        for (int posizione = 0; posizione <= 6; ++posizione)
            for (int N : {1, 2, 3, 4, 7, 12, 25})
                for (int FH : {0, 50, 270})
                    for (int PH : {0, 40, 120})
                        for (int FW : {0, 60, 150})
                            for (int PW : {0, 30, 90}) {
                                const DatiBlocco b = blocco(PH, PW, FH, FW, std::vector<int>(size_t(N), PW), 2);
                                const Disposizione d = Disponi(posizione, b);
                                QCOMPARE(d.righe.size(), size_t(N));
                                for (const PosizioneRiga& p : d.righe) {
                                    const QString caso = QStringLiteral("pos %1 N %2 FH %3 PH %4 FW %5 PW %6")
                                                             .arg(posizione)
                                                             .arg(N)
                                                             .arg(FH)
                                                             .arg(PH)
                                                             .arg(FW)
                                                             .arg(PW);
                                    QVERIFY2(p.POSPX >= 0 && p.POSPX + PW <= d.LarghezzaBlocco, qPrintable(caso));
                                    QVERIFY2(p.POSFX >= 0 && p.POSFX + FW <= d.LarghezzaBlocco, qPrintable(caso));
                                }
                            }
    }

    void unknownPosizioneIsLaidOutSideways()
    {
        const DatiBlocco b = blocco(40, 50, 100, 100, {50, 50, 50});
        for (int posizione : {0, 6, -1}) {
            const Disposizione d = Disponi(posizione, b);
            QCOMPARE(profili(d), profili(DisponiLaterale(b)));
            QCOMPARE(d.LarghezzaBlocco, DisponiLaterale(b).LarghezzaBlocco);
        }
    }
};

QTEST_MAIN(TestBlocchi)
#include "test_blocchi.moc"
