// The SQL texts of the key search, as each set of criteria writes them.

#include "search/sqlricerca.h"

#include <QLocale>
#include <QTest>

using namespace ricerca;

// Pins down the SQL texts that the search functions write, character for character, without
// opening a database. A data slot fills a table of criteria and expected texts, and Qt Test then
// runs the slot of the same name once per row; the other slots compare fixed calls directly. The
// expected search texts are put together from shared head, grouping and ordering pieces, so a row
// spells out just the conditions its criteria add. The metatype declaration lets the criteria
// travel as a column of such a table.
Q_DECLARE_METATYPE(ricerca::CriteriSql)

namespace {

const QString Testa = QStringLiteral("INSERT INTO RISRICERCA ( PROFILO, MARCA, FRONTALE, IDCATEGORIACAT ) "
                                     "SELECT PROFILO, MARCA, FRONTALE, IDCATEGORIACAT FROM QRICERCA");
// Ends inside an open parenthesis: a row adds the quoted brand pattern and the closing one. It
// also starts with a blank, so the expected texts carry two blanks before GROUP BY, and the
// comparison counts them.
const QString Gruppo = QStringLiteral(" GROUP BY PROFILO, MARCA, FRONTALE, IDCATEGORIACAT HAVING (MARCA LIKE ");
const QString Coda = QStringLiteral(" ORDER BY IDCATEGORIACAT, MARCA, PROFILO ASC");

// Criteria that filter nothing: the category is switched off, and " TOUTES", with its leading
// blank, is the entry for any brand or make. A row starts here and sets just the fields it is
// about.
CriteriSql base()
{
    CriteriSql c;
    c.categoriaAbilitata = false;
    c.testoMarca = QStringLiteral(" TOUTES");
    c.testoMarcaAuto = QStringLiteral(" TOUTES");
    return c;
}

} // namespace

class TestSqlRicerca : public QObject {
    Q_OBJECT
private slots:
    void ricercaNormale_data()
    {
        QTest::addColumn<CriteriSql>("criteri");
        QTest::addColumn<QString>("atteso");

        CriteriSql c = base();
        // Without conditions no WHERE is written at all, yet the brand still leaves its trace in
        // HAVING as LIKE '*'.
        QTest::newRow("nothing: whole QRICERCA grouped") << c << Testa + " " + Gruppo + "'*') " + Coda;

        c = base();
        c.categoriaAbilitata = true;
        c.idCategoria = 3;
        c.testoMarca = QStringLiteral("ABUS");
        QTest::newRow("category and brand") << c << Testa + " WHERE (IDCATEGORIACAT = 3) " + Gruppo + "'ABUS') " + Coda;

        // Carries on from the row before, so the category stays enabled. The brand entry in small
        // letters must still mean any brand and give '*', not ' toutes'. The make has its quote
        // doubled, and " TOUS" with a null model id adds no model condition.
        c.idCategoria = 2;
        c.testoMarca = QStringLiteral(" toutes");
        c.vociMarcheAuto = 3;
        c.testoMarcaAuto = QStringLiteral("O'NEIL");
        c.testoModello = QStringLiteral(" TOUS");
        c.idModello = QVariant();
        QTest::newRow("make with all models")
            << c << Testa + " WHERE (IDCATEGORIACAT = 2) AND (MARCAAUTO = 'O''NEIL') " + Gruppo + "'*') " + Coda;

        // The model is searched by its id, 55; its display text must not reach the SQL.
        c.testoModello = QStringLiteral("GOLF (97 -> 03)");
        c.idModello = 55;
        QTest::newRow("make and model")
            << c
            << Testa + " WHERE (IDCATEGORIACAT = 2) AND (MARCAAUTO = 'O''NEIL') AND (IDMODAUTO = 55) " + Gruppo
                   + "'*') " + Coda;

        c = base();
        c.categoriaAbilitata = true;
        c.idCategoria = 4;
        // The make counts only when its list has entries: with 0 of them, FIAT is left out of the
        // WHERE.
        c.vociMarcheAuto = 0;
        c.testoMarcaAuto = QStringLiteral("FIAT");
        QTest::newRow("a make text without entries adds nothing")
            << c << Testa + " WHERE (IDCATEGORIACAT = 4) " + Gruppo + "'*') " + Coda;

        c = base();
        c.novita = true;
        QTest::newRow("novelty") << c << Testa + " WHERE (NOVITA = TRUE) " + Gruppo + "'*') " + Coda;

        c = base();
        c.testoData = QStringLiteral("15/03/12");
        QTest::newRow("date, no blank after WHERE")
            << c << Testa + " WHERE(DATAPUB >= 40983) " + Gruppo + "'*') " + Coda;

        // Day 32 and month 13 make no date, so the condition is dropped and the text equals that
        // of empty criteria.
        c.testoData = QStringLiteral("32/13/12");
        QTest::newRow("no date") << c << Testa + " " + Gruppo + "'*') " + Coda;

        c = base();
        // The code condition belongs to HAVING: it follows the brand condition and comes before
        // ORDER BY. A partial code is wrapped in asterisks.
        c.codice = QStringLiteral("A[1*#?");
        QTest::newRow("partial code, wildcards typed stay wildcards")
            << c << Testa + " " + Gruppo + "'*') " + " AND (PROFILO LIKE '*A[1*#?*')" + Coda;

        c.codice = QStringLiteral("O'B");
        // A complete code turns LIKE into an equals sign and loses the asterisks.
        c.campoCompleto = true;
        QTest::newRow("exact code") << c << Testa + " " + Gruppo + "'*') " + " AND (PROFILO = 'O''B')" + Coda;

        c = base();
        c.testoMarca = QStringLiteral("L'AB#?");
        QTest::newRow("brand typed with quote and wildcards") << c << Testa + " " + Gruppo + "'L''AB#?') " + Coda;
    }
    void ricercaNormale()
    {
        QFETCH(CriteriSql, criteri);
        QFETCH(QString, atteso);
        QCOMPARE(sqlRicercaNormale(criteri), atteso);
    }

