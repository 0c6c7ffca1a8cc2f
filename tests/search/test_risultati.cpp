// The search on a small catalogue: the rows it leaves in RISRICERCA, the competitor
// search with its removal of duplicates, the ticks, the pages and the personal list.

#include "catalogo_prova.h"
#include "search/risultati.h"

#include <QTest>

using namespace ricerca;

// Lets Qt Test keep criteria in a QVariant for the data tables. The macro must stand at global
// scope, outside the unnamed namespace, and needs the fully qualified type name.
Q_DECLARE_METATYPE(ricerca::CriteriSql)

namespace {

// The widest search: no category filter and " TOUTES", with its leading blank, as the entry for
// all brands. The tests narrow it one field at a time, so each expected result depends on few
// criteria.
CriteriSql tutto()
{
    CriteriSql c;
    c.categoriaAbilitata = false;
    c.testoMarca = QStringLiteral(" TOUTES");
    return c;
}

CriteriSql categoria(int id)
{
    CriteriSql c = tutto();
    c.categoriaAbilitata = true;
    c.idCategoria = id;
    return c;
}

// Returns the first column of the first row, or -1 when the query fails or has no row. A count
// cannot be negative, so a broken query never passes for an expected 0.
int conta(db::Database& d, const QString& sql)
{
    auto rs = d.openRecordset(sql, db::dbOpenSnapshot);
    return rs && !rs->eof() ? rs->value(0).toInt() : -1;
}

} // namespace

class TestRisultati : public QObject {
    Q_OBJECT
private:
    // One catalogue serves all the tests. Each search leaves its rows in the same table,
    // RISRICERCA, so a test must search before it reads, and one that fills LISTA must empty it
    // again.
    CatalogoProva* cat = nullptr;

private slots:
    void initTestCase()
    {
        cat = new CatalogoProva;
        cat->categoria(3, QStringLiteral("cadenas"), 1);
        cat->categoria(2, QStringLiteral("auto"), 2);
        // K1 alone is given the flag and the date, which makes it the single answer to both the
        // novelty and the date search.
        cat->pubblica(QStringLiteral("K1"), QStringLiteral("ABUS"), 3, 10, true, QDate(2012, 5, 1));
        cat->pubblica(QStringLiteral("K2"), QStringLiteral("O'HARA"), 3, 11);
        cat->pubblica(QStringLiteral("X[1"), QStringLiteral("ABUS"), 3, 12);
        cat->pubblica(QStringLiteral("AB*"), QStringLiteral("ABUS"), 3, 13);
        // Two results that differ only by their front picture.
        cat->pubblica(QStringLiteral("D1"), QStringLiteral("ABUS"), 3, 30);
        cat->pubblica(QStringLiteral("D1"), QStringLiteral("ABUS"), 3, 31);
        cat->pubblica(QStringLiteral("V1"), QStringLiteral("VAG"), 2, 20);
        cat->veicolo(QStringLiteral("V1"), 2, QStringLiteral("VW"), QStringLiteral("GOLF"), 1997, 2003);
        cat->pubblica(QStringLiteral("V2"), QStringLiteral("VAG"), 2, 21);
        cat->veicolo(QStringLiteral("V2"), 2, QStringLiteral("VW"), QStringLiteral("POLO"), 1999, 0);
        cat->veicolo(QStringLiteral("V2"), 2, QStringLiteral("FORD"), QStringLiteral("KA"));
        // A profile found under three competitor codes.
        cat->comparativo(QStringLiteral("K1"), QStringLiteral("SILCA"), QStringLiteral("AB100"));
        cat->comparativo(QStringLiteral("K1"), QStringLiteral("JMA"), QStringLiteral("AB101"));
        cat->comparativo(QStringLiteral("K1"), QStringLiteral("ERREBI"), QStringLiteral("XAB1"));
        cat->comparativo(QStringLiteral("K2"), QStringLiteral("SILCA"), QStringLiteral("ZZ9"));
        // Categories of 1, 5, 6, 10 and 12 results for the pages.
        for (int n : {1, 5, 6, 10, 12}) {
            cat->categoria(100 + n, QStringLiteral("pagine %1").arg(n), 10 + n);
            for (int i = 1; i <= n; ++i)
                cat->pubblica(QStringLiteral("P%1-%2").arg(n).arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("PAG"),
                              100 + n, 500 + i);
        }
    }
    void cleanupTestCase() { delete cat; }

