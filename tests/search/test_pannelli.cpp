// The substitute-brand and cross-reference rows, the product detail, the picture
// scaling and the zoom picture.

#include "catalogo_prova.h"
#include "search/dettaglio.h"
#include "search/pannelli.h"
#include "search/sqlricerca.h"

#include <QFile>
#include <QTest>

using namespace ricerca;

namespace {

// "kind:text@top" per row: M brand, N name, F arrow (with its number).
QStringList righe(const ElencoSostitutive& e)
{
    QStringList out;
    // A row without an arrow has freccia 0 and prints no number, so a brand reads "M:ALFA@0" while
    // the first arrow reads "F1:BETA@285". The kind, number and text are filled in together, and
    // the top follows in a second arg().
    for (const RigaSostitutiva& r : e.righe) {
        const char* k = r.tipo == RigaSostitutiva::Marca ? "M" : r.tipo == RigaSostitutiva::Nome ? "N" : "F";
        out << QStringLiteral("%1%2:%3@%4")
                   .arg(QLatin1String(k), r.freccia ? QString::number(r.freccia) : QString(), r.testo)
                   .arg(r.top);
    }
    return out;
}

// The same notation for cross references: D marks a firm's heading row, C one of its codes.
QStringList righe(const ElencoComparativi& e)
{
    QStringList out;
    for (const RigaComparativo& r : e.righe)
        out << QStringLiteral("%1:%2@%3").arg(r.ditta ? "D" : "C", r.testo).arg(r.top);
    return out;
}

} // namespace

// The slots share one catalogue, which is filled before the first test and then only queried. Its
// rows are chosen together, so a row added for one test can move the counts and positions another
// expects. Picture files also outlive the test that writes them, and Qt Test runs the slots in the
// order they are declared.
class TestPannelli : public QObject {
    Q_OBJECT
private:
    // Owned by the test class: created in initTestCase() and deleted in cleanupTestCase().
    CatalogoProva* cat = nullptr;

private slots:
    void initTestCase()
    {
        cat = new CatalogoProva;
        cat->categoria(3, QStringLiteral("cadenas"), 1);
        cat->categoria(2, QStringLiteral("auto"), 2);
        // The code is stored in small letters on purpose: comparativi() asks for K1 and
        // dettaglio() for k1, and the detail shows it as K1. The 10 is the front picture's number,
        // which dettaglio() expects back as 10.JPG.
        cat->pubblica(QStringLiteral("k1"), QStringLiteral("ALFA"), 3, 10, true, QDate(2011, 1, 1),
                      QStringLiteral("K1P"));
        cat->pubblica(QStringLiteral("K2"), QStringLiteral("BETA"), 3, 11);
        // ZULU is stored before BETA, so the order expected in sostitutivePerMarca() shows that
        // the names are sorted. Only BETA, stored with true, gets an arrow there.
        cat->sostituto(QStringLiteral("ALFA"), 3, QStringLiteral("ZULU"), false);
        cat->sostituto(QStringLiteral("ALFA"), 3, QStringLiteral("BETA"), true);
        // A substitute in category 2, which must stay out of the lists built for category 3.
        cat->sostituto(QStringLiteral("ALFA"), 2, QStringLiteral("ALTROVE"), true);
        cat->pubblica(QStringLiteral("L1"), QStringLiteral("LUNGA"), 3, 40);
        // NOME00 to NOME11 make 12 names, which with LUNGA's own row give the 13 rows
        // barraDiScorrimento() starts from.
        for (int i = 0; i < 12; ++i)
            cat->sostituto(QStringLiteral("LUNGA"), 3, QStringLiteral("NOME%1").arg(i, 2, 10, QLatin1Char('0')), true);
        // Cross references: SILCA, JMA, then SILCA again in firm order.
        cat->comparativo(QStringLiteral("k1"), QStringLiteral("silca"), QStringLiteral("s1"));
        cat->comparativo(QStringLiteral("k1"), QStringLiteral("silca"), QStringLiteral("s2"));
        cat->comparativo(QStringLiteral("k1"), QStringLiteral("jma"), QStringLiteral("j1"));
        // Five codes here and one below, plus a heading for each of the two firms, make the 8 rows
        // at which the cross-reference bar appears.
        for (int i = 0; i < 5; ++i)
            cat->comparativo(QStringLiteral("K2"), QStringLiteral("silca"), QStringLiteral("c%1").arg(i));
        cat->comparativo(QStringLiteral("K2"), QStringLiteral("jma"), QStringLiteral("j9"));
        // Vehicles and machines of k1.
        cat->pubblica(QStringLiteral("k1"), QStringLiteral("VAG"), 2, 10);
        cat->veicolo(QStringLiteral("k1"), 2, QStringLiteral("VW"), QStringLiteral("GOLF"), 1998, 2005);
        // An end year of 0 means still in production, shown as "(98 -> )".
        cat->veicolo(QStringLiteral("k1"), 2, QStringLiteral("VW"), QStringLiteral("POLO"), 1998, 0);
        // A make without a model: dettaglio() expects no line for it.
        cat->veicolo(QStringLiteral("k1"), 2, QStringLiteral("AUDI"), QString());
        cat->duplicatrice(QStringLiteral("k1"), QStringLiteral("ZETA 2"));
        cat->duplicatrice(QStringLiteral("k1"), QStringLiteral("ALFA 1"));
        // The hook number belongs to k1 under ALFA in category 3, yet dettaglio() expects it for
        // category 2 as well, where the brand is VAG.
        cat->esegui(QStringLiteral("INSERT INTO LISTA ( PROFILO, MARCA, IDCATEGORIACAT, CODICE ) "
                                   "VALUES ( 'k1', 'ALFA', 3, '12' )"));
    }
    void cleanupTestCase() { delete cat; }