    void dataConPuntoInOgniLocale()
    {
        // The default locale is shared by the whole process, so it is set back at the end for the
        // slots that follow. The closing parenthesis right after 40983 makes a digit separator or
        // an added decimal part fail.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        CriteriSql c = base();
        c.testoData = QStringLiteral("15/03/12");
        QVERIFY(sqlRicercaNormale(c).contains(QLatin1String("(DATAPUB >= 40983)")));
        QLocale::setDefault(QLocale::c());
    }

    void leggiDate_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QDate>("attesa");
        // This row and the next fix the century limit: 29 becomes 2029, 30 becomes 1930.
        QTest::newRow("two-digit year 29") << "01/02/29" << QDate(2029, 2, 1);
        QTest::newRow("two-digit year 30") << "1/2/30" << QDate(1930, 2, 1);
        QTest::newRow("four digits, points") << "31.12.2003" << QDate(2003, 12, 31);
        QTest::newRow("dashes and blanks") << " 5-6-07 " << QDate(2007, 6, 5);
        QTest::newRow("day 32") << "32/01/12" << QDate();
        QTest::newRow("month 13") << "01/13/12" << QDate();
        QTest::newRow("29 February of a common year") << "29/02/13" << QDate();
        QTest::newRow("two parts") << "01/02" << QDate();
        QTest::newRow("letters") << "abc" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void leggiDate()
    {
        QFETCH(QString, testo);
        QFETCH(QDate, attesa);
        const auto d = leggiData(testo);
        // A refused text gives no value, which the table writes as an invalid QDate; value_or
        // brings both to the same form.
        QCOMPARE(d.value_or(QDate()), attesa);
    }

