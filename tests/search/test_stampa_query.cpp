// The print queries of the print selection: the exact texts for each set of criteria,
// what the print hands over, and the rows each text returns on the demonstration
// catalogue compared with the rows its criteria mean.

#include "platform/engine.h"
#include "search/querystampa.h"
#include "support/esito_prova.h"
#include "support/fixture.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>

using namespace ricerca;

// Checks the three print queries in two ways: as exact texts, and by the rows they return from a
// generated catalogue. For the texts, a table of criteria feeds one slot, which also looks at
// parentheses, dangling keywords and what is handed to the print. For the rows, the catalogue is
// read once into memory, a predicate written in C++ picks the rows that the criteria mean, and the
// resulting set of keys must equal what the SQL returns. Both halves start from the same two
// helpers that build criteria.
Q_DECLARE_METATYPE(ricerca::CriteriStampaSql)

namespace {

// The two column lists differ in one place: this one carries the brand, MARCA, and the next one
// the vehicle make, MARCAAUTO. The catalogue test builds its row keys in this same column order.
const QString Sel1 = QStringLiteral("SELECT IDPROFILO, PROFILO, MARCA, FRONTALE, BARRA, DIVISIONI, IDCATEGORIACAT, "
                                    "POSIZIONE, ORDINE, CATEGORIACATFRA, ORDINEF, JPGPROFILO FROM QRICERCA");
const QString Sel2 = QStringLiteral("SELECT IDPROFILO, PROFILO, MARCAAUTO, FRONTALE, BARRA, DIVISIONI, IDCATEGORIACAT, "
                                    "POSIZIONE, ORDINE, CATEGORIACATFRA, ORDINEF, JPGPROFILO FROM QRICERCA");
// Leaves the HAVING parenthesis open after LIKE; a row adds the quoted brand and Coda1 closes it.
// The two blanks before ORDINE are part of the expected text.
const QString Gruppo1 = QStringLiteral(
    " GROUP BY IDPROFILO, PROFILO, MARCA, FRONTALE, BARRA, DIVISIONI, IDCATEGORIACAT, "
    "POSIZIONE,  ORDINE, CATEGORIACATFRA, ORDINEF, JPGPROFILO HAVING (MARCA LIKE ");
const QString Coda1 = QStringLiteral(") AND (PROFILO LIKE '**') ORDER BY IDCATEGORIACAT, MARCA, PROFILO ASC");
// Includes the grouping as well, since nothing varies in it. MARCA is not among these grouped
// columns, so HAVING cannot test it, and the brand condition stands in the WHERE of the second and
// third query instead.
const QString Coda2 = QStringLiteral(
    " GROUP BY IDPROFILO, PROFILO, MARCAAUTO, FRONTALE, BARRA, DIVISIONI, IDCATEGORIACAT, "
    "POSIZIONE,  ORDINE, CATEGORIACATFRA, ORDINEF, JPGPROFILO HAVING (PROFILO LIKE '**') "
    "ORDER BY IDCATEGORIACAT, MARCAAUTO, PROFILO ASC");

// The window right after its reset, with the category list disabled (as a typed date
// or the novelty box leaves it).
CriteriStampaSql nessuno()
{
    CriteriStampaSql c;
    c.categoriaAbilitata = false;
    // An id is present although the list is disabled; the expected texts built from these criteria
    // hold no category condition, so a leak of this 1 would show.
    c.idCategoria = 1;
    c.testoMarca = QStringLiteral(" TOUTES");
    c.testoMarcaAuto = QStringLiteral(" TOUTES");
    c.testoTransponder = QStringLiteral(" TOUS");
    c.testoPaese = QStringLiteral(" TOUS");
    return c;
}

// The same neutral criteria with the category list enabled, so the category is the one condition
// until a case adds more.
CriteriStampaSql categoria(int id)
{
    CriteriStampaSql c = nessuno();
    c.categoriaAbilitata = true;
    c.idCategoria = id;
    return c;
}

// Tells whether the parentheses pair up. The count may not drop below zero on the way, so ")("
// fails at its first character although its sum is zero. Parentheses inside quoted values count
// too, so a test value with an unpaired one would be reported here.
bool bilanciato(const QString& s)
{
    int n = 0;
    for (QChar ch : s) {
        n += ch == u'(' ? 1 : ch == u')' ? -1 : 0;
        if (n < 0)
            return false;
    }
    return n == 0;
}

} // namespace