    void sostitutivePerMarca()
    {
        // ALFA is asked for twice and must be listed once.
        const ElencoSostitutive e = costruisciSostitutive(
            *cat->db, sqlMarchePagina({QStringLiteral("ALFA"), QStringLiteral("BETA"), QStringLiteral("ALFA")}), false,
            3, AltezzaSostitutive);
        // Rows are 225 twips apart and an arrow sits 60 below the top of its name, so 225 + 60 =
        // 285. Row 3, at 675, stays blank between two brands, which puts BETA at 4 * 225 = 900.
        QCOMPARE(righe(e), (QStringList{"M:ALFA@0", "F1:BETA@285", "N:BETA@225", "N:ZULU@450", "M:BETA@900"}));
        // r is the next free row: it counts the blank one but not the arrow, which shares its
        // name's row.
        QCOMPARE(e.r, 5);
        // The number on an arrow is its index in bersagli, which holds the brand it leads to.
        QCOMPARE(e.bersagli[1], QStringLiteral("BETA"));
        QVERIFY(!e.barra);
    }

    void sostitutiveInverse()
    {
        const ElencoSostitutive e = costruisciSostitutive(*cat->db, sqlMarcaNonTrovata(QStringLiteral("zulu")), true, 3,
                                                          AltezzaSostitutive);
        QCOMPARE(righe(e), QStringList{}); // ZULU is a substitute name, not a brand of MARCHE
        // Read the other way round, the brand asked for is the heading and the brands it
        // substitutes are listed below it.
        const ElencoSostitutive b = costruisciSostitutive(*cat->db, sqlMarcaNonTrovata(QStringLiteral("BETA")), true, 3,
                                                          AltezzaSostitutive);
        QCOMPARE(righe(b), (QStringList{"M:BETA@0", "F1:ALFA@285", "N:ALFA@225"}));
    }

