// The database engine layer: Jet dialect, text order, record sets, definitions,
// several connections, compaction and errors.

#include "platform/engine.h"
#include "support/esito_prova.h"
#include "support/fixture.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <optional>
#include <utility>

using namespace db;

namespace {

// Braces fill FieldDef in order: name, type, size. The size is a limit the engine enforces on
// writes: LISTA.CODICE is made with 4, so the text '12345' is refused in later tests. Columns that
// leave it out take 50.
FieldDef text(const QString& n, int size = 50) { return {n, dbText, size}; }
// The engine's text compare; defined at the end, where its namespace cannot hide text().
int jetCompare(const QString& a, const QString& b);
// The range of the text order that holds a LIKE pattern's matches (lower, upper).
std::optional<std::pair<QString, QString>> jetLikeRange(const QString& pattern);
FieldDef lng(const QString& n) { return {n, dbLong}; }
FieldDef yesno(const QString& n) { return {n, dbBoolean}; }
// The 0 and false only fill the places before the attributes. With dbAutoIncrField the engine
// hands out the numbers itself, so rows inserted without naming this column get 1, 2, 3 and the
// tests can tell them apart by it.
FieldDef counter(const QString& n) { return {n, dbLong, 0, false, dbAutoIncrField}; }

// Gives each value a text that keeps Null, yes/no and the empty text apart, because rows()
// compares whole result sets as strings.
QString show(const QVariant& v)
{
    // Null is tested first: toString() of a null value would give an empty text, and a stored
    // empty text could not be told from it.
    if (v.isNull())
        return QStringLiteral("NULL");
    // T and F appear only when the value arrives typed as a bool. A yes/no column read back as the
    // number 1 would print 1 and fail the comparison, so expected rows such as "10|T" check the
    // type as well as the value.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    return v.toString();
}

// All rows of a statement, each as "a|b|c".
QStringList rows(Database& d, const QString& sql)
{
    QStringList out;
    // The text may be a statement or the bare name of a table or saved query, as in rows(*d,
    // "QPAESI"), since openRecordset takes both.
    auto rs = d.openRecordset(sql);
    // A refused statement becomes a single row starting with ERROR. A comparison then fails with
    // the engine's own message in the output, and twoConnections() looks for that prefix to check
    // that a dropped field is really gone.
    if (!rs)
        return {QStringLiteral("ERROR: ") + d.lastError()};
    while (!rs->eof()) {
        QStringList r;
        for (int i = 0; i < rs->fieldCount(); ++i)
            r << show(rs->value(i));
        out << r.join(u'|');
        rs->moveNext();
    }
    return out;
}

// The result is only returned, with nothing printed, so the same helper serves the tests that
// expect a refusal, such as making t1 beside T1.
bool make(Database& d, const QString& name, const QVector<FieldDef>& fields)
{
    TableDef t;
    t.name = name;
    t.fields = fields;
    return d.createTable(t);
}

// For statements that must succeed: on failure it prints the statement and the engine's error,
// which a bare QVERIFY would not show. Tests that expect a refusal call execute() directly and
// look at lastError() themselves.
bool run(Database& d, const QString& sql)
{
    if (d.execute(sql))
        return true;
    qWarning() << sql << d.lastError();
    return false;
}

} // namespace

// Tests that need a database make a new file under m_dir, either empty through Database::create or
// filled through catalogue(), so no test sees the rows of another. searchQueryRecordsets() is
// apart: it builds the demonstration catalogue in a folder of its own. Expected rows are written
// in the form rows() gives them.
class TestEngine : public QObject {
    Q_OBJECT

private:
    // Holds the database files of the whole run and is removed with them when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    int m_n = 0;
    // Only makes a name (db1.xdb, db2.xdb and so on) and creates no file. The counter has to move
    // at each call because Database::create refuses a file that exists, as definitions() checks.
    QString freshPath() { return m_dir.filePath(QStringLiteral("db%1.xdb").arg(++m_n)); }