class TestStampaQuery : public QObject {
    Q_OBJECT
private slots:
    void testi_data()
    {
        QTest::addColumn<CriteriStampaSql>("criteri");
        QTest::addColumn<QString>("q1");
        QTest::addColumn<QString>("q2");
        QTest::addColumn<QString>("qTrans");
        QTest::addColumn<bool>("veicolo");

        CriteriStampaSql c = nessuno();
        // An unfinished date adds no condition. The second query still has its WHERE, because the
        // brand pattern '*' is written there even when no brand is chosen; the third always adds
        // its transponder condition after that.
        c.testoData = QStringLiteral("12/0");
        QTest::newRow("partly typed date, nothing else")
            << c << Sel1 + " " + Gruppo1 + "'*'" + Coda1 << Sel2 + " WHERE (MARCA LIKE '*') " + Coda2
            << Sel2 + " WHERE (MARCA LIKE '*') AND (IDTRANSPONDER <> 1)" + Coda2 << false;

        // 1 January 2010 is day 40179 counted from 30 December 1899. No blank stands between WHERE
        // or AND and the parenthesis of the date condition, unlike the other conditions.
        c.testoData = QStringLiteral("01/01/10");
        QTest::newRow("valid date: its whole day number")
            << c << Sel1 + " WHERE(DATAPUB >= 40179) " + Gruppo1 + "'*'" + Coda1
            << Sel2 + " WHERE (MARCA LIKE '*') AND(DATAPUB >= 40179) " + Coda2
            << Sel2 + " WHERE (MARCA LIKE '*') AND(DATAPUB >= 40179) AND (IDTRANSPONDER <> 1)" + Coda2 << false;

        c = nessuno();
        c.novita = true;
        QTest::newRow("novelties") << c << Sel1 + " WHERE (NOVITA = TRUE) " + Gruppo1 + "'*'" + Coda1
                                   << Sel2 + " WHERE (MARCA LIKE '*') AND (NOVITA = TRUE) " + Coda2
                                   << Sel2 + " WHERE (MARCA LIKE '*') AND (NOVITA = TRUE) AND (IDTRANSPONDER <> 1)"
                                          + Coda2
                                   << false;

        c = categoria(3);
        c.testoMarca = QStringLiteral("D'ANGELO");
        c.testoPaese = QStringLiteral("FRANCE");
        // The country goes into the SQL by its id; the name FRANCE does not appear in it.
        c.idPaese = 2;
        QTest::newRow("brand with a quote: HAVING of one, WHERE of the other")
            << c << Sel1 + " WHERE (IDCATEGORIACAT = 3) AND (IDPAESE = 2) " + Gruppo1 + "'D''ANGELO'" + Coda1
            << Sel2 + " WHERE (MARCA LIKE 'D''ANGELO') AND (IDCATEGORIACAT = 3) AND (IDPAESE = 2) " + Coda2
            << Sel2
                   + " WHERE (MARCA LIKE 'D''ANGELO') AND (IDCATEGORIACAT = 3) AND (IDPAESE = 2) AND "
                     "(IDTRANSPONDER <> 1)"
                   + Coda2
            << false;

        c = categoria(7);
        c.testoMarcaAuto = QStringLiteral("O'HARA");
        // The box ticked with " TOUS" as the type means any transponder, written as IDTRANSPONDER
        // <> 1. The third query adds that condition without looking whether it is already there,
        // so here it appears twice.
        c.transponder = true;
        QTest::newRow("vehicle category, make, any transponder")
            << c
            << Sel1 + " WHERE (IDCATEGORIACAT = 7) AND (MARCAAUTO LIKE 'O''HARA') AND (IDTRANSPONDER <> 1) " + Gruppo1
                   + "'*'" + Coda1
            << Sel2
                   + " WHERE (MARCA LIKE '*') AND (IDCATEGORIACAT = 7) AND (MARCAAUTO LIKE 'O''HARA') AND "
                     "(IDTRANSPONDER <> 1) "
                   + Coda2
            << Sel2
                   + " WHERE (MARCA LIKE '*') AND (IDCATEGORIACAT = 7) AND (MARCAAUTO LIKE 'O''HARA') AND "
                     "(IDTRANSPONDER <> 1) AND (IDTRANSPONDER <> 1)"
                   + Coda2
            << true;

        c = categoria(2);
        c.transponder = true;
        c.testoTransponder = QStringLiteral("CRYPTO 40");
        // A chosen type is compared by its id, 4, which replaces the "<> 1" of the first two
        // queries. The third keeps both conditions.
        c.idTransponder = 4;
        c.testoPaese = QStringLiteral(" tous"); // any mix of letter case is no country
        c.idPaese = QVariant();
        QTest::newRow("one transponder type")
            << c << Sel1 + " WHERE (IDCATEGORIACAT = 2) AND (IDTRANSPONDER = 4) " + Gruppo1 + "'*'" + Coda1
            << Sel2 + " WHERE (MARCA LIKE '*') AND (IDCATEGORIACAT = 2) AND (IDTRANSPONDER = 4) " + Coda2
            << Sel2
                   + " WHERE (MARCA LIKE '*') AND (IDCATEGORIACAT = 2) AND (IDTRANSPONDER = 4) AND "
                     "(IDTRANSPONDER <> 1)"
                   + Coda2
            << true;

        // 20 and 71 contain the text "IDCATEGORIACAT = 2" or "= 7" but are no vehicle categories.
        for (int id : {20, 71}) {
            c = categoria(id);
            const QString n = QString::number(id);
            QTest::newRow(qPrintable("category " + n))
                << c << Sel1 + " WHERE (IDCATEGORIACAT = " + n + ") " + Gruppo1 + "'*'" + Coda1
                << Sel2 + " WHERE (MARCA LIKE '*') AND (IDCATEGORIACAT = " + n + ") " + Coda2
                << Sel2 + " WHERE (MARCA LIKE '*') AND (IDCATEGORIACAT = " + n + ") AND (IDTRANSPONDER <> 1)" + Coda2
                << false;
        }

        // A typed country or transponder that matches no entry has no identifier: no condition.
        c = categoria(8);
        c.testoPaese = QStringLiteral("ATLANTIDE");
        // The box is ticked, but a type that is neither " TOUS" nor a known entry adds nothing to
        // the first two queries. Category 8 is expected to count as a vehicle category, like 2 and
        // 7 above.
        c.transponder = true;
        c.testoTransponder = QStringLiteral("XYZ");
        QTest::newRow("typed texts without an entry")
            << c << Sel1 + " WHERE (IDCATEGORIACAT = 8) " + Gruppo1 + "'*'" + Coda1
            << Sel2 + " WHERE (MARCA LIKE '*') AND (IDCATEGORIACAT = 8) " + Coda2
            << Sel2 + " WHERE (MARCA LIKE '*') AND (IDCATEGORIACAT = 8) AND (IDTRANSPONDER <> 1)" + Coda2 << true;

        // Wildcards typed into the brand and make boxes stay wildcards, only the quote is
        // doubled; " toutes" is a brand name.
        c = categoria(7);
        // The three quotes at the end of the expected 'A*[#?''' are the typed quote doubled, then
        // the one that closes the literal.
        c.testoMarca = QStringLiteral("A*[#?'");
        c.testoMarcaAuto = QStringLiteral("F?A[!X]*");
        QTest::newRow("typed wildcards")
            << c
            << Sel1 + " WHERE (IDCATEGORIACAT = 7) AND (MARCAAUTO LIKE 'F?A[!X]*') " + Gruppo1 + "'A*[#?'''" + Coda1
            << Sel2 + " WHERE (MARCA LIKE 'A*[#?''') AND (IDCATEGORIACAT = 7) AND (MARCAAUTO LIKE 'F?A[!X]*') " + Coda2
            << Sel2
                   + " WHERE (MARCA LIKE 'A*[#?''') AND (IDCATEGORIACAT = 7) AND (MARCAAUTO LIKE 'F?A[!X]*') AND "
                     "(IDTRANSPONDER <> 1)"
                   + Coda2
            << true;
    }