    // 13 rows hide the scroll bar, 14 show it with maximum 0; the print selection's
    // limits are 22 and 23.
    void barraDiScorrimento()
    {
        const QString lunga = sqlMarchePagina({QStringLiteral("LUNGA")});
        ElencoSostitutive e = costruisciSostitutive(*cat->db, lunga, false, 3, AltezzaSostitutive);
        QCOMPARE(e.r, 13);
        QVERIFY(!e.barra);
        e = costruisciSostitutive(*cat->db, sqlMarchePagina({QStringLiteral("LUNGA"), QStringLiteral("BETA")}), false,
                                  3, AltezzaSostitutive);
        // 13 rows for LUNGA, a blank one and BETA's own row.
        QCOMPARE(e.r, 15);
        QVERIFY(e.barra);
        // The maximum is the rows beyond 14: 15 - 14 = 1.
        QCOMPARE(e.massimo, 1);
        QCOMPARE(e.altezzaContenuto, 16 * 225 + 90);
        e = costruisciSostitutive(*cat->db, sqlMarchePagina({QStringLiteral("LUNGA"), QStringLiteral("ALFA")}), false,
                                  3, AltezzaSostitutiveStampa);
        // 13 rows, a blank one and ALFA's three: enough for a bar in the panel above, but not at
        // the print selection's height.
        QCOMPARE(e.r, 17);
        QVERIFY(!e.barra);
        // Two rows of scrolling are 2 * 225 = 450 twips; the content and the background move by
        // the same amount in opposite directions.
        QCOMPARE(topContenuto(2), -450);
        QCOMPARE(topSfondo(2), 450);
    }

    void comparativi()
    {
        ElencoComparativi e = costruisciComparativi(*cat->db, QStringLiteral("K1"));
        // Firms are not sorted by name: SILCA stays ahead of JMA, and each firm's heading appears
        // once above its codes.
        QCOMPARE(righe(e), (QStringList{"D:SILCA@0", "C:S1@225", "C:S2@450", "D:JMA@675", "C:J1@900"}));
        QVERIFY(e.visibile);
        QVERIFY(!e.barra);
        e = costruisciComparativi(*cat->db, QStringLiteral("K2")); // 8 rows
        QCOMPARE(e.righe.size(), 8);
        QVERIFY(e.barra);
        QCOMPARE(e.massimo, 0);
        QCOMPARE(e.altezzaContenuto, 8 * 225 + 240);
        e = costruisciComparativi(*cat->db, QStringLiteral("NESSUNO"));
        QVERIFY(!e.visibile);
        QVERIFY(e.righe.isEmpty());
    }

    void dettaglio()
    {
        CatalogoProva::immagine(PercorsoFront, QStringLiteral("10.JPG"), 40, 60);
        // k1 is published in categories 2 and 3, and the category passed in decides which brand,
        // novelty flag and vehicles are read.
        const Dettaglio d = leggiDettaglio(*cat->db, QStringLiteral("k1"), 2);
        QVERIFY(d.trovato);
        QCOMPARE(d.codice, QStringLiteral("K1"));
        QCOMPARE(d.marca, QStringLiteral("VAG"));
        QCOMPARE(d.categoria, QStringLiteral("AUTO"));
        QCOMPARE(d.gancio, QStringLiteral("12"));
        QVERIFY(d.novita == false); // published in 2 without the novelty flag
        QCOMPARE(d.veicoli, (QStringList{"VW - GOLF (98 -> 05)", "VW - POLO (98 -> )"}));
        QCOMPARE(d.duplicatrici, (QStringList{"ALFA 1", "ZETA 2"}));
        QVERIFY(d.fileFront.endsWith(QLatin1String("/10.JPG")));
        QVERIFY(d.fileProfilo.isEmpty()); // K1P.JPG does not exist

        const Dettaglio n = leggiDettaglio(*cat->db, QStringLiteral("k1"), 3);
        QVERIFY(n.novita);
        QVERIFY(n.veicoli.isEmpty());
        // The quote must be doubled in the statement; a code that is not found leaves the other
        // fields empty.
        const Dettaglio x = leggiDettaglio(*cat->db, QStringLiteral("O'NONE"), 3);
        QVERIFY(!x.trovato);
        QVERIFY(x.gancio.isEmpty());
        QVERIFY(x.fileFront.isEmpty());
    }