    // A small catalogue: categories, profiles, publications, search result, list,
    // vehicles; and saved queries in the shapes the program uses.
    std::unique_ptr<Database> catalogue(QString* pathOut = nullptr)
    {
        // The path is handed out before anything is built. Tests that open a second connection, or
        // write to the file with plain SQLite calls, need it to reach the same database.
        const QString path = freshPath();
        if (pathOut)
            *pathOut = path;
        VO_VALORE_O(auto d, Database::create(path), {});
        // Tables, rows and saved queries are built in one transaction, committed as the last link
        // of the chain below. It spares SQLite a commit per statement, and a catalogue that failed
        // half way is never handed to a test.
        if (!d || !d->beginTrans())
            return nullptr;
        // The steps are joined with &&, so the first failure stops the rest and lastError() still
        // tells of that step when it is printed below.
        bool ok = make(*d, "CATEGORIECAT", {lng("IDCATEGORIACAT"), text("CATEGORIACAT"), lng("ORDINE")})
                  && make(*d, "PROFILI", {lng("IDPROFILO"), text("PROFILO", 20), lng("IDDITTA")})
                  && make(*d, "PUBBLICAZIONI",
                          {lng("IDPROFILO"), lng("IDCATEGORIACAT"), yesno("NOVITA"), {"DATAPUB", dbDate}})
                  && make(*d, "PAESI_PROF", {lng("IDPROFILO"), lng("IDPAESE")})
                  && make(*d, "AUTO",
                          {lng("IDPROFILO"), lng("IDCATEGORIACAT"), text("MARCAAUTO"), text("MODAUTO"), text("V21")})
                  && make(*d, "RISRICERCA",
                          {counter("IDRISRICERCA"), text("PROFILO", 20), text("MARCA"), lng("FRONTALE"),
                           lng("IDCATEGORIACAT"), yesno("SELEZIONATO")})
                  && make(*d, "LISTA",
                          {text("PROFILO", 20), text("MARCA"), lng("IDCATEGORIACAT"), text("CODICE", 4),
                           yesno("SELEZIONATO")});
        // The rows cover each case of the search's outer joins: profile 10 has two countries and
        // no vehicle, 11 one vehicle and no country, 12 two vehicles and no country. QRICERCA
        // therefore gives 2 + 1 + 2 = 5 rows, the number later tests count. Dates are day serials:
        // 41005.5 is noon of 6 April 2012. NOVITA is written once as -1 to check that it reads as
        // true.
        ok = ok && run(*d, "INSERT INTO CATEGORIECAT VALUES (1, 'Cylinder', 2)")
             && run(*d, "INSERT INTO CATEGORIECAT VALUES (2, 'Car', 1)")
             && run(*d, "INSERT INTO PROFILI VALUES (10, 'AB1', 1)")
             && run(*d, "INSERT INTO PROFILI VALUES (11, 'ab2', 1)")
             && run(*d, "INSERT INTO PROFILI VALUES (12, 'CD3', 14)")
             && run(*d, "INSERT INTO PUBBLICAZIONI VALUES (10, 1, TRUE, 41005.5)")
             && run(*d, "INSERT INTO PUBBLICAZIONI VALUES (11, 2, FALSE, 40000)")
             && run(*d, "INSERT INTO PUBBLICAZIONI VALUES (12, 2, -1, 41064.25)")
             && run(*d, "INSERT INTO PAESI_PROF VALUES (10, 100)") && run(*d, "INSERT INTO PAESI_PROF VALUES (10, 101)")
             && run(*d, "INSERT INTO AUTO VALUES (11, 2, 'Fiat', 'Punto', 'x')")
             && run(*d, "INSERT INTO AUTO VALUES (12, 2, 'Fiat', '500', NULL)")
             && run(*d, "INSERT INTO AUTO VALUES (12, 2, 'Opel', 'astra', 'y')");
        // Saved queries: one over a table, one over another saved query, and the
        // search's shape: a RIGHT JOIN over parenthesised joins of saved queries.
        ok = ok
             && d->createQueryDef("QCATEGORIECAT",
                                  "SELECT PROFILI.IDPROFILO, PROFILI.PROFILO, PUBBLICAZIONI.IDCATEGORIACAT, "
                                  "CATEGORIECAT.CATEGORIACAT, CATEGORIECAT.ORDINE FROM (PROFILI INNER JOIN "
                                  "PUBBLICAZIONI ON PROFILI.IDPROFILO = PUBBLICAZIONI.IDPROFILO) INNER JOIN "
                                  "CATEGORIECAT ON PUBBLICAZIONI.IDCATEGORIACAT = CATEGORIECAT.IDCATEGORIACAT;")
             && d->createQueryDef("QPAESI0", "SELECT IDPROFILO, IDPAESE FROM PAESI_PROF")
             && d->createQueryDef("QPAESI", "SELECT QPAESI0.IDPROFILO, QPAESI0.IDPAESE FROM QPAESI0")
             && d->createQueryDef("QAuto", "SELECT AUTO.* FROM AUTO")
             && d->createQueryDef(
                 "QRICERCA", "SELECT QAUTO.MARCAAUTO, QCATEGORIECAT.PROFILO, QPAESI.IDPAESE, PUBBLICAZIONI.NOVITA "
                             "FROM QAUTO RIGHT JOIN ((QPAESI RIGHT JOIN QCATEGORIECAT ON QPAESI.IDPROFILO = "
                             "QCATEGORIECAT.IDPROFILO) INNER JOIN PUBBLICAZIONI ON (QCATEGORIECAT.IDCATEGORIACAT = "
                             "PUBBLICAZIONI.IDCATEGORIACAT) AND (QCATEGORIECAT.IDPROFILO = PUBBLICAZIONI.IDPROFILO)) "
                             "ON (QAUTO.IDPROFILO = PUBBLICAZIONI.IDPROFILO) AND (QAUTO.IDCATEGORIACAT = "
                             "PUBBLICAZIONI.IDCATEGORIACAT);")
             && d->createQueryDef(
                 "QRISRICERCA",
                 "SELECT RISRICERCA.*, LISTA.PROFILO AS LISTA FROM RISRICERCA LEFT JOIN LISTA ON "
                 "(RISRICERCA.IDCATEGORIACAT = LISTA.IDCATEGORIACAT) AND (RISRICERCA.MARCA = LISTA.MARCA) "
                 "AND (RISRICERCA.PROFILO = LISTA.PROFILO);")
             && d->createQueryDef("QLISTA",
                                  "SELECT CATEGORIECAT.CATEGORIACAT, LISTA.IDCATEGORIACAT, LISTA.MARCA, LISTA.PROFILO, "
                                  "LISTA.CODICE, LISTA.SELEZIONATO FROM LISTA INNER JOIN CATEGORIECAT ON "
                                  "LISTA.IDCATEGORIACAT = CATEGORIECAT.IDCATEGORIACAT")
             && d->createQueryDef("QAGGLISTA",
                                  "INSERT INTO LISTA ( PROFILO, MARCA, IDCATEGORIACAT ) SELECT QRISRICERCA.PROFILO, "
                                  "QRISRICERCA.MARCA, QRISRICERCA.IDCATEGORIACAT FROM QRISRICERCA WHERE "
                                  "(((QRISRICERCA.SELEZIONATO)=True) AND ((QRISRICERCA.LISTA) Is Null));")
             && d->commitTrans();
        // The message is printed while the connection still exists; the null returned then fails
        // the caller's QVERIFY(d).
        if (!ok) {
            qWarning() << d->lastError();
            return nullptr;
        }
        return d;
    }

private slots:
    // If this check fails, Qt Test runs none of the test functions, so a missing temporary folder
    // is reported once and not as a failure of each.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Each row pairs a statement in Jet's dialect with the rows it must give on catalogue(), in
    // order. Statements with more than one result row carry an ORDER BY, since without one the
    // order would not be fixed.
    void dialect_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("bracketed names, double-quoted text, closing ;")
            << "SELECT [MARCAAUTO], AUTO.[V21] FROM AUTO WHERE MODAUTO = \"Punto\";" << QStringList{"Fiat|x"};
        QTest::newRow("TRUE and FALSE, yes/no read as bool")
            << "SELECT IDPROFILO, NOVITA FROM PUBBLICAZIONI WHERE NOVITA = TRUE ORDER BY IDPROFILO"
            << QStringList{"10|T", "12|T"};
        // NOT covers the whole of V21 IS NULL, which leaves Punto and astra. LIKE 'opel' has no
        // wildcard and ignores case, so it matches the brand Opel and its NOT drops astra.
        QTest::newRow("NOT and IS NOT NULL")
            << "SELECT MODAUTO FROM AUTO WHERE (NOT V21 IS NULL) AND NOT (MARCAAUTO LIKE 'opel')"
            << QStringList{"Punto"};
        QTest::newRow("IS NULL") << "SELECT MODAUTO FROM AUTO WHERE V21 IS NULL" << QStringList{"500"};
        QTest::newRow("LIKE star both sides, any case")
            << "SELECT PROFILO FROM PROFILI WHERE PROFILO LIKE '*B*' ORDER BY PROFILO" << QStringList{"AB1", "ab2"};
        // Three patterns must hold at once. '?b#' asks for one character, a b and a digit, which
        // AB1 and ab2 meet and CD3 does not; '[a-b]*' shows a range ignoring case, and '*[!3]' a
        // negated set at the end.
        QTest::newRow("LIKE ? # and sets")
            << "SELECT PROFILO FROM PROFILI WHERE PROFILO LIKE '?b#' AND PROFILO LIKE '[a-b]*' AND PROFILO LIKE '*[!3]'"
            << QStringList{"AB1", "ab2"};
        // The sort is applied before the cut: Car has ORDINE 1 and Cylinder 2, so the single row
        // is category 2 although category 1 was inserted first.
        QTest::newRow("TOP n with ORDER BY")
            << "SELECT TOP 1 * FROM CATEGORIECAT ORDER BY ORDINE" << QStringList{"2|Car|1"};
        // SQLite's own joining operator gives Null when one side is Null. The 500 has no V21 and
        // must still show as "Fiat-"; sorted by model the digits come first, then astra, then
        // Punto.
        QTest::newRow("& joins texts, Null as empty") << "SELECT MARCAAUTO & '-' & V21 AS X FROM AUTO ORDER BY MODAUTO"
                                                      << QStringList{"Fiat-", "Opel-y", "Fiat-x"};
        QTest::newRow("DISTINCT with alias")
            << "SELECT DISTINCT MARCAAUTO AS M FROM AUTO ORDER BY MARCAAUTO" << QStringList{"Fiat", "Opel"};
        QTest::newRow("Max AS") << "SELECT Max(DATAPUB) AS MAXDATAPUB FROM PUBBLICAZIONI" << QStringList{"41064.25"};
        // The conditions in HAVING use grouped columns and no aggregate, so they act as a filter
        // on the groups. CD3 holds no b and drops out; the others come by category, then by
        // profile.
        QTest::newRow("GROUP BY with HAVING without aggregate")
            << "SELECT PROFILO, IDCATEGORIACAT FROM QCATEGORIECAT GROUP BY PROFILO, IDCATEGORIACAT "
               "HAVING (PROFILO LIKE '*') AND (PROFILO LIKE '*b*') ORDER BY IDCATEGORIACAT, PROFILO ASC"
            << QStringList{"AB1|1", "ab2|2"};
        QTest::newRow("saved query over saved query, other letter case")
            << "SELECT IDPAESE FROM qpaesi WHERE IDPROFILO = 10 ORDER BY IDPAESE" << QStringList{"100", "101"};
        QTest::newRow("saved query with alias")
            << "SELECT P.IDPAESE FROM QPAESI AS P WHERE P.IDPAESE > 100" << QStringList{"101"};
        // Profiles 10 and 11 share firm 1, and the < keeps one of the two ways round. Profile 12
        // is alone in firm 14 and pairs only with itself, which the < removes too.
        QTest::newRow("table alias twice (self join)")
            << "SELECT PROFILI.PROFILO, PROFILI_1.PROFILO AS P2 FROM PROFILI INNER JOIN PROFILI AS PROFILI_1 ON "
               "PROFILI.IDDITTA = PROFILI_1.IDDITTA WHERE PROFILI.IDPROFILO < PROFILI_1.IDPROFILO"
            << QStringList{"AB1|ab2"};
        // The search's shape: every publication once per vehicle and country, empty where none.
        QTest::newRow("RIGHT JOIN over parenthesised joins of saved queries")
            << "SELECT MARCAAUTO, PROFILO, IDPAESE, NOVITA FROM QRICERCA ORDER BY PROFILO, MARCAAUTO, IDPAESE"
            << QStringList{"NULL|AB1|100|T", "NULL|AB1|101|T", "Fiat|ab2|NULL|F", "Fiat|CD3|NULL|T", "Opel|CD3|NULL|T"};
        // RIGHT JOINs whose left operand is a chain, nested ones, and a * that keeps the
        // written table order: every row of the right side once, with or without a match.
        QTest::newRow("RIGHT JOIN after a chain")
            << "SELECT PROFILI.PROFILO, AUTO.MODAUTO FROM AUTO INNER JOIN PUBBLICAZIONI ON (AUTO.IDPROFILO = "
               "PUBBLICAZIONI.IDPROFILO) AND (AUTO.IDCATEGORIACAT = PUBBLICAZIONI.IDCATEGORIACAT) RIGHT JOIN PROFILI "
               "ON PUBBLICAZIONI.IDPROFILO = PROFILI.IDPROFILO ORDER BY PROFILI.IDPROFILO, MODAUTO"
            << QStringList{"AB1|NULL", "ab2|Punto", "CD3|500", "CD3|astra"};
        // Category 1 meets the two profiles of firm 1, and category 2 meets none and comes out
        // with Nulls. AB1 then has two countries and no vehicle, ab2 one vehicle and no country,
        // which makes four rows; Null sorts before the countries 100 and 101.
        QTest::newRow("RIGHT JOIN inside a RIGHT JOIN, outer joins on both sides")
            << "SELECT C.CATEGORIACAT, Q.IDPAESE, PROFILI.PROFILO, AUTO.MODAUTO FROM QPAESI AS Q RIGHT JOIN "
               "(AUTO RIGHT JOIN (CATEGORIECAT AS C LEFT JOIN PROFILI ON PROFILI.IDDITTA = C.IDCATEGORIACAT) ON "
               "AUTO.IDPROFILO = PROFILI.IDPROFILO) ON Q.IDPROFILO = PROFILI.IDPROFILO "
               "ORDER BY C.CATEGORIACAT, Q.IDPAESE, PROFILI.PROFILO"
            << QStringList{"Car|NULL|NULL|NULL", "Cylinder|NULL|ab2|Punto", "Cylinder|100|AB1|NULL",
                           "Cylinder|101|AB1|NULL"};
        // Category 1 looks for country 101 and finds the row of profile 10. Category 2 looks for
        // 102, finds none, and shows Null in the columns of PAESI_PROF, which stay in front
        // although the join keeps the rows of the other table.
        QTest::newRow("SELECT * over a RIGHT JOIN: left table's columns first")
            << "SELECT * FROM PAESI_PROF RIGHT JOIN CATEGORIECAT ON PAESI_PROF.IDPAESE = CATEGORIECAT.IDCATEGORIACAT + 100 "
               "ORDER BY CATEGORIECAT.IDCATEGORIACAT"
            << QStringList{"10|101|1|Cylinder|2", "NULL|NULL|2|Car|1"};
        // Whole numbers would give other results under integer division: 7 / 2 * 2 would be 6 and
        // not 7, and 2 + 6 / 4 would be 3 and not 3.5. The slash inside the quoted text and those
        // of the comment must stay as written.
        QTest::newRow("/ divides as fractions, not in text or a comment")
            << "SELECT 1/3 AS A, 7 / 2 * 2 AS B, 2 + 6 / 4 AS C, IDCATEGORIACAT / ORDINE AS D, '6/4' AS E FROM "
               "CATEGORIECAT /* one / row */ WHERE IDCATEGORIACAT = 1"
            << QStringList{"0.3333333333333333|7|3.5|0.5|6/4"};
        // 41005.4166666667 is 10:00 on 6 April 2012, so the publications at 41005.5 and 41064.25
        // pass and the one at 40000 does not. WHERE and AND stand against their brackets with no
        // blank, which must still be read.
        QTest::newRow("date serial compare written with a point")
            << "SELECT IDPROFILO FROM PUBBLICAZIONI WHERE(DATAPUB >= 41005.4166666667)AND (IDCATEGORIACAT > 0) ORDER BY 1"
            << QStringList{"10", "12"};
        // The literal is month first, 6 April at 10:00, so both 41005.5 and 41064.25 are later.
        // Read day first it would be 4 June at 10:00, about 41064.42, and neither row would pass.
        QTest::newRow("#date# literal")
            << "SELECT IDPROFILO FROM PUBBLICAZIONI WHERE DATAPUB > #4/6/2012 10:00:00# ORDER BY IDPROFILO"
            << QStringList{"10", "12"};
        QTest::newRow("sub-select in IN")
            << "SELECT PROFILO FROM PROFILI WHERE IDPROFILO IN (SELECT IDPROFILO FROM QPAESI)" << QStringList{"AB1"};
    }

    void dialect()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, expected);
        // A new catalogue for each data row, so the outcome of one statement cannot depend on
        // those before it.
        auto d = catalogue();
        QVERIFY(d);
        QCOMPARE(rows(*d, sql), expected);
    }

    void columnNames()
    {
        auto d = catalogue();
        QVERIFY(d);
        // Named by their columns as Jet does, also out of a parenthesised join holding a name twice.
        auto rs = d->openRecordset(
            "SELECT QPAESI.IDPROFILO, PAESI_PROF.IDPAESE, PROFILI.[PROFILO], P.IDPROFILO AS X, "
            "IDDITTA FROM ((QPAESI INNER JOIN PAESI_PROF ON QPAESI.IDPAESE = PAESI_PROF.IDPAESE) "
            "INNER JOIN PROFILI ON PAESI_PROF.IDPROFILO = PROFILI.IDPROFILO) INNER JOIN "
            "PUBBLICAZIONI AS P ON P.IDPROFILO = PROFILI.IDPROFILO ORDER BY PAESI_PROF.IDPAESE");
        QVERIFY2(rs, qPrintable(d->lastError()));
        QStringList names;
        for (int i = 0; i < rs->fieldCount(); ++i)
            names << rs->fieldName(i);
        // The table prefix and the brackets go, and an alias wins over the column's name. Record
        // sets are read by these names, so a prefix left in would make value("IDPAESE") fail.
        QCOMPARE(names, (QStringList{"IDPROFILO", "IDPAESE", "PROFILO", "X", "IDDITTA"}));
        // The countries 100 and 101 give two rows, both for profile 10, and the other joins add
        // none. The field name is then asked for in lower case, since names are matched whatever
        // their case.
        QCOMPARE(rs->recordCount(), 2);
        QCOMPARE(rs->value("idpaese").toInt(), 100);
    }

    // The steps build on each other: each leaves the rows of RISRICERCA and LISTA that the next
    // one counts, so a statement added in the middle changes the numbers after it.
    void actionStatements()
    {
        auto d = catalogue();
        QVERIFY(d);
        // Starts at a value no statement can report, so a count that execute() did not write would
        // be seen.
        int n = -1;
        QVERIFY2(d->execute("INSERT INTO RISRICERCA ( PROFILO, MARCA, FRONTALE, IDCATEGORIACAT ) SELECT MODAUTO, "
                            "MARCAAUTO, 7, IDCATEGORIACAT FROM QAUTO WHERE IDCATEGORIACAT = 2",
                            &n),
                 qPrintable(d->lastError()));
        // The three vehicles are all of category 2. The count comes back both through the pointer
        // and through recordsAffected(). PROFILO receives the model here, so the rows are Punto,
        // 500 and astra under keys 1, 2 and 3.
        QCOMPARE(n, 3);
        QCOMPARE(d->recordsAffected(), 3);
        QVERIFY(d->execute("UPDATE RISRICERCA SET SELEZIONATO = TRUE WHERE MARCA = 'FIAT'"));
        // 'FIAT' finds the two rows stored as Fiat: equality of texts ignores case in an UPDATE as
        // it does in a SELECT.
        QCOMPARE(d->recordsAffected(), 2);
        QCOMPARE(rows(*d, "SELECT IDRISRICERCA, SELEZIONATO FROM RISRICERCA ORDER BY IDRISRICERCA"),
                 (QStringList{"1|T", "2|T", "3|F"}));
        // A saved action query by name, in any letter case; twice adds nothing more.
        QVERIFY(d->execute("qagglista"));
        QCOMPARE(d->recordsAffected(), 2);
        QVERIFY(d->execute("QAGGLISTA"));
        // QAGGLISTA inserts the ticked results that its outer join finds missing from LISTA. The
        // first run put both there, so the second finds a partner for each and inserts nothing.
        QCOMPARE(d->recordsAffected(), 0);
        QVERIFY(d->execute("DELETE LISTA.* FROM LISTA WHERE SELEZIONATO = FALSE AND CODICE = 'none'"));
        // CODICE is Null in both list rows, and Null = 'none' is not true, so nothing is deleted.
        // The point is that the form DELETE LISTA.* is accepted.
        QCOMPARE(d->recordsAffected(), 0);
        QVERIFY(d->execute("DELETE * FROM LISTA WHERE SELEZIONATO = FALSE"));
        // The saved query did not name SELEZIONATO, yet the rows are found as FALSE. A yes/no
        // field left out must therefore be stored as 0 and not as Null, which no comparison would
        // find.
        QCOMPARE(d->recordsAffected(), 2);
        QVERIFY(d->execute("DELETE FROM RISRICERCA WHERE (IDRISRICERCA <> 1) AND (MARCA = 'Fiat');"));
        // Row 1 is spared by its key and row 3 by its brand Opel, so only the 500 goes. Punto and
        // astra remain for the joined update that follows.
        QCOMPARE(d->recordsAffected(), 1);
        // UPDATE over joined tables and a saved query, with qualified columns being set.
        QVERIFY2(d->execute("UPDATE (RISRICERCA INNER JOIN QAUTO ON RISRICERCA.PROFILO = QAUTO.MODAUTO) INNER JOIN "
                            "PROFILI ON QAUTO.IDPROFILO = PROFILI.IDPROFILO SET RISRICERCA.FRONTALE = PROFILI.IDDITTA, "
                            "RISRICERCA.MARCA = QAUTO.MARCAAUTO & '!' WHERE (PROFILI.IDDITTA = 14);"),
                 qPrintable(d->lastError()));
        // Astra leads to profile 12 of firm 14 and is written; Punto leads to profile 11 of firm 1
        // and fails the WHERE. The result Opel!, 14 shows that both columns took their values from
        // the joined tables.
        QCOMPARE(d->recordsAffected(), 1);
        QCOMPARE(rows(*d, "SELECT PROFILO, MARCA, FRONTALE FROM RISRICERCA ORDER BY IDRISRICERCA"),
                 (QStringList{"Punto|Fiat|7", "astra|Opel!|14"}));
        QVERIFY(d->execute("UPDATE RISRICERCA SET RISRICERCA.FRONTALE = 7"));
        // Punto already held 7, and it is counted all the same: the count is of rows the statement
        // reached, not of rows whose value became different.
        QCOMPARE(d->recordsAffected(), 2);
        QVERIFY(d->execute("UPDATE RISRICERCA SET MARCA = 'Fiat' WHERE MARCA LIKE 'Fiat*'"));
        // Yes/no: whatever is written is stored as 0 or 1.
        QVERIFY(d->execute("UPDATE RISRICERCA SET SELEZIONATO = -1"));
        QCOMPARE(rows(*d, "SELECT Count(*) AS N FROM RISRICERCA WHERE SELEZIONATO = 1"), QStringList{"2"});
        QVERIFY(d->execute("UPDATE RISRICERCA SET SELEZIONATO = 5 WHERE IDRISRICERCA = 1"));
        // Adding 0 makes the column an expression without the yes/no type, so the stored number
        // itself is shown. Read plainly the field would show T whether 5 or 1 was stored.
        QCOMPARE(rows(*d, "SELECT SELEZIONATO + 0 AS S FROM RISRICERCA WHERE IDRISRICERCA = 1"), QStringList{"1"});
    }

    // Texts that share a leading run, as sorts and groups compare them most: the result
    // is decided by what follows, a character cut in the middle included.
    void textCompareSharedStart_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // Holds only the direction of the compare: -1 when a comes first, 0 when the two are
        // equal, 1 when b comes first.
        QTest::addColumn<int>("sign");
        QTest::newRow("same") << "ABC-123"
                              << "ABC-123" << 0;
        QTest::newRow("case only") << "abc-123"
                                   << "ABC-123" << 0;
        QTest::newRow("one longer") << "ABC-12"
                                    << "ABC-123" << -1;
        // In UTF-8 é is C3 A9 and è is C3 A8, so the shared bytes end inside the character. A
        // compare that skips equal bytes has to step back to its start before it weighs the
        // letter.
        QTest::newRow("accents, one lead byte") << QString::fromUtf8("ABCé") << QString::fromUtf8("ABCè") << 1;
        // The accent counts only when the letters and digits are otherwise the same. Here 1
        // against 2 decides for the first text, although é alone sorts after è.
        QTest::newRow("accent after, letter decides") << QString::fromUtf8("ABCé1") << QString::fromUtf8("ABCè2") << -1;
        QTest::newRow("accent against plain") << QString::fromUtf8("ABCéz") << "ABCEa" << 1;
        QTest::newRow("accented case") << QString::fromUtf8("ABCÉ") << QString::fromUtf8("ABCé") << 0;
        // The two forms are C4 80 and C4 81, the same letter in two cases. They differ in a byte
        // and must still compare as equal, beyond the range of plain ASCII letters.
        QTest::newRow("case in a two-byte letter") << QString::fromUtf8("xĀ") << QString::fromUtf8("xā") << 0;
        QTest::newRow("after a shared accented letter") << QString::fromUtf8("XÀb") << QString::fromUtf8("XÀa") << 1;
        QTest::newRow("punctuation before digits") << "ABC_"
                                                   << "ABC1" << -1;
        QTest::newRow("digits before letters") << "AB9"
                                               << "ABa" << -1;
        QTest::newRow("empty") << ""
                               << "A" << -1;
    }
    void textCompareSharedStart()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        // The compare may return any number with the right sign, so both results are reduced to
        // -1, 0 or 1 before they are checked.
        const auto sgn = [](int v) { return (v > 0) - (v < 0); };
        QCOMPARE(sgn(jetCompare(a, b)), sign);
        // Swapping the texts must turn the sign round. SQLite requires this of a text order it
        // sorts and indexes by; without it the order of rows would depend on which text was passed
        // first.
        QCOMPARE(sgn(jetCompare(b, a)), -sign);
    }

    // LIKE as a clerk types it: * ? # and sets are wildcards, a set names a wildcard
    // character itself, and a "[" that no "]" closes is the character "[" (never a
    // refused statement).
    void likePatterns_data()
    {
        QTest::addColumn<QString>("pattern");
        // The values that must match, in the order they are inserted by likePatterns(), which
        // reads them back by ID.
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("[ alone") << "[" << QStringList{"["};
        QTest::newRow("* [ *") << "*[*" << QStringList{"[", "[1]", "[1", "A[", "A[B", "[!", "[a-"};
        QTest::newRow("[1") << "[1" << QStringList{"[1"};
        QTest::newRow("* [1 *") << "*[1*" << QStringList{"[1]", "[1"};
        QTest::newRow("a[ *, any case") << "a[*" << QStringList{"A[", "A[B"};
        QTest::newRow("[! unclosed") << "[!" << QStringList{"[!"};
        QTest::newRow("[a- unclosed") << "[a-" << QStringList{"[a-"};
        QTest::newRow("a set") << "[1]" << QStringList{"1"};
        // Inside a set the [ is an ordinary character, so the pattern asks for texts that begin
        // with [. It is the way to search for a bracket when a ] follows later.
        QTest::newRow("a set holding [") << "[[]*" << QStringList{"[", "[1]", "[1", "[!", "[a-"};
        QTest::newRow("] alone is itself") << "*]" << QStringList{"[1]"};
        QTest::newRow("# one digit") << "#" << QStringList{"1"};
        QTest::newRow("* # *") << "*#*" << QStringList{"[1]", "[1", "a1", "1", "a1 "};
        QTest::newRow("? one character") << "?" << QStringList{"[", "*", "?", "#", "1"};
        QTest::newRow("a set naming *") << "A[*]B" << QStringList{"A*B"};
        // The plain forms a search writes, read without the general walk.
        QTest::newRow("stars only") << "**" << QStringList{"[", "[1]", "[1", "A[",  "A[B", "a1", "*",  "?",
                                                           "#", "A*B", "[!", "[a-", "1",   "",   "a1 "};
        QTest::newRow("exact, any case") << "A1" << QStringList{"a1"};
        QTest::newRow("prefix, any case") << "a*" << QStringList{"A[", "A[B", "a1", "A*B", "a1 "};
        QTest::newRow("suffix") << "*b" << QStringList{"A[B", "A*B"};
        QTest::newRow("contained") << "**1*" << QStringList{"[1]", "[1", "a1", "1", "a1 "};
        // No ] closes the bracket, so it stands for itself and the wanted text A[B has three
        // characters. Values shorter than that must be passed over and not read beyond their end.
        QTest::newRow("contained, longer than most values") << "*A[B*" << QStringList{"A[B"};
        QTest::newRow("prefix ending in a digit") << "a1*" << QStringList{"a1", "a1 "};
        // The edges of the dialect: the empty pattern is the empty text alone, a blank
        // at the end counts, "[]" is no character at all and "[!]" any one.
        QTest::newRow("empty") << "" << QStringList{""};
        QTest::newRow("star matches the empty text")
            << "*"
            << QStringList{"[", "[1]", "[1", "A[", "A[B", "a1", "*", "?", "#", "A*B", "[!", "[a-", "1", "", "a1 "};
        // The blank belongs to the pattern, so a1 without it does not match. This differs from an
        // order that would ignore blanks at the end.
        QTest::newRow("a blank at the end counts") << "a1 " << QStringList{"a1 "};
        QTest::newRow("an empty set") << "a[]1" << QStringList{"a1"};
        QTest::newRow("an empty set alone") << "[]" << QStringList{""};
        QTest::newRow("[!] any one character") << "[!]" << QStringList{"[", "*", "?", "#", "1"};
        // The set ends at the first ], so it is empty and adds no character. What remains is the
        // text 1] which no value holds; were the ] taken into the set, the expected list would not
        // be empty.
        QTest::newRow("a set closes at its first ]") << "[]1]" << QStringList{};
        QTest::newRow("a range, any case") << "[A-B]1" << QStringList{"a1"};
        QTest::newRow("a set naming # and ?") << "[#?]" << QStringList{"?", "#"};
    }
    void likePatterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QStringList, expected);
        VO_VALORE(auto d, Database::create(freshPath()));
        QVERIFY(d);
        QVERIFY(make(*d, "T", {lng("ID"), text("V")}));
        // The values hold the wildcard characters themselves, open and closed brackets, the empty
        // text and a blank at the end. A value added here has to be added to the expected lists of
        // the patterns that match it, at the same place.
        const QStringList values{"[", "[1]", "[1", "A[",  "A[B", "a1", "*",  "?",
                                 "#", "A*B", "[!", "[a-", "1",   "",   "a1 "};
        for (int i = 0; i < values.size(); ++i)
            QVERIFY(run(*d, QStringLiteral("INSERT INTO T VALUES (%1, %2)").arg(i).arg(sqlText(values[i]))));
        // A Null matches no pattern, and is not refused by one either: Null LIKE x is Null.
        QVERIFY(run(*d, "INSERT INTO T VALUES (99, Null)"));
        // Only the Null row may answer Null. It also shows that each other value gets a plain yes
        // or no from the pattern, even from one with an unclosed bracket.
        QCOMPARE(rows(*d, "SELECT ID FROM T WHERE (V LIKE " + sqlText(pattern) + ") IS NULL"), QStringList{"99"});
        QCOMPARE(rows(*d, "SELECT V FROM T WHERE V LIKE " + sqlText(pattern) + " ORDER BY ID"), expected);
        // The range of the text order a literal start gives holds every value matched.
        if (const auto r = jetLikeRange(pattern)) {
            QVERIFY(!r->second.isEmpty());
            for (const QString& v : expected) {
                // The lower end belongs to the range and the upper end does not. Patterns that
                // begin with a wildcard have no literal start to build a range from, and the block
                // is skipped when none is returned.
                QVERIFY2(jetCompare(v, r->first) >= 0, qPrintable(v));
                QVERIFY2(jetCompare(v, r->second) < 0, qPrintable(v));
            }
            // Adding the range to the LIKE must change nothing. This is what allows a search to be
            // narrowed by the text order before the pattern itself is tested.
            QCOMPARE(rows(*d, "SELECT V FROM T WHERE V LIKE " + sqlText(pattern) + " AND V >= " + sqlText(r->first)
                                  + " AND V < " + sqlText(r->second) + " ORDER BY ID"),
                     expected);
        }
    }

    void textOrder()
    {
        VO_VALORE(auto d, Database::create(freshPath()));
        QVERIFY(d);
        QVERIFY(make(*d, "MODAUTO", {lng("ID"), text("MODAUTO")}));
        const QStringList models{"zeta", "Alfa", "_x", "é", "É2", "e", "3 Serie", "(old)", "ecole", " space", "Ébène"};
        for (int i = 0; i < models.size(); ++i)
            QVERIFY(run(*d, QStringLiteral("INSERT INTO MODAUTO VALUES (%1, %2)").arg(i).arg(sqlText(models[i]))));
        // Punctuation and space first, then digits, then letters whatever their case and accent.
        QCOMPARE(rows(*d, "SELECT MODAUTO FROM MODAUTO ORDER BY MODAUTO"),
                 (QStringList{" space", "(old)", "_x", "3 Serie", "Alfa", "e", "é", "É2", "Ébène", "ecole", "zeta"}));
        // The underscore sorts after the blank and the opening bracket, so " space" and "(old)"
        // fall below the bound while digits and letters stay above it.
        QCOMPARE(rows(*d, "SELECT MODAUTO FROM MODAUTO WHERE MODAUTO >= '_' ORDER BY MODAUTO"),
                 (QStringList{"_x", "3 Serie", "Alfa", "e", "é", "É2", "Ébène", "ecole", "zeta"}));
        // Case is ignored but the accent is not: É finds é, and the plain e of the same list is
        // left out.
        QCOMPARE(rows(*d, "SELECT MODAUTO FROM MODAUTO WHERE MODAUTO = 'É'"), QStringList{"é"});
        QCOMPARE(rows(*d, "SELECT MODAUTO FROM MODAUTO WHERE MODAUTO = 'ALFA'"), QStringList{"Alfa"});
        QCOMPARE(rows(*d, "SELECT MODAUTO FROM MODAUTO WHERE MODAUTO LIKE 'é*' ORDER BY MODAUTO"),
                 (QStringList{"é", "É2", "Ébène"}));
        // The same through the range of the text order the literal start gives.
        const auto r = jetLikeRange(QStringLiteral("é*"));
        QVERIFY(r && !r->second.isEmpty());
        // The range holds more than the pattern matches: ecole lies between é and the upper end,
        // because the accent is weighed only after the letters. The range can narrow a search but
        // cannot stand in for the LIKE.
        QCOMPARE(rows(*d, "SELECT MODAUTO FROM MODAUTO WHERE MODAUTO >= " + sqlText(r->first) + " AND MODAUTO < "
                              + sqlText(r->second) + " ORDER BY MODAUTO"),
                 (QStringList{"é", "É2", "Ébène", "ecole"}));
        QVERIFY(run(*d, "INSERT INTO MODAUTO VALUES (99, 'ALFA')"));
        // Alfa and ALFA are equal in this order, so they form one group.
        QCOMPARE(rows(*d, "SELECT MODAUTO FROM MODAUTO WHERE MODAUTO LIKE 'a*' GROUP BY MODAUTO"), QStringList{"Alfa"});
        // Of twelve rows, eleven differ for DISTINCT, since the second Alfa is the same text in
        // another case.
        QCOMPARE(rows(*d, "SELECT Count(*) AS N FROM (SELECT DISTINCT MODAUTO FROM MODAUTO)"), QStringList{"11"});
        // Through a saved query the column keeps its order.
        QVERIFY(d->createQueryDef("QMOD", "SELECT MODAUTO.MODAUTO AS M FROM MODAUTO"));
        QCOMPARE(rows(*d, "SELECT TOP 3 M FROM QMOD WHERE M >= 'a' ORDER BY M DESC"),
                 (QStringList{"zeta", "ecole", "Ébène"}));
        QCOMPARE(rows(*d, "SELECT M FROM QMOD WHERE M = 'alfa'").size(), 2);
    }

    void updateThroughJoinedQueries()
    {
        auto d = catalogue();
        QVERIFY(d);
        // Two rows equal in every visible column, and one already in the list.
        QVERIFY(
            run(*d, "INSERT INTO RISRICERCA (PROFILO, MARCA, FRONTALE, IDCATEGORIACAT) VALUES ('AB1', 'Abus', 5, 1)"));
        QVERIFY(
            run(*d, "INSERT INTO RISRICERCA (PROFILO, MARCA, FRONTALE, IDCATEGORIACAT) VALUES ('AB1', 'Abus', 5, 1)"));
        QVERIFY(
            run(*d, "INSERT INTO RISRICERCA (PROFILO, MARCA, FRONTALE, IDCATEGORIACAT) VALUES ('ab2', 'Fiat', 6, 2)"));
        QVERIFY(run(*d, "INSERT INTO LISTA (PROFILO, MARCA, IDCATEGORIACAT, CODICE) VALUES ('ab2', 'Fiat', 2, '12')"));
        // The key IDRISRICERCA is not among the columns, so two of the rows look exactly alike.
        // The set has to know each base row by something other than its visible values to write
        // the right one.
        auto rs
            = d->openRecordset("SELECT PROFILO, MARCA, FRONTALE, IDCATEGORIACAT, LISTA, SELEZIONATO FROM QRISRICERCA "
                               "ORDER BY IDCATEGORIACAT, MARCA, PROFILO",
                               dbOpenDynaset, dbInconsistent);
        QVERIFY2(rs, qPrintable(d->lastError()));
        QVERIFY(rs->updatable());
        QCOMPARE(rs->recordCount(), 3);
        QVERIFY(rs->value("LISTA").isNull());
        QVERIFY(rs->moveNext());
        QVERIFY(rs->edit());
        QVERIFY(rs->setValue("SELEZIONATO", 1));
        QVERIFY2(rs->update(), qPrintable(rs->lastError()));
        QCOMPARE(rs->value("SELEZIONATO"), QVariant(true));
        // The second of the two equal rows was current, and only key 2 is ticked. An update that
        // searched by the shown values would have ticked row 1 as well.
        QCOMPARE(rows(*d, "SELECT IDRISRICERCA, SELEZIONATO FROM RISRICERCA ORDER BY IDRISRICERCA"),
                 (QStringList{"1|F", "2|T", "3|F"}));
        QVERIFY(rs->moveNext());
        QCOMPARE(rs->value("LISTA").toString(), QStringLiteral("ab2"));
        // A field of an expression cannot be written.
        QVERIFY(rs->edit());
        // SELEZIONATO is a column of RISRICERCA, so it can be written even on a row that also
        // shows a value from LISTA through the join.
        QVERIFY(rs->setValue("SELEZIONATO", true));
        QVERIFY(rs->update());

        // QLISTA: list rows joined with their category; edits reach LISTA.
        QVERIFY(run(*d, "INSERT INTO LISTA (PROFILO, MARCA, IDCATEGORIACAT, CODICE) VALUES ('ab2', 'Fiat', 2, '12')"));
        auto lista = d->openRecordset("SELECT * FROM QLISTA ORDER BY CATEGORIACAT ASC, MARCA ASC, PROFILO ASC");
        QVERIFY(lista);
        QCOMPARE(lista->recordCount(), 2);
        QVERIFY(lista->moveLast());
        QVERIFY(lista->edit());
        QVERIFY(lista->setValue("CODICE", "77"));
        QVERIFY(lista->update());
        // The two list rows are equal in what they show. Read by rowid, the first still has 12 and
        // the second 77, so the edit reached the row the set stood on.
        QCOMPARE(rows(*d, "SELECT CODICE FROM LISTA ORDER BY rowid"), (QStringList{"12", "77"}));
        // Text longer than the field: the update fails and nothing is stored.
        QVERIFY(lista->edit());
        QVERIFY(lista->setValue("CODICE", "12345"));
        // CODICE holds four characters and the text has five. The assignment is accepted and the
        // refusal comes at update(), with the field named in the message so that a form can point
        // to it.
        QVERIFY(!lista->update());
        QVERIFY2(lista->lastError().contains("CODICE"), qPrintable(lista->lastError()));
        lista->cancelUpdate();
        QCOMPARE(rows(*d, "SELECT CODICE FROM LISTA ORDER BY rowid"), (QStringList{"12", "77"}));
        // The joined category column is no field of LISTA's row to write... but of its own table.
        QVERIFY(lista->edit());
        QVERIFY(lista->setValue("CATEGORIACAT", "Auto"));
        QVERIFY(lista->update());
        // An edit goes to the table its column comes from, here the category row itself. The new
        // name then shows on each list row of that category, not just on the one being edited.
        QCOMPARE(rows(*d, "SELECT CATEGORIACAT FROM CATEGORIECAT WHERE IDCATEGORIACAT = 2"), QStringList{"Auto"});
        // A grouped set is read-only.
        auto grouped = d->openRecordset("SELECT MARCA FROM RISRICERCA GROUP BY MARCA");
        QVERIFY(grouped);
        // A group stands for several rows of the table, so there is no single row an edit could be
        // written to.
        QVERIFY(!grouped->edit());
    }

    // An edit or a deletion through a set reaches the row it read, or nothing: another
    // connection deleting the row, changing it, or putting another in its place (the
    // next insert takes the rowid of a last row deleted) makes it fail as Changed, and no
    // other row is written. Read again, the set edits what is there now.
    void editsReachOnlyTheRowRead_data()
    {
        // Statements run through a second connection after the set has read its rows and before it
        // edits.
        QTest::addColumn<QStringList>("elsewhere");
        QTest::addColumn<QStringList>("after"); // LISTA once the other connection is done
        QTest::newRow("deleted, another inserted under its rowid")
            << QStringList{"DELETE FROM LISTA WHERE PROFILO = 'AU014'",
                           "INSERT INTO LISTA (PROFILO, MARCA, IDCATEGORIACAT) VALUES ('AU014R', 'Abus', 1)"}
            << QStringList{"AB1|Abus|NULL", "AU014R|Abus|NULL"};
        QTest::newRow("deleted") << QStringList{"DELETE FROM LISTA WHERE PROFILO = 'AU014'"}
                                 << QStringList{"AB1|Abus|NULL"};
        QTest::newRow("changed") << QStringList{"UPDATE LISTA SET MARCA = 'Cisa' WHERE PROFILO = 'AU014'"}
                                 << QStringList{"AB1|Abus|NULL", "AU014|Cisa|NULL"};
        // Only CODICE changes here, the field the set is about to write itself. If the set checked
        // just the fields it does not write, the 12 typed elsewhere would be replaced by 7.
        QTest::newRow("its code typed elsewhere")
            << QStringList{"UPDATE LISTA SET CODICE = '12' WHERE PROFILO = 'AU014'"}
            << QStringList{"AB1|Abus|NULL", "AU014|Abus|12"};
    }

    void editsReachOnlyTheRowRead()
    {
        QFETCH(QStringList, elsewhere);
        QFETCH(QStringList, after);
        QString path;
        auto a = catalogue(&path);
        QVERIFY(a);
        QVERIFY(run(*a, "INSERT INTO LISTA (PROFILO, MARCA, IDCATEGORIACAT) VALUES ('AB1', 'Abus', 1)"));
        QVERIFY(run(*a, "INSERT INTO LISTA (PROFILO, MARCA, IDCATEGORIACAT) VALUES ('AU014', 'Abus', 1)"));
        // Kept to prove below that the new row really took the place of the deleted one.
        const QVariant rowid = a->nativeValue("SELECT rowid FROM LISTA WHERE PROFILO = 'AU014'").value();
        // The list as the personal list reads it: joined with its category.
        auto lista = a->openRecordset("SELECT * FROM QLISTA ORDER BY PROFILO", dbOpenDynaset);
        QVERIFY2(lista, qPrintable(a->lastError()));
        // AU014 sorts after AB1, so the last row is the one the other connection will touch.
        QVERIFY(lista->moveLast());
        QCOMPARE(lista->value("PROFILO").toString(), QStringLiteral("AU014"));

        VO_VALORE(auto b, Database::open(path));
        for (const QString& sql : std::as_const(elsewhere))
            QVERIFY(run(*b, sql));
        // For tables without AUTOINCREMENT, SQLite gives a new row the highest rowid plus one, so
        // deleting the last row frees its number. The check makes sure the case is the intended
        // one; with a different rowid a plain search by rowid would pass unnoticed.
        if (after.contains("AU014R|Abus|NULL"))
            QCOMPARE(b->nativeValue("SELECT rowid FROM LISTA WHERE PROFILO = 'AU014R'").value(), rowid);
        const QString sqlLista = QStringLiteral("SELECT PROFILO, MARCA, CODICE FROM LISTA ORDER BY PROFILO");

        QVERIFY(lista->edit());
        QVERIFY(lista->setValue("CODICE", "7"));
        QVERIFY(!lista->update());
        // The kind lets a caller tell a row changed elsewhere from other failures and offer to
        // read again, without searching the words of the message.
        QCOMPARE(lista->lastFault().kind, ErrorKind::Changed);
        QVERIFY2(lista->lastError().contains("LISTA"), qPrintable(lista->lastError()));
        // The refused values are given up before the deletion is tried, so that it starts with no
        // edit pending.
        lista->cancelUpdate();
        QCOMPARE(rows(*a, sqlLista), after);
        QVERIFY(!lista->deleteRow());
        QCOMPARE(lista->lastFault().kind, ErrorKind::Changed);
        QCOMPARE(rows(*a, sqlLista), after);
        // An edit of both tables of the row writes neither.
        QVERIFY(lista->edit());
        QVERIFY(lista->setValue("CATEGORIACAT", "Cilindro") && lista->setValue("CODICE", "7"));
        // The category row was not touched by the other connection and could have been written
        // alone. It must stay Cylinder: one update over two tables is written whole or not at all.
        QVERIFY(!lista->update());
        lista->cancelUpdate();
        QCOMPARE(rows(*a, "SELECT CATEGORIACAT FROM CATEGORIECAT WHERE IDCATEGORIACAT = 1"), QStringList{"Cylinder"});
        QCOMPARE(rows(*a, sqlLista), after);

        // Read again, the set edits what LISTA holds now, and the other row was never touched.
        QVERIFY(lista->requery());
        QCOMPARE(lista->recordCount(), int(after.size()));
        QVERIFY(lista->moveLast());
        QVERIFY(lista->edit() && lista->setValue("CODICE", "9"));
        QVERIFY2(lista->update(), qPrintable(lista->lastError()));
        QString changed = after.last();
        // Replaces what follows the last bar, which is the code: "AU014|Cisa|NULL" becomes
        // "AU014|Cisa|9". The rest of the row has to stay as the other connection left it.
        changed.replace(QRegularExpression("\\|[^|]*$"), "|9");
        QCOMPARE(rows(*a, sqlLista), after.mid(0, after.size() - 1) << changed);
        // The deletion follows the set's own edit with no requery between them, so the set must
        // have taken over the 9 it has just written. Held against the old value, the row would
        // look changed.
        QVERIFY(lista->deleteRow());
        QCOMPARE(rows(*a, sqlLista), after.mid(0, after.size() - 1));
    }

    // A set's own edits leave its rows as it would read them again: the same row edits
    // and deletes again, whatever values it holds and however a written value is stored.
    void editsAgainAfterItsOwnEdits()
    {
        VO_VALORE(auto d, Database::create(freshPath()));
        // One field for each kind of storage, because a row is recognised by its values and each
        // kind may come back in a different form from the one written.
        QVERIFY(make(*d, "T",
                     {counter("ID"),
                      text("T", 10),
                      {"M", dbMemo},
                      lng("L"),
                      {"R", dbDouble},
                      {"D", dbDate},
                      yesno("B"),
                      {"X", dbLongBinary},
                      text("N", 10)}));
        QVERIFY(run(*d, "INSERT INTO T (T, L, R, D, B) VALUES ('a''b', 12, 0.1, 41005.5, TRUE)"));
        // The second row starts with Nulls beside its key, so the same edits are also tried from
        // rows where a plain = would not find the old value.
        QVERIFY(run(*d, "INSERT INTO T (T) VALUES (NULL)"));
        auto rs = d->openRecordset("T");
        QVERIFY(rs);
        // Many values are stored in another form than given: "yes" as true, the number 5 as text,
        // the text 40000 as a number, a date as a day serial. After each write the set must
        // remember the stored form, or the next edit of the row would fail as changed. The zero
        // character, the fraction 1/3 and the bytes test values that are easily altered on the
        // way.
        const QVector<std::pair<const char*, QVariant>> written = {
            {"B", QStringLiteral("yes")},
            {"T", 5},
            {"L", QStringLiteral("40000")},
            {"R", 1.0 / 3.0},
            {"M", QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"))},
            {"D", QDateTime(QDate(2012, 4, 6), QTime(10, 0))},
            {"X", QByteArray("\x00\x01", 2)},
            {"T", QStringLiteral("Straße")},
            {"B", 0},
            {"N", QStringLiteral("12")},
            {"L", QVariant()},
            {"M", QString(200, u'x')},
        };
        for (int r = 0; r < 2; ++r) {
            QVERIFY(r == 0 ? rs->moveFirst() : rs->moveNext());
            for (const auto& [field, value] : written) {
                // One field per update, so each round must recognise the row as the round before
                // left it, and a failure names the field at fault.
                QVERIFY(rs->edit());
                QVERIFY2(rs->setValue(field, value), qPrintable(rs->lastError()));
                QVERIFY2(rs->update(), qPrintable(QStringLiteral("%1: %2").arg(field, rs->lastError())));
            }
        }
        QCOMPARE(rs->value("B"), QVariant(false));
        // The last value written to a field counts: T was 5 and then Straße, L was 40000 and then
        // Null, B was yes and then 0.
        QCOMPARE(rows(*d, "SELECT ID, T, L, B, N FROM T ORDER BY ID"),
                 (QStringList{"1|Straße|NULL|F|12", "2|Straße|NULL|F|12"}));
        // The current row is the second, where the loop ended. Deleting it and then the first,
        // with no reading again, checks that both rows are still recognised after the edits.
        QVERIFY(rs->deleteRow());
        QVERIFY(rs->moveFirst());
        QVERIFY2(rs->deleteRow(), qPrintable(rs->lastError()));
        QCOMPARE(rows(*d, "SELECT ID FROM T"), QStringList{});
    }

    void tableSetAddAndKeys()
    {
        auto d = catalogue();
        QVERIFY(d);
        auto rs = d->openRecordset("RISRICERCA");
        QVERIFY(rs);
        // An empty set is before its first row and past its last at the same time, and rows can be
        // added to it from there.
        QVERIFY(rs->bof() && rs->eof());
        QVERIFY(rs->addNew());
        QVERIFY(rs->setValue("PROFILO", "X1"));
        QVERIFY(rs->update());
        QVERIFY(rs->addNew());
        QVERIFY(rs->setValue("PROFILO", "X2"));
        QVERIFY(rs->setValue("SELEZIONATO", -1));
        QVERIFY(rs->update());
        // The added row is reached by the mark of the last write, which does not depend on where
        // an added row leaves the position of the set. Only then can its key, given by the engine,
        // be read.
        QVERIFY(rs->setBookmark(rs->lastModified()));
        QCOMPARE(rs->value("IDRISRICERCA").toInt(), 2);
        QCOMPARE(rs->value("SELEZIONATO"), QVariant(true));
        QCOMPARE(rows(*d, "SELECT IDRISRICERCA, PROFILO, SELEZIONATO FROM RISRICERCA"),
                 (QStringList{"1|X1|F", "2|X2|T"}));
        QVERIFY(rs->moveFirst());
        QVERIFY(rs->deleteRow());
        // After a deletion the set has to be moved before it stands on a row again; the next one
        // is X2.
        QVERIFY(rs->moveNext());
        QCOMPARE(rs->value("PROFILO").toString(), QStringLiteral("X2"));
        QCOMPARE(rows(*d, "SELECT PROFILO FROM RISRICERCA"), QStringList{"X2"});
        // A table-type set needs a table.
        QVERIFY(!d->openRecordset("QLISTA", dbOpenTable));
    }

    void addedRowsShowStoredRow_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("table") << QStringLiteral("RISRICERCA");
        QTest::newRow("query") << QStringLiteral("SELECT * FROM RISRICERCA WHERE FRONTALE > 0");
    }

    void addedRowsShowStoredRow()
    {
        // A set shows an added row as the table stored it: the engine's key, yes/no as
        // stored, and a change made to the row before the set looks at it.
        QFETCH(QString, source);
        auto d = catalogue();
        QVERIFY(d);
        // The set is empty when opened. Rows added to it take part from then on, and their
        // FRONTALE of 1 to 3 meets the condition of the query as well.
        auto rs = d->openRecordset(source, dbOpenDynaset);
        QVERIFY(rs && rs->updatable());
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(rs->addNew());
            QVERIFY(rs->setValue("PROFILO", QStringLiteral("Q%1").arg(i)));
            QVERIFY(rs->setValue("FRONTALE", i));
            // The yes/no field is given as text, so the set must show the stored true or false and
            // not the word that was assigned.
            QVERIFY(rs->setValue("SELEZIONATO", i == 2 ? "yes" : "0"));
            QVERIFY2(rs->update(), qPrintable(rs->lastError()));
        }
        // Written past the set, between adding Q3 and first reading it. The value Later is seen
        // only if an added row is read from the table when needed and not kept from what was
        // assigned.
        QVERIFY(run(*d, "UPDATE RISRICERCA SET MARCA = 'Later' WHERE PROFILO = 'Q3'"));
        QCOMPARE(rs->recordCount(), 3);
        QVERIFY(rs->setBookmark(rs->lastModified()));
        QCOMPARE(rs->value("IDRISRICERCA").toInt(), 3);
        QCOMPARE(rs->value("MARCA").toString(), QStringLiteral("Later"));
        QVERIFY(rs->moveFirst());
        QCOMPARE(rs->value("IDRISRICERCA").toInt(), 1);
        QCOMPARE(rs->value("SELEZIONATO"), QVariant(false));
        QVERIFY(rs->value("MARCA").isNull());
        // An added row is found, edited and deleted like any other.
        QVERIFY(rs->findFirst("PROFILO = 'Q2'"));
        QVERIFY(!rs->noMatch());
        QCOMPARE(rs->value("SELEZIONATO"), QVariant(true));
        // Editing a row that the set added itself works as for one it read, and the set stays on
        // it: PROFILO still reads Q2 after the update.
        QVERIFY(rs->edit() && rs->setValue("FRONTALE", 20) && rs->update());
        QCOMPARE(rs->value("PROFILO").toString(), QStringLiteral("Q2"));
        QCOMPARE(rs->value("FRONTALE").toInt(), 20);
        QVERIFY(rs->moveLast());
        QVERIFY(rs->deleteRow());
        QCOMPARE(rows(*d, "SELECT IDRISRICERCA, PROFILO, FRONTALE, SELEZIONATO FROM RISRICERCA ORDER BY IDRISRICERCA"),
                 (QStringList{"1|Q1|1|F", "2|Q2|20|T"}));
    }

    void largeSetAddDeleteNavigate()
    {
        // Enough rows that a set's values span many storage blocks: adds, deletes in the
        // middle and at the ends, and moves keep every row showing its own values.
        VO_VALORE(auto d, Database::create(freshPath()));
        QVERIFY(d && make(*d, "T", {lng("N"), text("S", 10)}));
        const int n = 5000;
        // Without a surrounding transaction each of the 5000 rows would be committed on its own,
        // which is slow in SQLite.
        QVERIFY(d->beginTrans());
        auto tab = d->openRecordset("T");
        QVERIFY(tab);
        for (int i = 0; i < n; ++i)
            QVERIFY(tab->addNew() && tab->setValue("N", i) && tab->setValue("S", QStringLiteral("s%1").arg(i))
                    && tab->update());
        QVERIFY(d->commitTrans());
        QCOMPARE(tab->recordCount(), n);
        QVERIFY(tab->setBookmark(tab->lastModified()));
        QCOMPARE(tab->value("S").toString(), QStringLiteral("s%1").arg(n - 1));
        QVERIFY(tab->moveFirst() && tab->deleteRow());
        QVERIFY(tab->moveNext());
        QCOMPARE(tab->value("N").toInt(), 1);

        auto rs = d->openRecordset("SELECT N, S FROM T ORDER BY N");
        QVERIFY(rs && rs->moveLast());
        QCOMPARE(rs->recordCount(), n - 1);
        QVERIFY(rs->moveFirst() && rs->move(2500));
        // The row with N = 0 is gone and the set starts at 1, so 2500 steps on lie at 2501.
        QCOMPARE(rs->value(0).toInt(), 2501);
        QVERIFY(rs->deleteRow());
        QVERIFY(rs->moveNext());
        QCOMPARE(rs->value(1).toString(), QStringLiteral("s2502"));
        const QByteArray mark = rs->bookmark();
        QVERIFY(rs->moveLast() && rs->deleteRow());
        QVERIFY(rs->movePrevious());
        QCOMPARE(rs->value(0).toInt(), n - 2);
        QVERIFY(rs->setBookmark(mark));
        QCOMPARE(rs->value(0).toInt(), 2502);
        // The rows before it are 1 to 2500 at places 0 to 2499. The deleted 2501 no longer counts,
        // so 2502 is at place 2500, and the bookmark still finds it although rows around it were
        // removed.
        QCOMPARE(rs->absolutePosition(), 2500);
        // The step back passes over the deleted 2501 and lands on 2500.
        QVERIFY(rs->movePrevious());
        QCOMPARE(rs->value(1).toString(), QStringLiteral("s2500"));
        // Three rows are missing from the 5000: 0 deleted through the table set, 2501 and 4999
        // through this one.
        QCOMPARE(rs->recordCount(), n - 3);
        QCOMPARE(rows(*d, "SELECT Count(*) AS C FROM T"), QStringList{QString::number(n - 3)});
    }

    void navigationBookmarksFind()
    {
        auto d = catalogue();
        QVERIFY(d);
        auto rs = d->openRecordset("SELECT PROFILO, IDDITTA FROM PROFILI ORDER BY IDPROFILO", dbOpenDynaset);
        QVERIFY(rs);
        QVERIFY(!rs->bof() && !rs->eof());
        QVERIFY(rs->moveLast());
        QCOMPARE(rs->recordCount(), 3);
        QCOMPARE(rs->absolutePosition(), 2);
        // The step from the last row to the place after it succeeds; a further step has nowhere to
        // go and returns false.
        QVERIFY(rs->moveNext());
        QVERIFY(rs->eof());
        QVERIFY(!rs->moveNext());
        QVERIFY(rs->moveFirst());
        QVERIFY(rs->move(2));
        QCOMPARE(rs->value("PROFILO").toString(), QStringLiteral("CD3"));
        const QByteArray mark = rs->bookmark();
        // Going back five from the third row stops before the first one and is no error. The
        // bookmark taken earlier leads back from there to CD3.
        QVERIFY(rs->move(-5));
        QVERIFY(rs->bof());
        QVERIFY(rs->setBookmark(mark));
        QCOMPARE(rs->value("PROFILO").toString(), QStringLiteral("CD3"));
        QVERIFY(rs->movePrevious());
        QCOMPARE(rs->value(0).toString(), QStringLiteral("ab2"));
        // Find: a match becomes current; no match leaves the position alone.
        QVERIFY(rs->findFirst("PROFILO = 'AB2' AND IDDITTA = 1"));
        QVERIFY(!rs->noMatch());
        QCOMPARE(rs->absolutePosition(), 1);
        QVERIFY(rs->findFirst("PROFILO LIKE '*d*'"));
        QCOMPARE(rs->absolutePosition(), 2);
        // The call returns true although nothing matches, and noMatch() tells the outcome. A
        // false, as for the unknown field below, means the condition itself could not be read, so
        // a caller has to check both.
        QVERIFY(rs->findFirst("PROFILO = 'ZZ'"));
        QVERIFY(rs->noMatch());
        QCOMPARE(rs->absolutePosition(), 2);
        QVERIFY(rs->findFirst("IDDITTA = 1"));
        // The search starts after the current row: the first profile of firm 1 is at place 0, the
        // next at 1, and the third call finds none because CD3 belongs to firm 14.
        QVERIFY(rs->findNext("IDDITTA = 1"));
        QCOMPARE(rs->absolutePosition(), 1);
        QVERIFY(rs->findNext("IDDITTA = 1"));
        QVERIFY(rs->noMatch());
        QVERIFY(!rs->findFirst("NOSUCHFIELD = 1"));
        // Requery sees rows written since.
        QVERIFY(run(*d, "INSERT INTO PROFILI VALUES (13, 'EF4', 2)"));
        QVERIFY(rs->requery());
        QCOMPARE(rs->recordCount(), 4);
        // Reading again puts the set back on its first row, wherever it stood before.
        QCOMPARE(rs->value(0).toString(), QStringLiteral("AB1"));
        rs->close();
        QVERIFY(!rs->isOpen());
        QVERIFY(!rs->moveFirst());
    }

    void twoConnections()
    {
        QString path;
        auto a = catalogue(&path);
        QVERIFY(a);
        VO_VALORE(auto b, Database::open(path));
        QVERIFY(b);
        // Rows, tables, fields and queries made through one are seen through the other.
        auto rsB = b->openRecordset("SELECT * FROM QAuto");
        // This set stays open while the other connection changes the tables and the query beneath
        // it; it is read again further down.
        QVERIFY(rsB);
        QVERIFY(run(*a, "INSERT INTO PROFILI VALUES (20, 'NEW', 1)"));
        QCOMPARE(rows(*b, "SELECT PROFILO FROM PROFILI WHERE IDPROFILO = 20"), QStringList{"NEW"});
        QVERIFY(make(*a, "EXTRA", {lng("ID")}));
        QVERIFY(b->tableExists("extra"));
        // Names are listed in the order of creation, so the newest table comes last.
        QVERIFY(b->tableNames().value().endsWith("EXTRA"));
        QVERIFY(a->appendField("AUTO", text("HEAD")));
        QVERIFY(b->tableDef("AUTO")->field("HEAD"));
        // A field dropped and a query replaced while the other connection is open.
        QVERIFY(b->deleteField("AUTO", "V21"));
        QVERIFY(a->deleteQueryDef("QAuto"));
        QVERIFY(a->createQueryDef("QAUTO", "SELECT IDPROFILO, IDCATEGORIACAT, MARCAAUTO, MODAUTO, HEAD FROM AUTO"));
        QCOMPARE(b->queryDef("qauto")->sql,
                 QStringLiteral("SELECT IDPROFILO, IDCATEGORIACAT, MARCAAUTO, MODAUTO, HEAD FROM AUTO"));
        // The * of the saved query is worked out anew on reading again: V21 has gone from the set
        // and HEAD has come, although both changes were made after it was opened.
        QVERIFY(rsB->requery());
        QCOMPARE(rsB->fieldIndex("V21"), -1);
        QVERIFY(rsB->fieldIndex("HEAD") >= 0);
        // QRICERCA was saved before QAUTO was replaced and names it only by its name. It must use
        // the new text at once, and its five rows do not depend on the dropped field.
        QCOMPARE(rows(*a, "SELECT Count(*) AS N FROM QRICERCA"), QStringList{"5"});
        // Asking for V21 must be an error and not a column of text: SQLite may take an unknown
        // name in double quotes for a literal.
        QVERIFY(rows(*a, "SELECT V21 FROM AUTO").value(0).startsWith("ERROR"));
        // An edit made by a record set of one connection is seen by the other at once.
        auto rsA = a->openRecordset("PROFILI");
        QVERIFY(rsA->findFirst("IDPROFILO = 20"));
        QVERIFY(rsA->edit() && rsA->setValue("PROFILO", "NEWER") && rsA->update());
        QCOMPARE(rows(*b, "SELECT PROFILO FROM PROFILI WHERE IDPROFILO = 20"), QStringList{"NEWER"});
        // ... and a write through b is possible while a's record set is open.
        QVERIFY(run(*b, "DELETE FROM PROFILI WHERE IDPROFILO = 20"));
    }

    void definitions()
    {
        VO_VALORE(auto d, Database::create(freshPath()));
        QVERIFY(d);
        // Creating over an existing database is refused, so a wrong path cannot empty a catalogue.
        QVERIFY(!Database::create(d->path()).ok());
        TableDef t;
        t.name = "T1";
        t.attributes = 0;
        t.fields = {counter("ID"),    text("NAME", 30), {"MEMO", dbMemo},
                    {"WHEN", dbDate}, yesno("FLAG"),    {"AMOUNT", dbDouble}};
        QVERIFY(d->createTable(t));
        QVERIFY(make(*d, "A0", {lng("X")}));
        QCOMPARE(d->tableNames().value(), (QStringList{"T1", "A0"}));
        // Names of tables are the same whatever their case, so t1 is already taken by T1, and
        // tableDef("t1") answers with the name as first written.
        QVERIFY(!make(*d, "t1", {lng("X")}));
        auto def = d->tableDef("t1");
        QVERIFY(def);
        QCOMPARE(def->name, QStringLiteral("T1"));
        QCOMPARE(def->fields.size(), 6);
        QCOMPARE(def->fields[0].type, int(dbLong));
        QVERIFY(def->fields[0].attributes & dbAutoIncrField);
        QCOMPARE(def->fields[1].type, int(dbText));
        QCOMPARE(def->fields[1].size, 30);
        QCOMPARE(def->fields[2].type, int(dbMemo));
        QCOMPARE(def->fields[3].type, int(dbDate));
        QCOMPARE(def->fields[4].type, int(dbBoolean));
        QVERIFY(!def->fields[1].allowZeroLength);
        QVERIFY(d->setAllowZeroLength("T1", "name", true));
        QVERIFY(d->tableDef("T1")->field("NAME")->allowZeroLength);
        // The setting exists only for texts; on a yes/no field it is refused and not ignored.
        QVERIFY(!d->setAllowZeroLength("T1", "FLAG", true));
        // Record-set field types follow the definitions, through a saved query too.
        QVERIFY(d->createQueryDef("QT1", "SELECT * FROM T1"));
        auto rs = d->openRecordset("QT1");
        QVERIFY(rs);
        QCOMPARE(rs->fieldType(rs->fieldIndex("when")), int(dbDate));
        QCOMPARE(rs->fieldType(rs->fieldIndex("FLAG")), int(dbBoolean));
        QCOMPARE(rs->fieldType(rs->fieldIndex("NAME")), int(dbText));
        // Indexes by name; a field in an index of another name cannot be dropped.
        QVERIFY(d->createIndex("T1", {"NAME", {"NAME"}, false, false}));
        QVERIFY(d->createIndex("T1", {"PrimaryKey", {"ID"}, true, true}));
        // T1 has an index of this name too. In Jet an index name belongs to its table, while
        // SQLite wants it unique in the whole file, so the engine must keep the two apart.
        QVERIFY(d->createIndex("A0", {"PrimaryKey", {"X"}, true, true}));
        QVERIFY(d->createIndex("T1", {"ByWhen", {"WHEN", "AMOUNT"}, false, false}));
        // Read again because the definition taken above dates from before the indexes.
        def = d->tableDef("T1");
        QCOMPARE(def->indexes.size(), 3);
        QVERIFY(def->index("primarykey")->primary);
        QCOMPARE(def->index("ByWhen")->fields, (QStringList{"WHEN", "AMOUNT"}));
        // WHEN is part of ByWhen, an index named differently from the field, so the index has to
        // be deleted first.
        QVERIFY(!d->deleteField("T1", "WHEN"));
        QVERIFY(d->deleteIndex("T1", "ByWhen"));
        QVERIFY(d->deleteField("T1", "WHEN"));
        QVERIFY(d->deleteField("T1", "NAME")); // its own index goes with it
        QVERIFY(d->deleteField("T1", "FLAG"));
        // Of the six fields, WHEN, NAME and FLAG were dropped; ID, MEMO and AMOUNT remain.
        QCOMPARE(d->tableDef("T1")->fields.size(), 3);
        QVERIFY(d->appendField("T1", yesno("FLAG2")));
        QVERIFY(run(*d, "INSERT INTO T1 (MEMO, FLAG2) VALUES ('m', TRUE)"));
        QCOMPARE(rows(*d, "SELECT ID, MEMO, FLAG2 FROM T1"), QStringList{"1|m|T"});
        // T1 already has its counter ID, and a second one is refused. The text field memo is
        // refused because MEMO exists.
        QVERIFY(!d->appendField("T1", counter("ID2")));
        QVERIFY(!d->appendField("T1", text("memo")));
        // Saved queries: creation order, text exactly as stored, names unique.
        QVERIFY(d->createQueryDef("QB", "SELECT  *\r\nFROM A0 ;"));
        QVERIFY(!d->createQueryDef("qb", "SELECT 1"));
        // Tables and saved queries share one set of names, since either may stand after FROM.
        QVERIFY(!d->createQueryDef("T1", "SELECT 1"));
        // The statement is checked for its form when saved, and the unclosed bracket is refused.
        // The tables it names are not: errorsAreReported() saves a query over one that does not
        // exist yet.
        QVERIFY(!d->createQueryDef("QBAD", "SELECT (X FROM A0"));
        QCOMPARE(d->queryNames().value(), (QStringList{"QT1", "QB"}));
        // The double blank, the line break and the blank before the semicolon come back as given,
        // so a tool that shows the query shows what was typed.
        QCOMPARE(d->queryDef("QB")->sql, QStringLiteral("SELECT  *\r\nFROM A0 ;"));
        QVERIFY(d->deleteQueryDef("QB"));
        QVERIFY(!d->deleteQueryDef("QB"));
        QVERIFY(!d->queryDef("QB"));
        QVERIFY(d->deleteTable("A0"));
        QVERIFY(!d->tableExists("A0"));
        QVERIFY(!d->tableDef("A0"));
        QVERIFY(!d->deleteTable("A0"));
    }

    void manyDistinctStatements()
    {
        // The statement cache is emptied now and then; no record set may lose its statement.
        auto d = catalogue();
        QVERIFY(d);
        QVERIFY(run(*d, "INSERT INTO LISTA (PROFILO, MARCA, IDCATEGORIACAT) VALUES ('AB1', 'Abus', 1)"));
        QVERIFY(d->beginTrans());
        // The numbers make each UPDATE and each SELECT a different text, so that the cache fills,
        // and the set is still used for an add and an edit after its statement was prepared. k + 5
        // never equals the category 1, so each UPDATE reaches the list rows.
        for (int k = 0; k < 600; ++k) {
            QVERIFY(run(
                *d,
                QStringLiteral("UPDATE LISTA SET CODICE = '%1' WHERE IDCATEGORIACAT <> %2").arg(k % 1000).arg(k + 5)));
            auto rs = d->openRecordset(
                QStringLiteral("SELECT * FROM QLISTA WHERE MARCA <> '%1' ORDER BY PROFILO").arg(k));
            QVERIFY(rs);
            QVERIFY(rs->addNew() && rs->setValue("PROFILO", "N") && rs->setValue("IDCATEGORIACAT", 1) && rs->update());
            QVERIFY(rs->edit() && rs->setValue("SELEZIONATO", true) && rs->update());
        }
        QVERIFY(d->commitTrans());
        // In each round the edit lands on AB1: it is the only row the set read, since the added
        // rows have no brand and Null <> '0' is not true, and an addition does not move the set.
        // The 600 additions and the first row make 601.
        QCOMPARE(rows(*d, "SELECT Count(*) AS N FROM LISTA WHERE SELEZIONATO = TRUE"), QStringList{"1"});
        QCOMPARE(rows(*d, "SELECT Count(*) AS N FROM LISTA"), QStringList{"601"});
    }

    void transactions()
    {
        auto d = catalogue();
        QVERIFY(d);
        QVERIFY(d->beginTrans());
        QVERIFY(run(*d, "DELETE FROM PROFILI"));
        QVERIFY(d->rollback());
        QCOMPARE(rows(*d, "SELECT Count(*) AS N FROM PROFILI"), QStringList{"3"});
        QVERIFY(d->beginTrans());
        auto rs = d->openRecordset("PROFILI");
        for (int i = 0; i < 100; ++i) {
            QVERIFY(rs->addNew());
            QVERIFY(rs->setValue("IDPROFILO", 1000 + i));
            QVERIFY(rs->update());
        }
        QVERIFY(d->commitTrans());
        QCOMPARE(rows(*d, "SELECT Count(*) AS N FROM PROFILI"), QStringList{"103"});
        // The transaction was closed just above, so there is none left to commit, and the call
        // says so.
        QVERIFY(!d->commitTrans());
        // Nested: an inner rollback undoes only its own work.
        QVERIFY(d->beginTrans());
        QVERIFY(run(*d, "DELETE FROM PROFILI WHERE IDPROFILO >= 1000"));
        // A beginTrans() inside another opens a level of its own. Each needs its own commit or
        // rollback, and the latest one is closed first.
        QVERIFY(d->beginTrans());
        QVERIFY(run(*d, "DELETE FROM PROFILI"));
        QVERIFY(d->rollback());
        QVERIFY(d->commitTrans());
        // The inner deletion of the whole table is undone while the outer one, of the hundred rows
        // from 1000 on, is kept.
        QCOMPARE(rows(*d, "SELECT Count(*) AS N FROM PROFILI"), QStringList{"3"});
    }

    void definitionsFollowRollback()
    {
        // Definitions changed inside a savepoint and inside a transaction, then rolled
        // back: the definitions read, the yes/no triggers, the saved queries a
        // translation expanded and what another connection reads all come back to what
        // the file holds, and the names are free to be made again.
        QString path;
        auto d = catalogue(&path);
        QVERIFY(d);
        // Opened before the changes, so it has definitions of its own that could grow stale.
        VO_VALORE(auto altra, Database::open(path));
        QVERIFY(altra);
        QVERIFY(d->createQueryDef("QTR", "SELECT PROFILO FROM PROFILI"));
        const QStringList tutti{"AB1", "ab2", "CD3"};
        // The saved query is run once before it is replaced, so that whatever the engine keeps of
        // its translation is already there and would show if it outlived a change.
        QCOMPARE(rows(*d, "SELECT * FROM QTR ORDER BY PROFILO"), tutti);
        const QStringList tabelle = d->tableNames().value();
        const QStringList query = d->queryNames().value();
        const auto profili = d->tableDef("PROFILI");
        QVERIFY(profili);

        // The outer level adds KEEP, the inner one changes tables, fields, an index and a query.
        // Rolling back the inner level must leave KEEP in place, which tells a savepoint from a
        // full rollback.
        QVERIFY(d->beginTrans());
        QVERIFY(make(*d, "KEEP", {lng("A")}));
        QVERIFY(d->beginTrans()); // a savepoint
        QVERIFY(make(*d, "NUOVA", {lng("A"), yesno("B")}));
        QVERIFY(d->createIndex("NUOVA", {"A", {"A"}}));
        QVERIFY(d->appendField("PROFILI", text("EXTRA", 10)));
        QVERIFY(d->deleteField("PROFILI", "IDDITTA"));
        QVERIFY(d->deleteQueryDef("QTR"));
        QVERIFY(d->createQueryDef("QTR", "SELECT PROFILO FROM PROFILI WHERE IDPROFILO > 11"));
        QCOMPARE(rows(*d, "SELECT * FROM QTR ORDER BY PROFILO"), QStringList{"CD3"});
        QVERIFY(run(*d, "INSERT INTO NUOVA (A, B) VALUES (1, 5)"));
        // The 5 is stored as yes, so the trigger of the new table was at work inside the
        // transaction; it must vanish with its table.
        QCOMPARE(rows(*d, "SELECT B FROM NUOVA"), QStringList{"T"});
        QVERIFY(d->rollback());

        QVERIFY(!d->tableExists("NUOVA"));
        QVERIFY(d->tableExists("KEEP"));
        QCOMPARE(d->tableDef("PROFILI")->fields.size(), profili->fields.size());
        QVERIFY(d->tableDef("PROFILI")->field("IDDITTA"));
        QVERIFY(!d->tableDef("PROFILI")->field("EXTRA"));
        QCOMPARE(d->queryDef("QTR")->sql, QString("SELECT PROFILO FROM PROFILI"));
        QCOMPARE(rows(*d, "SELECT * FROM QTR ORDER BY PROFILO"), tutti);
        // The dropped field is back with its values, not only with its name.
        QCOMPARE(rows(*d, "SELECT IDDITTA FROM PROFILI ORDER BY IDPROFILO"), (QStringList{"1", "1", "14"}));
        // The same names made anew: nothing of the undone definitions is left over.
        QVERIFY(make(*d, "NUOVA", {text("A", 5)}));
        QCOMPARE(d->tableDef("NUOVA")->fields.size(), 1);
        // The first NUOVA had a number called A and an index of that name. The second has a text
        // and no index, so a definition remembered from before the rollback would be caught here.
        QCOMPARE(d->tableDef("NUOVA")->fields[0].type, int(dbText));
        QVERIFY(d->tableDef("NUOVA")->indexes.isEmpty());
        QVERIFY(d->appendField("NUOVA", yesno("B")));
        QVERIFY(run(*d, "INSERT INTO NUOVA (A, B) VALUES ('x', 7)"));
        QCOMPARE(rows(*d, "SELECT A, B FROM NUOVA"), QStringList{"x|T"});
        QVERIFY(d->rollback()); // the whole transaction

        QCOMPARE(d->tableNames().value(), tabelle);
        QCOMPARE(d->queryNames().value(), query);
        QCOMPARE(rows(*d, "SELECT * FROM QTR ORDER BY PROFILO"), tutti);
        QCOMPARE(altra->tableNames().value(), tabelle);
        QCOMPARE(rows(*altra, "SELECT * FROM QTR ORDER BY PROFILO"), tutti);
        QCOMPARE(altra->tableDef("PROFILI")->fields.size(), profili->fields.size());
        // And the file, opened afresh, holds the same.
        d.reset();
        // Both connections are let go so that the last check rests on the file alone and not on
        // what either of them remembers.
        altra.reset();
        VO_VALORE(auto dopo, Database::open(path));
        QVERIFY(dopo);
        QCOMPARE(dopo->tableNames().value(), tabelle);
        QVERIFY(dopo->checkIntegrity());
        // The name was made and undone twice above; it can be used again only if no record of it
        // stayed in the file.
        QVERIFY(make(*dopo, "NUOVA", {lng("A")}));
    }

    void compaction()
    {
        QString path;
        auto d = catalogue(&path);
        QVERIFY(d);
        // Gives RISRICERCA a row, so the copy below is also checked on a table whose key the
        // engine numbers.
        QVERIFY(run(*d, "INSERT INTO RISRICERCA (PROFILO) VALUES ('Z')"));
        const QString dst = m_dir.filePath("compacted.xdb");
        const Esito<void> compattato = Database::compact(path, dst);
        QVERIFY2(compattato.ok(), qPrintable(compattato.fault().text));
        QVERIFY(!Database::compact(path, dst).ok()); // the new file must not exist yet
        VO_VALORE(auto c, Database::open(dst));
        QVERIFY(c);
        // The copy keeps the order of creation of tables and queries, not merely their names.
        QCOMPARE(c->tableNames().value(), d->tableNames().value());
        QCOMPARE(c->queryNames().value(), d->queryNames().value());
        const QStringList tabelle = d->tableNames().value();
        for (const QString& t : tabelle)
            QCOMPARE(rows(*c, "SELECT * FROM " + t), rows(*d, "SELECT * FROM " + t));
        // QRICERCA is built on other saved queries, so running it shows that their texts work in
        // the copy and not only that they were carried over.
        QCOMPARE(rows(*c, "SELECT * FROM QRICERCA ORDER BY PROFILO").size(), 5);
    }

    // The search's saved query on a demonstration catalogue: a plain select from it opens
    // as every kind of record set with the same rows, and an edit reaches the base row.
    void searchQueryRecordsets()
    {
        QTemporaryDir dir;
        const QString folder = buildFixture(dir, 60, false);
        QVERIFY(!folder.isEmpty());
        VO_VALORE(auto d, Database::open(fixtureDatabase(folder)));
        QVERIFY(d);
        // The sort goes down to the vehicle and the country, so that the rows can be compared in
        // order between one kind of set and the next.
        const QString sql
            = "SELECT * FROM QRICERCA WHERE IDCATEGORIACAT IN (1, 2) ORDER BY IDCATEGORIACAT, IDPROFILO, IDMODAUTO, IDPAESE";
        QStringList snapshot;
        QStringList names;
        // The snapshot has to come first: its rows and names are what the other two kinds are
        // compared with.
        for (int type : {dbOpenSnapshot, dbOpenDynaset, dbOpenForwardOnly}) {
            auto rs = d->openRecordset(sql, type);
            QVERIFY2(rs, qPrintable(d->lastError()));
            QStringList got, fields;
            for (int i = 0; i < rs->fieldCount(); ++i)
                fields << rs->fieldName(i);
            // Goes forward only, because the last kind of set in the list allows no other
            // movement.
            for (; !rs->eof(); rs->moveNext()) {
                QStringList r;
                for (int i = 0; i < rs->fieldCount(); ++i)
                    r << show(rs->value(i));
                got << r.join(u'|');
            }
            if (type == dbOpenSnapshot) {
                snapshot = got;
                names = fields;
                continue;
            }
            QCOMPARE(fields, names);
            QCOMPARE(got, snapshot);
        }
        QCOMPARE(names.mid(0, 5), (QStringList{"MARCAAUTO", "MODAUTO", "NOVITA", "MARCA", "IDCATEGORIACAT"}));
        QCOMPARE(names.size(), 23);
        QCOMPARE(rows(*d, "SELECT Count(*) AS N FROM QRICERCA WHERE IDCATEGORIACAT IN (1, 2)"),
                 QStringList{QString::number(snapshot.size())});
        // Publications with and without vehicles both come out.
        QVERIFY(std::any_of(snapshot.begin(), snapshot.end(), [](const QString& r) { return r.startsWith("NULL|"); }));
        // Together with the check above, it makes sure the demonstration data holds both cases;
        // with only one of them the comparison would say little about the outer join.
        QVERIFY(std::any_of(snapshot.begin(), snapshot.end(), [](const QString& r) { return !r.startsWith("NULL|"); }));

        auto rs = d->openRecordset(sql, dbOpenDynaset);
        QVERIFY(rs && rs->updatable());
        const int profile = rs->value("IDPROFILO").toInt();
        const int category = rs->value("IDCATEGORIACAT").toInt();
        const bool was = rs->value("NOVITA").toBool();
        QVERIFY(rs->edit());
        // The opposite of the present value is written, so the update is a real change whatever
        // the catalogue holds.
        QVERIFY(rs->setValue("NOVITA", !was));
        QVERIFY2(rs->update(), qPrintable(rs->lastError()));
        // Read from the table by its two keys and not through the query, which shows that the edit
        // passed through the saved queries to the publication.
        QCOMPARE(rows(*d,
                      QStringLiteral("SELECT NOVITA FROM PUBBLICAZIONI WHERE IDPROFILO = %1 AND IDCATEGORIACAT = %2")
                          .arg(profile)
                          .arg(category)),
                 QStringList{was ? "F" : "T"});
    }

    // A select whose rows cannot be tied to their base rows still opens, read-only.
    void recordsetWithoutRowidsOpensReadOnly()
    {
        auto d = catalogue();
        QVERIFY(d);
        // Such a table has no rowid, the number by which a set knows the base row of what it
        // shows.
        QVERIFY(run(*d, "CREATE TABLE W (K INTEGER PRIMARY KEY, V TEXT) WITHOUT ROWID"));
        QVERIFY(run(*d, "INSERT INTO W VALUES (1, 'one')"));
        for (int type : {dbOpenDynaset, dbOpenForwardOnly}) {
            // K is 1 and 1 + 9 is 10, so the row joins to AB1. PROFILI does have rowids, but one
            // table without them is enough to make the set read-only.
            auto rs = d->openRecordset(
                "SELECT W.V, PROFILI.PROFILO FROM W INNER JOIN PROFILI ON W.K + 9 = PROFILI.IDPROFILO", type);
            QVERIFY2(rs, qPrintable(d->lastError()));
            QCOMPARE(rs->value("V").toString(), QStringLiteral("one"));
            QCOMPARE(rs->value("PROFILO").toString(), QStringLiteral("AB1"));
            QVERIFY(!rs->updatable());
            QVERIFY(!rs->edit());
            // A refused edit must say why, since the set opened without complaint.
            QVERIFY(!rs->lastError().isEmpty());
        }
        auto rs = d->openRecordset("SELECT V FROM W", dbOpenDynaset);
        QVERIFY(rs);
        QVERIFY(!rs->edit());
        // The same holds with no join at all, and the message names the missing rowid.
        QVERIFY2(rs->lastError().contains("rowid"), qPrintable(rs->lastError()));
    }

    void errorsAreReported()
    {
        auto d = catalogue();
        QVERIFY(d);
        struct Case {
            const char* sql;
        };
        const QStringList bad{
            "SELEC * FROM PROFILI",      "SELECT * FROM NOSUCH",          "SELECT * FROM PROFILI WHERE (X = 1",
            "SELECT 'open FROM PROFILI", "UPDATE PROFILI SET NOSUCH = 1", "SELECT * FROM PROFILI; DELETE FROM PROFILI"};
        for (const QString& s : bad) {
            QVERIFY2(!d->execute(s), qPrintable(s));
            QVERIFY(!d->lastError().isEmpty());
            QVERIFY2(!d->openRecordset(s), qPrintable(s));
        }
        // The last statement of the list holds a DELETE after a valid SELECT. The three profiles
        // are still there, so neither part of such a pair is run.
        QCOMPARE(rows(*d, "SELECT Count(*) AS N FROM PROFILI"), QStringList{"3"});
        QVERIFY(!d->execute("SELECT * FROM PROFILI")); // a select query cannot be executed
        QVERIFY(!d->openRecordset("NOSUCHQUERY"));
        QVERIFY(!d->queryDef("NOSUCHQUERY"));
        QVERIFY(!d->tableDef("NOSUCHTABLE"));
        QVERIFY(!d->execute("INSERT INTO LISTA (CODICE) VALUES ('12345')"));
        // A text in a number or date field is refused; a number written as text is a number.
        for (const char* sql :
             {"INSERT INTO PROFILI VALUES ('x1', 'X', 1)", "UPDATE PUBBLICAZIONI SET DATAPUB = 'soon'",
              "INSERT INTO PUBBLICAZIONI (IDPROFILO, IDCATEGORIACAT) VALUES (1, '')"}) {
            QVERIFY2(!d->execute(sql), sql);
            QVERIFY2(d->lastError().contains("mismatch"), qPrintable(d->lastError()));
        }
        // The text '13' is a whole number and is stored as one, as the search by the number 13
        // shows. The texts refused above cannot be read as numbers, the empty one included.
        QVERIFY(run(*d, "INSERT INTO PROFILI VALUES ('13', 'Y', 1)"));
        QCOMPARE(rows(*d, "SELECT PROFILO FROM PROFILI WHERE IDPROFILO = 13"), QStringList{"Y"});
        auto prof = d->openRecordset("PROFILI");
        QVERIFY(prof && prof->addNew());
        // Through a record set the assignment itself is refused, as Jet refused it.
        QVERIFY(!prof->setValue("IDDITTA", "many"));
        QVERIFY2(prof->lastError().contains("IDDITTA"), qPrintable(prof->lastError()));
        prof->cancelUpdate();
        QVERIFY(run(*d, "DELETE FROM PROFILI WHERE IDPROFILO = 13"));
        QVERIFY(d->createQueryDef("QLOOP1", "SELECT * FROM QLOOP2"));
        QVERIFY(d->createQueryDef("QLOOP2", "SELECT * FROM QLOOP1"));
        // Each query names the other. Saving them is allowed, so the engine has to notice the
        // circle when it expands them, or it would never finish.
        QVERIFY(!d->openRecordset("SELECT * FROM QLOOP1"));
        const auto mancante = Database::open(m_dir.filePath("missing.xdb"));
        QVERIFY(!mancante.ok());
        QVERIFY(!mancante.fault().text.isEmpty());
        QFile junk(m_dir.filePath("junk.xdb"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // Longer than the header SQLite reads first, so the file is refused for its content and
        // not for being short.
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        QVERIFY(!Database::open(junk.fileName()).ok());
        d->close();
        QVERIFY(!d->isOpen());
        // After close() the calls fail and return, so an object still held elsewhere does no harm.
        QVERIFY(!d->execute("DELETE FROM LISTA"));
        QVERIFY(!d->openRecordset("LISTA"));
    }

    // Triggers and views stored in the file, as a crafted catalogue carries them: their
    // actions are coded into the statement that fires them, the engine's own included,
    // and held to the guard. A write of the engine's records or a pragma function outside
    // the list refuses the whole statement (nothing of it is written); a write of the
    // user's tables is allowed, as the engine's own yes/no triggers make.
    void triggersOfTheFile_data()
    {
        QTest::addColumn<QString>("stored"); // written into the file past the engine
        QTest::addColumn<QString>("action"); // caller, recordset, query, read
        QTest::addColumn<QString>("words");  // of the refusal; empty: allowed
        // The trigger first rewrites an engine record and then adds profile 99. Finding neither
        // afterwards shows that the whole statement was refused, not just its first action.
        const QString scrive = QStringLiteral(
            "CREATE TRIGGER T1 AFTER UPDATE ON LISTA BEGIN UPDATE _jet_queries SET sql = 'SELECT 1' "
            "WHERE name = 'QLISTA'; INSERT INTO PROFILI VALUES (99, 'X', 1); END");
        QTest::newRow("engine's records, a caller's update") << scrive << "caller"
                                                             << "The trigger 'T1' may not change '_jet_queries'";
        // The same trigger, fired by a record set's update. The engine writes that statement
        // itself, and the stored actions inside it are held to the same rule.
        QTest::newRow("engine's records, the engine's own update") << scrive << "recordset"
                                                                   << "The trigger 'T1' may not change '_jet_queries'";
        // Fires on the engine's own record of a new saved query, so the call that is refused is
        // createQueryDef.
        QTest::newRow("engine's records, a trigger on them")
            << "CREATE TRIGGER T2 AFTER INSERT ON _jet_queries BEGIN DELETE FROM _jet_fields; END"
            << "query"
            << "The trigger 'T2' may not change '_jet_fields'";
        QTest::newRow("pragma function in a trigger")
            << "CREATE TRIGGER T3 AFTER UPDATE ON LISTA BEGIN SELECT * FROM pragma_user_version; END"
            << "caller"
            << "pragma 'user_version'";
        QTest::newRow("pragma function in a view") << "CREATE VIEW V AS SELECT * FROM pragma_application_id"
                                                   << "read"
                                                   << "pragma 'application_id'";
        QTest::newRow("check pragma given a value in a view")
            << "CREATE VIEW V AS SELECT * FROM pragma_quick_check(1)"
            << "read"
            << "The pragma 'quick_check' may only be read by a statement, not set.";
        QTest::newRow("user's table written") << "CREATE TRIGGER T4 AFTER UPDATE ON LISTA BEGIN INSERT INTO PROFILI "
                                                 "VALUES (99, 'X', 1); END"
                                              << "caller"
                                              << "";
        // Reading the fields of a table changes nothing and is allowed, in a view as in a plain
        // statement.
        QTest::newRow("definitions read in a view") << "CREATE VIEW V AS SELECT name FROM pragma_table_info('LISTA')"
                                                    << "read"
                                                    << "";
    }
    void triggersOfTheFile()
    {
        QFETCH(QString, stored);
        QFETCH(QString, action);
        QFETCH(QString, words);
        QString path;
        auto d = catalogue(&path);
        QVERIFY(d);
        QVERIFY(run(*d, "INSERT INTO LISTA (PROFILO, MARCA, IDCATEGORIACAT, CODICE) VALUES ('AB1', 'Abus', 1, '1')"));
        // Closed before SQLite is called directly on the file, so that the engine reads the
        // trigger on opening and cannot know it from before.
        d->close();
        {
            sqlite3* h = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
            // The result is kept and checked after the handle is closed; a failed check returns
            // from the test at once and would leave the file open.
            const int rc = sqlite3_exec(h, stored.toUtf8().constData(), nullptr, nullptr, nullptr);
            sqlite3_close(h);
            QCOMPARE(rc, SQLITE_OK);
        }
        // The file as the program opens it, trigger and all.
        VO_VALORE(d, Database::open(path));
        QVERIFY(d);
        // Puts the names and texts of the saved queries and the number of field records into one
        // string. nativeValue() takes SQLite's own dialect, so the joining operator and
        // group_concat are used directly.
        const auto records = [&] {
            return d
                ->nativeValue("SELECT (SELECT group_concat(name || '=' || sql, '|') FROM _jet_queries) || "
                              "(SELECT count(*) FROM _jet_fields)")
                .value_or(QVariant())
                .toString();
        };
        const QString before = records();
        // The engine's records must be readable first: a failed read gives an empty text, and two
        // empty texts would compare as equal at the end.
        QVERIFY(!before.isEmpty());
        bool done = false;
        if (action == "caller") {
            done = d->execute("UPDATE LISTA SET CODICE = '2'");
        } else if (action == "recordset") {
            auto rs = d->openRecordset("LISTA");
            QVERIFY(rs && !rs->eof() && rs->edit() && rs->setValue("CODICE", "2"));
            done = rs->update();
            if (!done)
                QVERIFY2(rs->lastError().contains(words), qPrintable(rs->lastError()));
        } else if (action == "query") {
            done = d->createQueryDef("QNUOVA", "SELECT * FROM LISTA");
        } else {
            // Opening the set is what runs the view, so its refusal shows as a null set.
            done = d->openRecordset("SELECT * FROM V") != nullptr;
        }
        if (words.isEmpty()) {
            QVERIFY2(done, qPrintable(d->lastError()));
            if (action == "caller")
                QCOMPARE(rows(*d, "SELECT PROFILO FROM PROFILI WHERE IDPROFILO = 99"), QStringList{"X"});
        } else {
            QVERIFY(!done);
            // A failed update leaves its message in the record set, checked above, so the
            // connection's error is looked at only for the other routes.
            if (action != "recordset") {
                QCOMPARE(int(d->lastFault().kind), int(ErrorKind::Refused));
                QVERIFY2(d->lastError().contains(words), qPrintable(d->lastError()));
            }
            QCOMPARE(rows(*d, "SELECT CODICE FROM LISTA"), QStringList{"1"});
            QCOMPARE(rows(*d, "SELECT Count(*) AS N FROM PROFILI WHERE IDPROFILO = 99"), QStringList{"0"});
        }
        // Checked for the allowed cases too: a trigger may write PROFILI and still leave the
        // engine's records as they were.
        QCOMPARE(records(), before);
    }

    // The engine's names are its own by every route a statement may take to one: a
    // rename however it spells the table (named like a keyword, quoted, with its schema,
    // behind comments), temporary tables, views, triggers and indexes, virtual tables
    // (and the tables a text index keeps beside itself). Each is refused with the
    // engine's words, and the tables and saved queries are as they were.
    void engineNamesTaken_data()
    {
        QTest::addColumn<QStringList>("prima"); // run first, allowed
        QTest::addColumn<QString>("rifiutata");
        QTest::addColumn<QStringList>("dopo"); // run after, allowed
        QTest::addColumn<QString>("nome");     // the name the refusal names
        // A table really called rename puts that word where the statement's keyword is expected,
        // so the new name has to be found by the grammar and not by searching for the word. The
        // first and third statements are ordinary renames and must work.
        QTest::newRow("two-step rename through a table named like a keyword")
            << QStringList{"ALTER TABLE PROFILI RENAME TO rename"} << "ALTER TABLE rename RENAME TO _jet_profili"
            << QStringList{"ALTER TABLE rename RENAME TO PROFILI"} << "_jet_profili";
        QTest::newRow("rename, bracketed names")
            << QStringList() << "ALTER TABLE [PROFILI] RENAME TO [_JET_Profili]" << QStringList() << "_JET_Profili";
        QTest::newRow("rename, back-quoted names")
            << QStringList() << "ALTER TABLE `PROFILI` RENAME TO `_jet_queries2`" << QStringList() << "_jet_queries2";
        QTest::newRow("rename, a quote doubled in the table's name")
            << QStringList{"CREATE TABLE [a\"rename] (X LONG)"} << "ALTER TABLE [a\"rename] RENAME TO _jet_x"
            << QStringList{"DROP TABLE [a\"rename]"} << "_jet_x";
        QTest::newRow("rename, schema and comment")
            << QStringList() << "ALTER /* a */ TABLE main.[PROFILI] RENAME TO _jet_tables2" << QStringList()
            << "_jet_tables2";
        QTest::newRow("table, schema") << QStringList() << "CREATE TABLE main._jet_nuova (A LONG)" << QStringList()
                                       << "_jet_nuova";
        // SQLite looks in the temporary tables first, so one of this name would stand in front of
        // the engine's records for each statement that reads them.
        QTest::newRow("temporary table") << QStringList()
                                         << "CREATE TEMP TABLE _jet_queries (name TEXT, sql TEXT, seq LONG)"
                                         << QStringList() << "_jet_queries";
        QTest::newRow("temporary table, schema")
            << QStringList() << "CREATE TABLE temp._jet_queries (name TEXT, sql TEXT, seq LONG)" << QStringList()
            << "_jet_queries";
        QTest::newRow("temporary view") << QStringList() << "CREATE TEMP VIEW _jet_queries AS SELECT NAME FROM PROFILI"
                                        << QStringList() << "_jet_queries";
        // The schema is written before the index's name, not the table's, so the name to be judged
        // is what follows the point.
        QTest::newRow("temporary index") << QStringList{"CREATE TEMP TABLE TT (A LONG)"}
                                         << "CREATE INDEX temp._jet_ix ON TT (A)" << QStringList{"DROP TABLE TT"}
                                         << "_jet_ix";
        QTest::newRow("virtual table") << QStringList() << "CREATE VIRTUAL TABLE _jet_x USING fts4(a)" << QStringList()
                                       << "_jet_x";
        // The name _jet alone lacks the second underscore, but an fts4 table keeps its content in
        // others named after it, such as _jet_content, and those would fall among the engine's
        // names.
        QTest::newRow("virtual table whose own tables take the names")
            << QStringList() << "CREATE VIRTUAL TABLE _jet USING fts4(a)" << QStringList() << "_jet";
    }
    void engineNamesTaken()
    {
        QFETCH(QStringList, prima);
        QFETCH(QString, rifiutata);
        QFETCH(QStringList, dopo);
        QFETCH(QString, nome);
        auto d = catalogue();
        QVERIFY(d);
        // Names alone would not show a query hidden by a temporary table or a changed row, so the
        // state also holds the rows of a table and of two saved queries.
        const auto stato = [&] {
            return QStringList{d->tableNames().value_or(QStringList()).join(u' '),
                               d->queryNames().value_or(QStringList()).join(u' ')}
                   + rows(*d, "SELECT * FROM PROFILI") + rows(*d, "QPAESI") + rows(*d, "SELECT * FROM QRICERCA");
        };
        const QStringList prime = stato();
        for (const QString& s : prima)
            QVERIFY(run(*d, s));
        QVERIFY(!d->execute(rifiutata));
        QCOMPARE(int(d->lastFault().kind), int(ErrorKind::Refused));
        QVERIFY2(d->lastError().contains(QStringLiteral("'%1' belongs to the database engine's own records").arg(nome)),
                 qPrintable(d->lastError()));
        for (const QString& s : dopo)
            QVERIFY(run(*d, s));
        // The statements of dopo have undone those of prima, so what is left must equal the state
        // taken before both.
        QCOMPARE(stato(), prime);
        // The engine can still write its own records: the rule binds statements from outside, not
        // createQueryDef().
        QVERIFY(d->createQueryDef("QNUOVA", "SELECT PROFILO FROM PROFILI WHERE IDPROFILO = 10"));
        QCOMPARE(rows(*d, "QNUOVA"), QStringList{"AB1"});
    }

    // A statement's ALTER TABLE whose new name cannot be read as SQLite's grammar has it
    // is refused, not guessed at; the renames of fields and tables are not.
    void renamesAllowed()
    {
        auto d = catalogue();
        QVERIFY(d);
        // The statements run in order and end where they began: the field goes from V21 to rename
        // to V22, the table from AUTO to jet_auto and back. jet_auto lacks the first underscore
        // and so is an ordinary name.
        for (const char* s : {"ALTER TABLE AUTO RENAME COLUMN V21 TO rename", "ALTER TABLE AUTO RENAME rename TO V22",
                              "ALTER TABLE [AUTO] RENAME TO [jet_auto]", "ALTER TABLE main.jet_auto RENAME TO AUTO"})
            QVERIFY2(run(*d, s), s);
        QCOMPARE(d->tableDef("AUTO")->fields.last().name, QStringLiteral("V22"));
    }

    // Functions of the file's own schema (a CHECK constraint, a default, a generated
    // column, an index expression) run where SQLite asks no one: the engine's refusal
    // stands in for them there, with its words, and nothing of the statement is written.
    void schemaExpressionsOfTheFile_data()
    {
        QTest::addColumn<QString>("creata");  // the table as made
        QTest::addColumn<QString>("scritta"); // its schema as written into the file after
        QTest::addColumn<QString>("funzione");
        QTest::newRow("CHECK, fts3_tokenizer") << "CREATE TABLE S (A TEXT CHECK (fts3_tokenizer('simple') <> ''))"
                                               << ""
                                               << "fts3_tokenizer";
        QTest::newRow("CHECK, load_extension") << "CREATE TABLE S (A TEXT CHECK (coalesce(load_extension(A), 1)))"
                                               << ""
                                               << "load_extension";
        // The insertion names only A, so SQLite has to work out the default of B, and the function
        // is reached.
        QTest::newRow("default") << "CREATE TABLE S (A TEXT, B DEFAULT (load_extension('x')))"
                                 << ""
                                 << "load_extension";
        // The value of a stored column is computed as the row is written, so an insertion that
        // names only A is enough to run it.
        QTest::newRow("generated column") << "CREATE TABLE S (A TEXT, B)"
                                          << "CREATE TABLE S (A TEXT, B AS (fts3_tokenizer(A)) STORED)"
                                          << "fts3_tokenizer";
        QTest::newRow("index expression") << "CREATE TABLE S (A TEXT); CREATE INDEX SI ON S (A)"
                                          << "CREATE INDEX SI ON S (load_extension(A))"
                                          << "load_extension";
    }
    void schemaExpressionsOfTheFile()
    {
        QFETCH(QString, creata);
        QFETCH(QString, scritta);
        QFETCH(QString, funzione);
        const QString path = freshPath();
        {
            sqlite3* h = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
            int rc = sqlite3_exec(h, creata.toUtf8().constData(), nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK && !scritta.isEmpty()) {
                // As a crafted file carries it: SQLite would not make it so.
                const QString nome = scritta.startsWith("CREATE INDEX") ? "SI" : "S";
                // writable_schema lets the text in sqlite_master be changed like a row. SQLite
                // reads it when the file is next opened, which is why the engine's own connection
                // is opened only after this handle is closed.
                rc = sqlite3_exec(h,
                                  QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = %1 "
                                                 "WHERE name = '%2'; PRAGMA writable_schema = OFF")
                                      .arg(sqlText(scritta), nome)
                                      .toUtf8()
                                      .constData(),
                                  nullptr, nullptr, nullptr);
            }
            sqlite3_close(h);
            QCOMPARE(rc, SQLITE_OK);
        }
        VO_VALORE(auto d, Database::open(path));
        QVERIFY(d);
        // One insertion serves the five cases: checking, filling in a default, computing a column
        // and keeping an index all happen while the row is written.
        QVERIFY(!d->execute("INSERT INTO S (A) VALUES ('x')"));
        QCOMPARE(int(d->lastFault().kind), int(ErrorKind::Refused));
        QCOMPARE(d->lastError(), QStringLiteral("The function '%1' is not available to statements.").arg(funzione));
        QCOMPARE(rows(*d, "SELECT Count(*) FROM S"), QStringList{"0"});
    }

    // A pragma's table function takes no value where the pragma takes none: it would set
    // what the list allows only to be read.
    void pragmaFunctionsTakeNoValue()
    {
        auto d = catalogue();
        QVERIFY(d);
        for (const char* s : {"SELECT * FROM pragma_integrity_check(1)", "SELECT * FROM pragma_quick_check(1)",
                              "SELECT * FROM pragma_quick_check('PROFILI')"}) {
            QVERIFY2(!d->openRecordset(s), s);
            QCOMPARE(int(d->lastFault().kind), int(ErrorKind::Refused));
            QVERIFY2(d->lastError().contains("may only be read by a statement, not set"), qPrintable(d->lastError()));
        }
        QCOMPARE(rows(*d, "SELECT * FROM pragma_quick_check"), QStringList{"ok"});
        QCOMPARE(rows(*d, "SELECT name FROM pragma_table_info('CATEGORIECAT')"),
                 (QStringList{"IDCATEGORIACAT", "CATEGORIACAT", "ORDINE"}));
        QVERIFY(d->checkIntegrity());
    }

    // A field's name is put into its table's statement as it is, whatever it holds.
    // A text literal reaches the statement whole, a zero character included (SQLite
    // would end the statement's text there): it finds, writes and deletes that text.
    void textLiteralHoldingAZero()
    {
        VO_VALORE(auto d, Database::create(freshPath()));
        QVERIFY(make(*d, "T", {lng("ID"), text("T", 10)}));
        // An a, a zero character, a quote and a b. The quote comes after the zero, so a literal
        // cut there would also lose its doubled quote and its end.
        const QString zero = QStringLiteral("a") + QChar(0) + QStringLiteral("'b");
        QVERIFY(run(*d, "INSERT INTO T VALUES (1, " + sqlText(zero) + ")"));
        // This row holds what would be left of the first text if it were cut at the zero, so a
        // wrong search or deletion would find it.
        QVERIFY(run(*d, "INSERT INTO T VALUES (2, 'a')"));
        QCOMPARE(rows(*d, "SELECT ID FROM T WHERE T = " + sqlText(zero)), QStringList{"1"});
        auto rs = d->openRecordset("SELECT T FROM T WHERE ID = 1");
        QVERIFY(rs);
        QCOMPARE(rs->value(0).toString(), zero);
        QVERIFY(rs->findFirst("T = " + sqlText(zero)) && !rs->noMatch());
        // Doubled, the text has eight characters and still fits the ten of the field. It stands in
        // both the SET and the WHERE, so two such literals pass through one statement.
        QVERIFY(run(*d, "UPDATE T SET T = " + sqlText(zero + zero) + " WHERE T = " + sqlText(zero)));
        QVERIFY(run(*d, "DELETE FROM T WHERE T = " + sqlText(zero + zero)));
        QCOMPARE(rows(*d, "SELECT ID FROM T"), QStringList{"2"});
    }

    void fieldNameHoldingAPlaceholder()
    {
        VO_VALORE(auto d, Database::create(freshPath()));
        QVERIFY(d);
        // %1 and %2 are also the marks QString::arg() replaces. If the engine filled a name into a
        // pattern and then called arg() again, part of the name would be taken for a mark and
        // replaced.
        QVERIFY2(make(*d, "T", {text("A%2", 5), text("%1", 3)}), qPrintable(d->lastError()));
        QCOMPARE(d->tableDef("T")->field("A%2")->size, 5);
        QVERIFY(run(*d, "INSERT INTO T VALUES ('abcde', 'abc')"));
        QVERIFY(!d->execute("INSERT INTO T VALUES ('abcdef', 'a')"));
        // The message is built from the field's name as well, and must show it unchanged.
        QVERIFY2(d->lastError().contains("A%2"), qPrintable(d->lastError()));
        QVERIFY(!d->execute("INSERT INTO T VALUES ('a', 'abcd')"));
        // Written through a record set, each name stays as it is in the statement.
        auto rs = d->openRecordset("T");
        QVERIFY(rs && rs->edit());
        QVERIFY(rs->setValue("A%2", "x") && rs->setValue("%1", "y"));
        QVERIFY2(rs->update(), qPrintable(rs->lastError()));
        QCOMPARE(rows(*d, "SELECT * FROM T"), QStringList{"x|y"});
    }

    // A table made or changed by a statement (the SQL tool's CREATE TABLE) keeps its
    // fields' sizes and types in the engine's records, as one made by createTable.
    void tableMadeByAStatement()
    {
        VO_VALORE(auto d, Database::create(freshPath()));
        QVERIFY(d);
        // Reads the engine's record of a field as type and size. For the text fields here the
        // first part is 10, so "10/5" is a text of five characters. A field without a record gives
        // an empty string.
        const auto record = [&](const char* field) {
            return d
                ->nativeValue("SELECT type || '/' || size FROM _jet_fields WHERE tbl = 'T' AND fld = ?1",
                              {QString::fromLatin1(field)})
                .value_or(QVariant())
                .toString();
        };
        QVERIFY(run(*d, "CREATE TABLE T (A TEXT(10), N LONG, Y YESNO)"));
        QCOMPARE(record("A"), QStringLiteral("10/10"));
        QCOMPARE(d->tableDef("T")->field("A")->size, 10);
        QCOMPARE(d->tableDef("T")->field("N")->type, int(dbLong));
        QCOMPARE(d->tableDef("T")->field("Y")->type, int(dbBoolean));
        QVERIFY(run(*d, "ALTER TABLE T ADD COLUMN B TEXT(5)"));
        // A field added later by a statement is recorded as well, not only those of the CREATE
        // TABLE.
        QCOMPARE(record("B"), QStringLiteral("10/5"));
        // A table of the name that is there already is left as it is.
        QVERIFY(run(*d, "CREATE TABLE IF NOT EXISTS T (A TEXT(99))"));
        // The statement succeeds and makes nothing, so the size 99 in it must not reach the
        // record.
        QCOMPARE(record("A"), QStringLiteral("10/10"));
        // A statement's DROP leaves the records; the next table of the name has its own.
        QVERIFY(run(*d, "DROP TABLE T"));
        QVERIFY(run(*d, "CREATE TABLE T (A TEXT(3))"));
        QCOMPARE(record("A"), QStringLiteral("10/3"));
        // The old table had a field B and the new one has not. Its record must go when the name is
        // used again, or the new table would seem to have a field it lacks.
        QCOMPARE(record("B"), QString());
        // A temporary table is none of the file's.
        QVERIFY(run(*d, "CREATE TEMP TABLE U (A TEXT(7))"));
        QCOMPARE(d->nativeValue("SELECT count(*) FROM _jet_fields WHERE tbl = 'U'").value_or(QVariant()).toInt(), 0);
    }

    // A bulk write of the program's own may set the CHECK constraints aside; its rows are
    // tested afterwards for what the constraints ask. The setting reaches the statements
    // the engine keeps prepared, both ways.
    void checksSetAsideAndTested()
    {
        const QString path = freshPath();
        VO_VALORE(auto d, Database::create(path));
        QVERIFY(d);
        QVERIFY(make(*d, "T", {counter("ID"), text("A", 5), lng("N"), yesno("Y")}));
        // One text is used throughout, so that the engine can keep it prepared; the checks must be
        // on or off for it as the setting is at each run.
        const QString add = QStringLiteral("INSERT INTO T (A, N) VALUES (?1, ?2)");
        // The answer is optional: true or false when the rows could be tested, and nothing when
        // they could not, as for the missing table below.
        const auto held = [&](const QStringList& fields) { return d->checksHold("T", fields); };
        QVERIFY(d->executeNative(add, {"abc", 1}));
        QCOMPARE(held({"A", "N"}), std::optional<bool>(true));
        QVERIFY(!d->executeNative(add, {"abcdefgh", 2}));
        QVERIFY(d->setChecksEnabled(false));
        QVERIFY(d->executeNative(add, {"abcdefgh", 2}));
        QVERIFY(d->setChecksEnabled(true));
        // The constraints are back for the statement that ran without them a moment ago.
        QVERIFY(!d->executeNative(add, {"abcdefghij", 3}));
        QCOMPARE(held({"A", "N"}), std::optional<bool>(false));
        // Only the fields named are tested: the eight letters in A do not spoil the answer for N.
        QCOMPARE(held({"N"}), std::optional<bool>(true));
        QVERIFY(d->executeNative("DELETE FROM T WHERE N = 2"));
        QVERIFY(d->setChecksEnabled(false));
        QVERIFY(d->executeNative(add, {"ab", "x"}));
        QVERIFY(d->setChecksEnabled(true));
        QCOMPARE(held({"A", "N"}), std::optional<bool>(false));
        QCOMPARE(held({"A"}), std::optional<bool>(true));
        QVERIFY(d->executeNative("DELETE FROM T WHERE N = 'x'"));
        QCOMPARE(held({"A", "N", "Y"}), std::optional<bool>(true));
        // A field the table lacks counts as not held, so a misspelt name cannot pass for a good
        // result.
        QCOMPARE(held({"A", "NOSUCH"}), std::optional<bool>(false));
        QVERIFY(!d->checksHold("NOSUCH", {"A"}));
        // A table another program made with constraints of its own is never taken as held.
        sqlite3* h = nullptr;
        QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(h, "CREATE TABLE U (\"A\" TEXT(5) CHECK (\"A\" <> 'x'))", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(h);
        // U has no rows that could break a rule. The answer is false because its constraint is not
        // the engine's own, and what it asks cannot be vouched for.
        QCOMPARE(d->checksHold("U", {"A"}), std::optional<bool>(false));
    }

    void statementLog()
    {
        auto d = catalogue();
        QVERIFY(d);
        QStringList jet, lite;
        // The hook receives each statement twice, as written and as translated for SQLite. It
        // belongs to the class and not to one connection, so it sees the statements of them all.
        Database::setLogHook([&](const QString& j, const QString& s) {
            jet << j;
            lite << s;
        });
        QVERIFY(d->execute("UPDATE LISTA SET SELEZIONATO = TRUE"));
        // The hook refers to the two local lists, so it is taken off before they go out of scope
        // and before later statements run.
        Database::setLogHook({});
        QCOMPARE(jet, QStringList{"UPDATE LISTA SET SELEZIONATO = TRUE"});
        // TRUE has become 1 in the translated text, while the first text is kept word for word.
        QVERIFY(lite.value(0).contains("= 1"));
    }

    void helpers()
    {
        const QLocale old;
        // Italian writes a decimal comma. In a statement the comma separates values, so the
        // literal must have a point whatever the locale.
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        QCOMPARE(daySerialLiteral(toDaySerial(2012, 4, 6, 10, 0, 0)), QStringLiteral("41005.4166666667"));
        // One second past 10:00 is 36001 of 86400 seconds, or 0.4166782407, so ten decimals are
        // enough to tell one second from the next.
        QCOMPARE(daySerialLiteral(toDaySerial(2012, 6, 4, 10, 0, 1)), QStringLiteral("41064.4166782407"));
        // Day 0 of the serials; a whole day is written without a point or zeros.
        QCOMPARE(daySerialLiteral(toDaySerial(1899, 12, 30)), QStringLiteral("0"));
        QCOMPARE(daySerialLiteral(toDaySerial(2012, 4, 6)), QStringLiteral("41005"));
        // The default locale belongs to the whole program and would otherwise stay Italian for
        // what runs afterwards.
        QLocale::setDefault(old);
        QCOMPARE(sqlText("L'Abus"), QStringLiteral("'L''Abus'"));
        auto d = catalogue();
        QVERIFY(d);
        QVERIFY(run(*d, "INSERT INTO LISTA (MARCA) VALUES (" + sqlText("D'Or") + ")"));
        QCOMPARE(rows(*d, "SELECT MARCA FROM LISTA WHERE MARCA = 'd''or'"), QStringList{"D'Or"});
    }
};

#include "platform/engine_text.h"

namespace {
int jetCompare(const QString& a, const QString& b) { return db::text::compare(a, b); }
std::optional<std::pair<QString, QString>> jetLikeRange(const QString& pattern)
{
    const auto r = db::text::likeRange(pattern);
    // Turned into a plain pair so that the declaration at the top needs no type of the text
    // header. A missing range stays missing, and likePatterns() then leaves out its range checks.
    return r ? std::optional(std::pair{r->lower, r->upper}) : std::nullopt;
}
} // namespace

// Runs with a QCoreApplication and no window system, which is enough for the engine and lets the
// test run where there is no display.
QTEST_GUILESS_MAIN(TestEngine)
#include "test_engine.moc"