    void testi()
    {
        QFETCH(CriteriStampaSql, criteri);
        QFETCH(QString, q1);
        QFETCH(QString, q2);
        QFETCH(QString, qTrans);
        QFETCH(bool, veicolo);
        const QueryStampa q = CostruisciQueryStampa(criteri);
        QCOMPARE(q.QuerySQL, q1);
        QCOMPARE(q.QuerySQL2, q2);
        QCOMPARE(q.QuerySQL_Trans, qTrans);
        QCOMPARE(q.categoriaVeicolo, veicolo);
        // Finds an AND or WHERE with no condition behind it, as in "WHERE (A = 1) AND  GROUP BY",
        // where only blanks separate the keyword from the next clause or from the end of the text.
        static const QRegularExpression appeso(QStringLiteral("(AND|WHERE)\\s*(GROUP|HAVING|ORDER|$)"));
        for (const QString& s : {q.QuerySQL, q.QuerySQL2, q.QuerySQL_Trans}) {
            QVERIFY2(bilanciato(s), qPrintable(s));
            QVERIFY2(!appeso.match(s).hasMatch(), qPrintable(s));
        }

        // The print: a vehicle-key search goes by vehicle make alone.
        const QueryStampa h = perConsegna(q);
        // For a vehicle category the listing by brand is handed over empty, while the other two
        // texts pass through unchanged.
        QCOMPARE(h.QuerySQL, veicolo ? QString() : q1);
        QCOMPARE(h.QuerySQL2, q2);
        QCOMPARE(h.QuerySQL_Trans, qTrans);
    }