    void scala_data()
    {
        QTest::addColumn<QSize>("front");
        QTest::addColumn<QSize>("profilo");
        QTest::addColumn<QRect>("rectFront");
        QTest::addColumn<QRect>("rectProfilo");
        // The documented example: the width decides.
        QTest::newRow("example") << QSize(2000, 3000) << QSize(2100, 600) << QRect(54, 0, 2171, 3257)
                                 << QRect(0, 3257, 2280, 651);
        // Wide: both share the frame's width, empty space below.
        QTest::newRow("wide") << QSize(1500, 300) << QSize(4560, 600) << QRect(765, 0, 750, 150)
                              << QRect(0, 150, 2280, 300);
        // Tall: the height decides (with its 60-twip margin), centred across.
        QTest::newRow("tall") << QSize(600, 5000) << QSize(600, 2000) << QRect(900, 0, 479, 3994)
                              << QRect(900, 3994, 479, 1598);
        // Far more twips than 16 bits hold.
        QTest::newRow("huge") << QSize(3000, 45000) << QSize(3000, 30000) << QRect(1028, 0, 225, 3381)
                              << QRect(1028, 3381, 225, 2254);
        // The profile alone sets the scale, 2280 / 1140 = 2, and starts at the top; the absent
        // front is an empty rectangle at the middle of the width.
        QTest::newRow("no front picture")
            << QSize() << QSize(1140, 300) << QRect(1140, 0, 0, 0) << QRect(0, 0, 2280, 600);
    }
    void scala()
    {
        QFETCH(QSize, front);
        QFETCH(QSize, profilo);
        QFETCH(QRect, rectFront);
        QFETCH(QRect, rectProfilo);
        // A default QSize is invalid and stands for a missing picture.
        const auto opt = [](QSize s) { return s.isValid() ? std::optional<QSize>(s) : std::nullopt; };
        // Both pictures share one factor, the smaller of frame width / wider picture and frame
        // height / (both heights + 60). "example" gives 2280 / 2100, so 2000 becomes 2171; "tall"
        // gives 5640 / 7060, so 5000 becomes 3994.
        const Scala s = scalaImmagini(opt(front), opt(profilo), QSize(2280, 5640));
        // The left edge is half of what the rounded width leaves, with halves going to the even
        // number: (2280 - 479) / 2 = 900.5 gives 900, but (2280 - 225) / 2 = 1027.5 gives 1028.
        QCOMPARE(s.front, rectFront);
        QCOMPARE(s.profilo, rectProfilo);
    }

    void zoom()
    {
        QVERIFY(!immagineZoom(QStringLiteral("K1")));
        QFile f(PercorsoProfili + QStringLiteral("K1.jpg"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        // Closing writes the buffered text out, so the next call meets a file that exists but
        // cannot be decoded.
        f.close();
        QVERIFY(!immagineZoom(QStringLiteral("K1")));
        CatalogoProva::immagine(PercorsoProfili, QStringLiteral("k2.JPG"), 30, 20);
        // The file is named k2.JPG, so the code finds it whatever the case of its letters.
        const auto img = immagineZoom(QStringLiteral("K2"));
        QVERIFY(img);
        QCOMPARE(img->size(), QSize(30, 20));
        // A code that climbs out of the profile folder gives no picture, although dettaglio() has
        // already written a 10.JPG under PercorsoFront.
        QVERIFY(!immagineZoom(QStringLiteral("../Front/10")));
    }

    void accessori()
    {
        QVERIFY(!accessoriPresenti(*cat->db, QStringLiteral("K1"), QStringLiteral("ALFA 1"), QStringLiteral("ALFA")));
        // The brand is tested in HAVING, after the grouping, and its quote is doubled.
        QCOMPARE(sqlControlloAccessori(QStringLiteral("K1"), QStringLiteral("ALFA 1"), QStringLiteral("O'B")),
                 QStringLiteral("SELECT PROFILO, FRONTALE, IDMARCA, MARCA, IDMOD_SERR, MOD_SERR FROM QRicercaAccessori "
                                "WHERE (PROFILO = 'K1') AND (DUPLICATRICE ='ALFA 1') GROUP BY PROFILO, FRONTALE, "
                                "IDMARCA, MARCA, IDMOD_SERR, MOD_SERR HAVING MARCA = 'O''B'"));
    }
};

QTEST_GUILESS_MAIN(TestPannelli)
#include "test_pannelli.moc"