    void ricercaComparativo()
    {
        // Stops right after WHERE, so the expected conditions below begin with their own blank.
        const QString t = QStringLiteral("INSERT INTO RISRICERCA ( PROFILO, MARCA, FRONTALE, IDCATEGORIACAT ) "
                                         "SELECT PROFILO, MARCA, FRONTALE, IDCATEGORIACAT FROM QCOMPARATIVI WHERE");
        QCOMPARE(sqlComparativoPerComparativo(QStringLiteral("X'1"), true), t + " COMPARATIVO = 'X''1'");
        QCOMPARE(sqlComparativoPerComparativo(QStringLiteral("X[1"), false), t + " COMPARATIVO LIKE '*X[1*'");
        QCOMPARE(sqlComparativoPerProfilo(QStringLiteral("AB"), true), t + " PROFILO = 'AB'");
        QCOMPARE(sqlComparativoPerProfilo(QStringLiteral("AB"), false), t + " PROFILO LIKE '*AB*'");
        // Row 17 is the one kept: other rows with the same profile, brand and category are
        // deleted.
        QCOMPARE(sqlEliminaDuplicati(17, QStringLiteral("P'1"), QStringLiteral("M"), 3),
                 QStringLiteral("DELETE FROM RISRICERCA WHERE (IDRISRICERCA <> 17) AND (PROFILO = 'P''1') "
                                "AND (MARCA = 'M') AND (IDCATEGORIACAT = 3)"));
    }

    void testiDelleListe()
    {
        QCOMPARE(sqlCategorie(), QStringLiteral("SELECT IDCATEGORIACAT, CATEGORIACATFRA FROM CATEGORIECAT WHERE "
                                                "( IDCATEGORIACAT <> 6 ) ORDER BY ORDINE ASC"));
        QCOMPARE(sqlModelli(QStringLiteral("D'X"), 7),
                 QStringLiteral("SELECT IDMODAUTO, MODAUTO, ANNODA, ANNOA FROM QAUTO WHERE MARCAAUTO = 'D''X' AND "
                                "IDCATEGORIACAT = 7 GROUP BY IDMODAUTO, MODAUTO, ANNODA, ANNOA ORDER BY MODAUTO, "
                                "ANNODA, ANNOA"));
        // The brands of one page are joined with OR, and two blanks stand before GROUP BY.
        QCOMPARE(sqlMarchePagina({QStringLiteral("A"), QStringLiteral("B'C")}),
                 QStringLiteral("SELECT MARCA FROM QMARCHE WHERE (MARCA ='A') OR (MARCA ='B''C')  GROUP BY MARCA"));
        QCOMPARE(sqlDettaglio(QStringLiteral("K1"), 3),
                 QStringLiteral("SELECT PROFILO, JPGPROFILO, CATEGORIACATFRA , MARCA, FRONTALE, NOVITA FROM "
                                "QDETTAGLIO WHERE IDCATEGORIACAT = 3 GROUP BY PROFILO, JPGPROFILO, CATEGORIACATFRA "
                                ", MARCA, FRONTALE, NOVITA HAVING PROFILO = 'K1'"));
    }

    void anni_data()
    {
        QTest::addColumn<QVariant>("da");
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QString>("modello");
        QTest::addColumn<QString>("riga");
        QTest::newRow("both years") << QVariant(1997) << QVariant(2003) << "GOLF (97 -> 03)"
                                    << "VW - GOLF (97 -> 03)";
        // Zero and null both mean that a year is absent. An open end keeps the arrow and its
        // blank, and with neither year the parentheses vanish too.
        QTest::newRow("start year") << QVariant(1997) << QVariant(0) << "GOLF (97 -> )"
                                    << "VW - GOLF (97 -> )";
        QTest::newRow("no year") << QVariant(0) << QVariant() << "GOLF"
                                 << "VW - GOLF";
        QTest::newRow("end year alone") << QVariant() << QVariant(2005) << "GOLF (-> 05)"
                                        << "VW - GOLF (-> 05)";
        // Year 2005 is shown as 05 in the row above, but 5 stays 5: no zero is put in front.
        QTest::newRow("one-digit year") << QVariant(5) << QVariant(0) << "GOLF (5 -> )"
                                        << "VW - GOLF (5 -> )";
    }
    void anni()
    {
        QFETCH(QVariant, da);
        QFETCH(QVariant, a);
        QFETCH(QString, modello);
        QFETCH(QString, riga);
        QCOMPARE(testoModello(QStringLiteral("GOLF"), da, a), modello);
        QCOMPARE(rigaVeicolo(QStringLiteral("VW"), QStringLiteral("GOLF"), da, a), riga);
    }
};


QTEST_GUILESS_MAIN(TestSqlRicerca)
#include "test_sqlricerca.moc"