    void righeLasciate_data()
    {
        QTest::addColumn<CriteriSql>("criteri");
        QTest::addColumn<QStringList>("righe");
        // The same variable is changed from row to row, so a row inherits what the ones before it
        // set until c is assigned afresh. The brand with a quote, for instance, is still searched
        // in category 3. The expected texts read profile, brand, picture, category, ordered by
        // brand first: K2 comes last because O'HARA follows ABUS.
        CriteriSql c = categoria(3);
        QTest::newRow("category, all brands") << c << QStringList{"AB*|ABUS|13|3", "D1|ABUS|30|3",  "D1|ABUS|31|3",
                                                                  "K1|ABUS|10|3",  "X[1|ABUS|12|3", "K2|O'HARA|11|3"};
        c.testoMarca = QStringLiteral("o'hara");
        QTest::newRow("brand with a quote, any case") << c << QStringList{"K2|O'HARA|11|3"};
        c = tutto();
        c.codice = QStringLiteral("[1");
        QTest::newRow("partial code with a bracket no ] closes") << c << QStringList{"X[1|ABUS|12|3"};
        // The question mark stands for exactly one character and the code may match anywhere, so
        // "B?" finds the "B*" in AB*. The star in that profile is plain text.
        c.codice = QStringLiteral("B?");
        QTest::newRow("partial code with a wildcard") << c << QStringList{"AB*|ABUS|13|3"};
        c.codice = QStringLiteral("k1");
        c.campoCompleto = true;
        QTest::newRow("exact code, any case") << c << QStringList{"K1|ABUS|10|3"};
        c = categoria(2);
        c.vociMarcheAuto = 3;
        // V2 also has a FORD entry, yet it comes back once, through its VW entry.
        c.testoMarcaAuto = QStringLiteral("VW");
        c.testoModello = QStringLiteral(" TOUS");
        QTest::newRow("make") << c << QStringList{"V1|VAG|20|2", "V2|VAG|21|2"};
        c = tutto();
        c.novita = true;
        QTest::newRow("novelty") << c << QStringList{"K1|ABUS|10|3"};
        c = tutto();
        // The text is read day first, as 1 May 2012, the date given to K1.
        c.testoData = QStringLiteral("01/05/12");
        QTest::newRow("date") << c << QStringList{"K1|ABUS|10|3"};
        c = categoria(3);
        c.testoMarca = QStringLiteral("NESSUNA");
        QTest::newRow("brand without products") << c << QStringList{};
    }
    void righeLasciate()
    {
        QFETCH(CriteriSql, criteri);
        QFETCH(QStringList, righe);
        auto rs = CercaProdotti(*cat->db, criteri);
        QVERIFY(rs);
        QCOMPARE(cat->righeRisultato(), righe);
        // The returned recordset and the table must agree: the first is what the pages are read
        // from, the second is what the queries on RISRICERCA see.
        QCOMPARE(rs->recordCount(), righe.size());
    }