    // Each text on the demonstration catalogue returns the groups of QRICERCA rows that
    // its criteria select, read here row by row.
    void righeSulCatalogo()
    {
        // Declared before the database and the recordsets, so it is destroyed after them: the
        // folder is removed once they are gone.
        QTemporaryDir dir;
        const QString cartella = buildFixture(dir, 60, false);
        QVERIFY(!cartella.isEmpty());
        VO_VALORE(auto d, db::Database::open(fixtureDatabase(cartella)));
        QVERIFY(d);

        // One row of QRICERCA in memory, with the two keys it would have in the listings and the
        // fields that the predicates test.
        struct Riga {
            QStringList chiave1, chiave2; // the grouped columns of each listing
            QString marca, marcaAuto;
            // Here -1 stands for a null id, as the reader below sets it.
            qint64 categoria, transponder, paese;
            bool novita;
            double data;
            // False when PROFILO is null. The queries demand PROFILO LIKE '**', which a null does
            // not satisfy, so such rows must be left out of the expected sets.
            bool profilo;
        };
        QVector<Riga> righe;
        auto rs = d->openRecordset(QStringLiteral("SELECT * FROM QRICERCA"), db::dbOpenSnapshot);
        QVERIFY(rs);
        const auto t = [&](const char* n) { return rs->value(QLatin1String(n)).toString(); };
        // A null would turn into 0 through toLongLong and look like a real id; -1 keeps it apart.
        // The predicates need this, because in SQL a null transponder does not satisfy "<> 1".
        const auto n = [&](const char* c) {
            const QVariant v = rs->value(QLatin1String(c));
            return v.isNull() ? qint64(-1) : v.toLongLong();
        };
        for (; !rs->eof(); rs->moveNext()) {
            Riga r;
            // The nine columns that follow the brand or make in both SELECT lists. Their order
            // must match those lists, since keys are compared as joined text.
            QStringList comuni;
            for (const char* c : {"FRONTALE", "BARRA", "DIVISIONI", "IDCATEGORIACAT", "POSIZIONE", "ORDINE",
                                  "CATEGORIACATFRA", "ORDINEF", "JPGPROFILO"})
                comuni << t(c);
            r.chiave1 = QStringList{t("IDPROFILO"), t("PROFILO"), t("MARCA")} + comuni;
            r.chiave2 = QStringList{t("IDPROFILO"), t("PROFILO"), t("MARCAAUTO")} + comuni;
            r.marca = t("MARCA");
            r.marcaAuto = t("MARCAAUTO");
            r.categoria = n("IDCATEGORIACAT");
            r.transponder = n("IDTRANSPONDER");
            r.paese = n("IDPAESE");
            r.novita = rs->value(QStringLiteral("NOVITA")).toBool();
            r.data = rs->value(QStringLiteral("DATAPUB")).toDouble();
            r.profilo = !rs->value(QStringLiteral("PROFILO")).isNull();
            righe << r;
        }
        // With an empty catalogue the expected and the returned sets would agree without proving
        // anything.
        QVERIFY(righe.size() > 100);

        // Runs a query and returns its rows as a set of joined keys. A query that fails to open
        // gives a marker holding the engine's message, so it cannot pass for an empty result and
        // the message shows in the failed comparison.
        const auto leggi = [&](const QString& sql) {
            QSet<QString> out;
            auto q = d->openRecordset(sql, db::dbOpenDynaset);
            if (!q) {
                out.insert(QStringLiteral("<error> ") + d->lastError());
                return out;
            }
            int conta = 0;
            for (; !q->eof(); q->moveNext(), ++conta) {
                QStringList k;
                for (int i = 0; i < q->fieldCount(); ++i)
                    k << q->value(i).toString();
                out.insert(k.join(u'|'));
            }
            // The set swallows repeated rows, so the count read is compared with its size: three
            // rows with two alike give 3 against 2. The marker then makes the comparison fail, as
            // grouped rows must not repeat.
            if (conta != out.size())
                out.insert(QStringLiteral("<duplicates>"));
            return out;
        };
        // Does in memory what WHERE and GROUP BY do: the predicate selects, and inserting into the
        // set folds rows with equal keys. Being a set, it says nothing about ORDER BY; the exact
        // texts cover that.
        const auto attese = [&](auto scelta, bool perMarca) {
            QSet<QString> out;
            for (const Riga& r : righe)
                if (r.profilo && scelta(r))
                    out.insert((perMarca ? r.chiave1 : r.chiave2).join(u'|'));
            return out;
        };
        // Ignores letter case, as LIKE is expected to do in the queries compared with it.
        const auto uguale = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; };

        struct Caso {
            const char* nome;
            CriteriStampaSql criteri;
            // Must state the same choice as the criteria beside it, but from the row's values and
            // never from the SQL text, so that the two stay independent.
            std::function<bool(const Riga&)> scelta;
        };
        QVector<Caso> casi;
        casi.push_back({"partly typed date", nessuno(), [](const Riga&) { return true; }});
        casi.last().criteri.testoData = QStringLiteral("3/1");
        {
            // The catalogue's brand with a quote, in a category that lists it.
            qint64 cat = 1;
            // Runs through to the end, so the last matching row decides the category. If no row
            // has the brand, the category stays 1, both expected sets are empty and the check at
            // the end of the loop over the cases fails.
            for (const Riga& r : righe)
                if (r.marca == QStringLiteral("D'ANGELO"))
                    cat = r.categoria;
            CriteriStampaSql c = categoria(int(cat));
            c.testoMarca = QStringLiteral("D'ANGELO");
            // The category is captured by value because this block ends before the predicate is
            // called. The reference to uguale may stay, as that lambda lives until the end of the
            // method.
            casi.push_back({"brand with a quote", c, [&, cat](const Riga& r) {
                                return r.categoria == cat && uguale(r.marca, QStringLiteral("D'ANGELO"));
                            }});
        }
        {
            CriteriStampaSql c = categoria(1);
            c.testoPaese = QStringLiteral("FRANCE");
            c.idPaese = 2;
            casi.push_back({"country", c, [&](const Riga& r) { return r.categoria == 1 && r.paese == 2; }});
        }
        {
            CriteriStampaSql c = categoria(2);
            c.testoMarcaAuto = QStringLiteral("AQUILA");
            c.transponder = true;
            // Null transponders, held as -1, are excluded along with 1, just as the SQL condition
            // leaves them out.
            casi.push_back({"make and any transponder", c, [&](const Riga& r) {
                                return r.categoria == 2 && uguale(r.marcaAuto, QStringLiteral("AQUILA"))
                                       && r.transponder != 1 && r.transponder != -1;
                            }});
        }
        {
            CriteriStampaSql c = categoria(2);
            c.transponder = true;
            c.testoTransponder = QStringLiteral("CRYPTO 40");
            c.idTransponder = 4;
            casi.push_back(
                {"one transponder", c, [](const Riga& r) { return r.categoria == 2 && r.transponder == 4; }});
        }
        {
            CriteriStampaSql c = nessuno();
            c.novita = true;
            casi.push_back({"novelties", c, [](const Riga& r) { return r.novita; }});
        }
        {
            // A publication day of the catalogue's middle row: rows on both sides of it.
            QVector<double> giorni;
            for (const Riga& r : righe)
                giorni << r.data;
            std::sort(giorni.begin(), giorni.end());
            // Day numbers count from 30 December 1899; the cast drops any time of day, so the
            // chosen day is not later than the middle row, and that row still matches. The index
            // is valid because more than 100 rows were required above.
            const QDate giorno = QDate(1899, 12, 30).addDays(qint64(giorni[giorni.size() / 2]));
            CriteriStampaSql c = nessuno();
            // Written with four digits for the year, so no century has to be guessed when the text
            // is read back.
            c.testoData = giorno.toString(QStringLiteral("d/M/yyyy"));
            const double serial = db::toDaySerial(giorno.year(), giorno.month(), giorno.day());
            casi.push_back({"date", c, [serial](const Riga& r) { return r.data >= serial; }});
            // At least the earliest row lies before the chosen day, so a query that lost its date
            // condition would return too much and be noticed.
            QVERIFY(serial > giorni.first());
        }
        // The predicate compares whole numbers, so a query that also took in category 2 would fail
        // here. The result may be empty.
        casi.push_back({"category 20", categoria(20), [](const Riga& r) { return r.categoria == 20; }});