    void comparativi_data()
    {
        QTest::addColumn<QString>("codice");
        QTest::addColumn<bool>("completo");
        QTest::addColumn<QStringList>("righe");
        QTest::newRow("three competitor codes, one row") << "AB1" << false << QStringList{"K1|ABUS|10|3"};
        QTest::newRow("exact competitor code") << "ab101" << true << QStringList{"K1|ABUS|10|3"};
        // K2 is listed under the competitor code ZZ9, so this match comes from its own profile.
        QTest::newRow("own code in the competitor box") << "K2" << true << QStringList{"K2|O'HARA|11|3"};
        // No code contains this text. The open bracket must give an empty result and not a failed
        // query, since the test also requires a recordset.
        QTest::newRow("a bracket matches itself") << "AB[" << false << QStringList{};
    }
    void comparativi()
    {
        QFETCH(QString, codice);
        QFETCH(bool, completo);
        QFETCH(QStringList, righe);
        // K1 and K2 belong to category 3, so a category filter that was applied would leave the
        // results empty.
        CriteriSql c = categoria(2); // ignored by the competitor search
        c.comparativo = codice;
        c.campoCompleto = completo;
        auto rs = CercaProdotti(*cat->db, c);
        QVERIFY(rs);
        QCOMPARE(cat->righeRisultato(), righe);
    }

    // Two results that differ only by their front picture keep their own ticks.
    void spuntaPerChiave()
    {
        CriteriSql c = tutto();
        c.codice = QStringLiteral("D1");
        c.campoCompleto = true;
        auto rs = CercaProdotti(*cat->db, c);
        Pagina p = leggiPagina(*rs, 0, rs->recordCount());
        QCOMPARE(p.risultati.size(), 2);
        // The tick goes by the id of the result row. The two rows share profile, brand and
        // category, so a tick by profile would mark both. The page is read again because p holds
        // values taken before the change. An id that is not in the result gives false.
        QVERIFY(impostaSpunta(*rs, p.risultati[1].id, true));
        p = leggiPagina(*rs, 0, rs->recordCount());
        QCOMPARE(p.risultati[0].selezionato, false);
        QCOMPARE(p.risultati[1].selezionato, true);
        QVERIFY(!impostaSpunta(*rs, 999999, true));
    }

    // Pages count from 0 and hold five results: 12 results give 5, 5 and 2, so page 2 has two
    // columns and no way forward. The column starts depend on how many columns the page has, with
    // equal steps between them: 1467 for five and 2933 for two.
    void pagine_data()
    {
        QTest::addColumn<int>("righe");
        QTest::addColumn<int>("pagina");
        QTest::addColumn<int>("colonne");
        QTest::addColumn<QString>("contatore");
        QTest::addColumn<bool>("indietro");
        QTest::addColumn<bool>("avanti");
        QTest::addColumn<QVector<int>>("x");
        QTest::newRow("1") << 1 << 0 << 1 << "1 / 1" << false << false << QVector<int>{3970};
        QTest::newRow("5") << 5 << 0 << 5 << "1 / 1" << false << false << QVector<int>{1037, 2504, 3971, 5438, 6905};
        QTest::newRow("6, page 0") << 6 << 0 << 5 << "1 / 2" << false << true
                                   << QVector<int>{1037, 2504, 3971, 5438, 6905};
        QTest::newRow("6, page 1") << 6 << 1 << 1 << "2 / 2" << true << false << QVector<int>{3970};
        QTest::newRow("10, page 1") << 10 << 1 << 5 << "2 / 2" << true << false
                                    << QVector<int>{1037, 2504, 3971, 5438, 6905};
        QTest::newRow("12, page 2") << 12 << 2 << 2 << "3 / 3" << true << false << QVector<int>{2503, 5436};
        QTest::newRow("12, page 1") << 12 << 1 << 5 << "2 / 3" << true << true
                                    << QVector<int>{1037, 2504, 3971, 5438, 6905};
    }
    void pagine()
    {
        QFETCH(int, righe);
        QFETCH(int, pagina);
        QFETCH(int, colonne);
        QFETCH(QString, contatore);
        QFETCH(bool, indietro);
        QFETCH(bool, avanti);
        QFETCH(QVector<int>, x);
        auto rs = CercaProdotti(*cat->db, categoria(100 + righe));
        QCOMPARE(rs->recordCount(), righe);
        const Pagina p = leggiPagina(*rs, pagina, righe);
        QCOMPARE(p.risultati.size(), colonne);
        // The first result of a page is number page * 5 + 1, so page 2 of 12 starts with P12-11.
        QCOMPARE(p.risultati.first().profilo,
                 QStringLiteral("P%1-%2").arg(righe).arg(pagina * 5 + 1, 2, 10, QLatin1Char('0')));
        QCOMPARE(p.contatore, contatore);
        QCOMPARE(p.indietro, indietro);
        QCOMPARE(p.avanti, avanti);
        QCOMPARE(inizioColonne(colonne, 870), x);
    }