        for (const Caso& caso : casi) {
            const QueryStampa q = CostruisciQueryStampa(caso.criteri);
            const QSet<QString> a1 = attese(caso.scelta, true);
            const QSet<QString> a2 = attese(caso.scelta, false);
            QSet<QString> aT;
            // The third query uses the make columns and adds its own transponder condition to the
            // criteria, so its expected set is narrower and is built here from the second key.
            for (const Riga& r : righe)
                if (r.profilo && caso.scelta(r) && r.transponder != 1 && r.transponder != -1)
                    aT.insert(r.chiave2.join(u'|'));
            QCOMPARE(leggi(q.QuerySQL), a1);
            QCOMPARE(leggi(q.QuerySQL2), a2);
            QCOMPARE(leggi(q.QuerySQL_Trans), aT);
            // Two empty sets would compare equal, so at least one listing must have rows; category
            // 20 alone is exempt. QByteArray makes this a comparison of the characters, not of the
            // pointers.
            if (QByteArray(caso.nome) != "category 20")
                QVERIFY2(!a1.isEmpty() || !a2.isEmpty(), caso.nome);
            // Here the make listing itself must have rows, since the looser check above would
            // accept rows in the brand listing alone.
            if (QByteArray(caso.nome) == "make and any transponder")
                QVERIFY(!a2.isEmpty());
        }
    }
};

QTEST_MAIN(TestStampaQuery)
#include "test_stampa_query.moc"