    void colonneStampa()
    {
        // The same function with another width and other column counts: four columns at 780 are
        // 1760 apart, three at 870 are 2200 apart.
        QCOMPARE(inizioColonne(4, 780), (QVector<int>{1240, 3000, 4760, 6520}));
        QCOMPARE(inizioColonne(3, 870), (QVector<int>{1770, 3970, 6170}));
    }

    // Ticks are stored at once and survive paging; tick all reaches every page; the
    // personal list gets each ticked result once.
    void spunteEListaPersonale()
    {
        auto rs = CercaProdotti(*cat->db, categoria(112));
        const int righe = rs->recordCount();
        Pagina p0 = leggiPagina(*rs, 0, righe);
        QVERIFY(impostaSpunta(*rs, p0.risultati[2].id, true));
        // The result is not used. Reading another page moves the recordset away, so the tick found
        // afterwards must have been stored.
        leggiPagina(*rs, 1, righe);
        p0 = leggiPagina(*rs, 0, righe);
        QVERIFY(p0.risultati[2].selezionato);
        QVERIFY(!p0.risultati[1].selezionato);

        aggiungiALista(*cat->db, *rs);
        // Counts on an empty LISTA at the start: one ticked result makes one entry.
        QCOMPARE(conta(*cat->db, QStringLiteral("SELECT Count(*) FROM LISTA")), 1);
        p0 = leggiPagina(*rs, 0, righe);
        QVERIFY(p0.risultati[2].inLista);
        QVERIFY(p0.risultati[2].selezionato); // the ticks stay

        spuntaTutti(*cat->db, *rs, true);
        QCOMPARE(conta(*cat->db, QStringLiteral("SELECT Count(*) FROM RISRICERCA WHERE SELEZIONATO = TRUE")), 12);
        // The second result of page 2 is the twelfth and last, which was not on the page read
        // before all were ticked.
        QVERIFY(leggiPagina(*rs, 2, righe).risultati[1].selezionato);
        aggiungiALista(*cat->db, *rs);
        // Twelve and not thirteen, because the result added earlier is skipped. Adding a third
        // time changes nothing either.
        QCOMPARE(conta(*cat->db, QStringLiteral("SELECT Count(*) FROM LISTA")), 12);
        aggiungiALista(*cat->db, *rs);
        QCOMPARE(conta(*cat->db, QStringLiteral("SELECT Count(*) FROM LISTA")), 12);
        QCOMPARE(rs->recordCount(), 12);
        spuntaTutti(*cat->db, *rs, false);
        QCOMPARE(conta(*cat->db, QStringLiteral("SELECT Count(*) FROM RISRICERCA WHERE SELEZIONATO = TRUE")), 0);
        // The catalogue is shared, so the list is left empty for the other tests.
        cat->esegui(QStringLiteral("DELETE FROM LISTA"));
    }

    void miniature()
    {
        // The picture is written into the thumbnail folder first, then looked up by its number. A
        // text with a path in it and an invalid QVariant both give no file name.
        CatalogoProva::immagine(PercorsoThumb, QStringLiteral("10.jpg"), 10, 10);
        QVERIFY(fileMiniatura(10).endsWith(QLatin1String("/10.jpg")));
        QVERIFY(fileMiniatura(QStringLiteral("../10")).isEmpty());
        QVERIFY(fileMiniatura(QVariant()).isEmpty());
    }
};


// No widget is created here, so a QCoreApplication is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestRisultati)
#include "test_risultati.moc"
