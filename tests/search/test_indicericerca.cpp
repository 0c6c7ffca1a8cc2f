// The search's own tables against the search's own statements: on a catalogue of a few
// hundred profiles, every kind of search leaves the same rows in RISRICERCA in the same
// order, with the same count and the same first page, whether it reads its tables or
// runs its statements over the catalogue; and a change of the catalogue is seen by the
// next search.

#include "catalogo_prova.h"
#include "search/indicericerca.h"
#include "search/risultati.h"

#include <QTest>

using namespace ricerca;

// The data tables of this test hold whole criteria structs as columns, so both types must be known
// to Qt's metatype system before addColumn and QFETCH name them. The macro has to stand outside
// any namespace, hence the qualified names.
Q_DECLARE_METATYPE(ricerca::CriteriSql)
Q_DECLARE_METATYPE(ricerca::CriteriStampaSql)

namespace {

// Criteria that restrict nothing: the category is switched off and each list text is its entry for
// everything, whose leading space is part of the text. The other cases start from this value and
// change the fields they are about, so a field missing here would change what they all search for.
CriteriSql tutto()
{
    CriteriSql c;
    c.categoriaAbilitata = false;
    c.testoMarca = QStringLiteral(" TOUTES");
    c.testoMarcaAuto = QStringLiteral(" TOUTES");
    c.testoModello = QStringLiteral(" TOUS");
    return c;
}

// The criteria of tutto() with one category switched on. The flag and the id go together: tutto()
// leaves the flag off.
CriteriSql categoria(int id)
{
    CriteriSql c = tutto();
    c.categoriaAbilitata = true;
    c.idCategoria = id;
    return c;
}

// Codes with what a user may type: quotes, the SQL wildcards, accented letters in
// both cases, and the engine's own wildcard characters.
const char* const Codici[] = {"AB",  "ab",  "AB1", "X-1", "O'HARA", "O'H", "50%", "5_0", "5%",  "_",  "%",
                              "CLÉ", "clé", "CLE", "Ä1",  "ä",      "A*B", "A?B", "A#1", "[1]", "1]", "Z 9"};

// What one search leaves behind, in a form that two searches can be compared by. A count of -1
// means that no record set came back, which differs from 0, a search that found nothing. The page
// text stays empty in both cases.
struct Esito {
    QStringList righe;
    int conteggio = -1;
    QString pagina;
    bool dalleTabelle = false; // the rows came from the search's own tables
};

// Runs one search with the search's own tables switched on or off. The switch and the log hook are
// global, so both are put back before the first return: the hook writes into the local result by
// reference, and later tests expect the tables to be on.
Esito cerca(CatalogoProva& cat, const CriteriSql& c, bool tabelle)
{
    indice::abilita(tabelle);
    Esito e;
    // The statement log is the one place where the two paths differ visibly. An insert into
    // RISRICERCA that reads from a table whose name starts with _ric_ marks the fast path; any
    // other insert leaves the flag false.
    db::Database::setLogHook([&](const QString&, const QString& s) {
        if (s.startsWith(QLatin1String("INSERT INTO RISRICERCA")) && s.contains(QLatin1String("FROM _ric_")))
            e.dalleTabelle = true;
    });
    auto rs = CercaProdotti(*cat.db, c);
    db::Database::setLogHook(nullptr);
    indice::abilita(true);
    // The rows are read before the record set is checked, so a search that returned nothing is
    // still compared by what it left in the table.
    e.righe = cat.righeRisultato();
    if (!rs)
        return e;
    e.conteggio = rs->recordCount();
    if (e.conteggio > 0) {
        const Pagina p = leggiPagina(*rs, 0, e.conteggio);
        e.pagina = p.contatore;
        // Adds one piece per result, such as " K1/ALFA/10/3" for profile, brand, front picture and
        // category. The three texts go in with one call, so a percent sign inside one of them is
        // not taken for a place marker while the others are filled in.
        for (const Risultato& r : p.risultati)
            e.pagina
                += QStringLiteral(" %1/%2/%3/%4").arg(r.profilo, r.marca, r.frontale.toString()).arg(r.idCategoria);
    }
    return e;
}

} // namespace

// All tests share one catalogue, filled once in initTestCase. Qt runs the slots in the order they
// are declared, and the two that change catalogue rows stand last for that reason: the final one
// leaves no publication at all. A new test that needs the full catalogue belongs before them.
class TestIndiceRicerca : public QObject {
    Q_OBJECT

    CatalogoProva* m_cat = nullptr;

    // Runs the same criteria over the catalogue first and over the tables second, then compares
    // the two results. A failed comparison leaves this helper but not its caller, so a caller that
    // goes on after it runs its next steps even then.
    void confronta(const CriteriSql& c)
    {
        const Esito proprio = cerca(*m_cat, c, false);
        const Esito veloce = cerca(*m_cat, c, true);
        // Only a whole competitor code runs the search's own statements: it finds few rows.
        QCOMPARE(veloce.dalleTabelle, c.comparativo.isEmpty() || !c.campoCompleto);
        // The lists are compared unsorted: the same rows in another order count as a failure.
        QCOMPARE(veloce.righe, proprio.righe);
        QCOMPARE(veloce.conteggio, proprio.conteggio);
        QCOMPARE(veloce.pagina, proprio.pagina);
    }

private slots:
    // Fills the catalogue by arithmetic on a running number, so each run gets the same rows. The
    // different divisors make second brands, second pictures, second categories and competitor
    // codes overlap in many combinations.
    void initTestCase()
    {
        m_cat = new CatalogoProva;
        CatalogoProva& c = *m_cat;
        c.categoria(1, QStringLiteral("CYLINDRES"), 1);
        c.categoria(2, QStringLiteral("AUTO"), 2);
        c.categoria(3, QStringLiteral("CADENAS"), 3);
        const QStringList marche = {QStringLiteral("AQUILA"), QStringLiteral("BORA"),     QStringLiteral("D'ARCO"),
                                    QStringLiteral("ÉLAN"),   QStringLiteral("50% LOCK"), QStringLiteral("ZETA_1")};
        const QStringList make = {QStringLiteral("FIAT"), QStringLiteral("CITROËN"), QStringLiteral("O'NEIL")};
        // A few hundred profiles: numbered codes, and the special codes among them.
        QStringList codici;
        // Gives X-1, X-2, AB3, X-4, X-5, AB6 and so on up to X-320. AB3 is looked up by name in a
        // later test.
        for (int i = 1; i <= 320; ++i)
            codici << QStringLiteral("%1%2").arg(i % 3 == 0 ? QStringLiteral("AB") : QStringLiteral("X-")).arg(i);
        // The special codes get a K at the end, which is why the whole-code cases add a K to them.
        for (const char* s : Codici)
            codici << QString::fromUtf8(s) + QStringLiteral("K");
        // Three special codes also stand without the K. The list then has 320 + 22 + 3 = 345
        // codes.
        codici << QStringLiteral("O'HARA") << QStringLiteral("CLÉ") << QStringLiteral("Ä1");
        // For i = 0 the code X-1 is published in category 1 under AQUILA and D'ARCO with front
        // 100, again under AQUILA with front 5000, and in category 2 under BORA. It also gets the
        // competitor code R0 from both RIVALE and ALTRO.
        for (int i = 0; i < codici.size(); ++i) {
            const QString& k = codici[i];
            const int cat = 1 + i % 3;
            c.pubblica(k, marche[i % marche.size()], cat, 100 + i, i % 7 == 0,
                       QDate(2005 + i % 10, 1 + i % 12, 1 + i % 28));
            // Some under a second brand, some with a second front picture, some in two categories.
            if (i % 5 == 0)
                c.pubblica(k, marche[(i + 2) % marche.size()], cat, 100 + i);
            if (i % 11 == 0)
                c.pubblica(k, marche[i % marche.size()], cat, 5000 + i);
            if (i % 13 == 0)
                c.pubblica(k, marche[(i + 1) % marche.size()], 1 + (i + 1) % 3, 100 + i);
            // Vehicles go to profiles whose first category is 2. For i = 4, code X-5, this gives
            // CITROËN MOD0 from 1994 and, since 4 is divisible by 4, also O'NEIL MOD0 from 1990.
            if (cat == 2) {
                c.veicolo(k, 2, make[i % make.size()], QStringLiteral("MOD%1").arg(i % 4), 1990 + i % 20);
                if (i % 4 == 0)
                    c.veicolo(k, 2, make[(i + 1) % make.size()], QStringLiteral("MOD%1").arg(i % 4), 1990);
            }
            // Competitor codes: several per profile, shared codes, the special codes.
            if (i % 2 == 0)
                c.comparativo(k, QStringLiteral("RIVALE"), QStringLiteral("R%1").arg(i / 2));
            // The other divisor makes the second competitor reuse codes of other profiles: i = 6
            // gets R2 from ALTRO, which i = 4 already has from RIVALE.
            if (i % 6 == 0)
                c.comparativo(k, QStringLiteral("ALTRO"), QStringLiteral("R%1").arg(i / 3));
            // The last 25 profiles carry the special codes as competitor codes, without the K.
            // There are 22 of them, so the last three profiles start again at AB, ab and AB1.
            if (i >= 320)
                c.comparativo(k, QStringLiteral("RIVALE"), QString::fromUtf8(Codici[(i - 320) % std::size(Codici)]));
        }
        // Countries: some profiles in one, some in two.
        c.esegui(QStringLiteral("INSERT INTO PAESI ( IDPAESE, PAESE ) VALUES ( 1, 'ITALIA' )"));
        c.esegui(QStringLiteral("INSERT INTO PAESI ( IDPAESE, PAESE ) VALUES ( 2, 'FRANCIA' )"));
        // Profiles with an id from 1801 to 2199 meet both conditions and end up in both countries.
        // The second insert adds 100000 to the key so that it cannot repeat a key of the first
        // one.
        c.esegui(QStringLiteral("INSERT INTO PROF_PAESI ( IDPROF_PAESE, IDPROFILO, IDPAESE ) "
                                "SELECT IDPROFILO, IDPROFILO, 1 FROM PROFILI WHERE IDDITTA = 1 AND IDPROFILO < 2200"));
        c.esegui(QStringLiteral(
            "INSERT INTO PROF_PAESI ( IDPROF_PAESE, IDPROFILO, IDPAESE ) "
            "SELECT IDPROFILO + 100000, IDPROFILO, 2 FROM PROFILI WHERE IDDITTA = 1 AND IDPROFILO > 1800"));
    }

    void cleanupTestCase() { delete m_cat; }

    // Checks that preparing is skipped while the tables are current. The second call may read, but
    // a single INSERT or CREATE in the log means that it built something again, a cost each search
    // would then pay.
    void tabelleCostruite()
    {
        QVERIFY(indice::prepara(*m_cat->db));
        // Current: a second call builds nothing.
        int scritture = 0;
        db::Database::setLogHook([&](const QString&, const QString& s) {
            if (s.startsWith(QLatin1String("INSERT")) || s.startsWith(QLatin1String("CREATE")))
                ++scritture;
        });
        QVERIFY(indice::prepara(*m_cat->db));
        db::Database::setLogHook(nullptr);
        QCOMPARE(scritture, 0);
    }

    // Qt calls this after initTestCase, so the rows may query the filled catalogue. Each row
    // stores a copy of the criteria, which is why one variable can be changed and used again for
    // the next row.
    void criteri_data()
    {
        QTest::addColumn<CriteriSql>("c");
        QTest::newRow("no criterion") << tutto();
        for (int cat : {1, 2, 3})
            QTest::newRow(qPrintable(QStringLiteral("category %1").arg(cat))) << categoria(cat);
        // Letter case, accents, quotes and wildcard characters are where two differently written
        // statements drift apart first. ZETA?1 tries the engine's own wildcard against ZETA_1, and
        // NESSUNA is no brand of the catalogue.
        for (const char* m : {"AQUILA", "aquila", "D'ARCO", "élan", "50% LOCK", "ZETA_1", "ZETA?1", "NESSUNA"}) {
            CriteriSql c = categoria(2);
            c.testoMarca = QString::fromUtf8(m);
            QTest::newRow(qPrintable(QStringLiteral("brand %1").arg(QString::fromUtf8(m)))) << c;
        }
        CriteriSql make = categoria(2);
        make.vociMarcheAuto = 4;
        make.testoMarcaAuto = QStringLiteral("citroën");
        QTest::newRow("vehicle make") << make;
        make.testoMarcaAuto = QStringLiteral("O'NEIL");
        QTest::newRow("vehicle make with a quote") << make;
        CriteriSql modello = make;
        modello.testoMarcaAuto = QStringLiteral("FIAT");
        // The text of the model entry carries the years, while the table holds the bare name, so
        // the id is looked up under MOD0. Both paths get the same id, so it does not matter which
        // row of that name comes first.
        modello.testoModello = QStringLiteral("MOD0 (90 -> )");
        auto idModello = m_cat->db->openRecordset(QStringLiteral(
                                                      "SELECT IDMODAUTO FROM MODAUTO WHERE MODAUTO = 'MOD0'"),
                                                  db::dbOpenSnapshot);
        QVERIFY(idModello && !idModello->eof());
        modello.idModello = idModello->value(0);
        QTest::newRow("vehicle make and model") << modello;
        CriteriSql novita = tutto();
        novita.novita = true;
        QTest::newRow("novelties") << novita;
        CriteriSql data = categoria(1);
        // Publication years run from 2005 to 2014, so this date falls inside the range and splits
        // the rows. The novelty case further down writes its date with a two-digit year.
        data.testoData = QStringLiteral("01/06/2010");
        QTest::newRow("published since") << data;
        novita.testoMarca = QStringLiteral("BORA");
        novita.testoData = QStringLiteral("1/1/08");
        QTest::newRow("novelties of a brand since") << novita;
        // Without campoCompleto a code is matched anywhere in the profile's code: "1" meets a
        // large part of the catalogue, "320" meets X-320, and "b1" tries a lower-case letter
        // against codes such as AB12.
        for (const char* k : {"1", "3", "12", "AB1", "b1", "320", "K"}) {
            CriteriSql c = tutto();
            c.codice = QString::fromUtf8(k);
            QTest::newRow(qPrintable(QStringLiteral("own code %1").arg(c.codice))) << c;
        }
        // Each special code is tried as part of an own code, as a whole own code with its K, and
        // as part of a competitor code, where it was stored as it stands.
        for (const char* k : Codici) {
            CriteriSql c = tutto();
            c.codice = QString::fromUtf8(k);
            QTest::newRow(qPrintable(QStringLiteral("own code %1").arg(c.codice))) << c;
            c.campoCompleto = true;
            c.codice += QStringLiteral("K");
            QTest::newRow(qPrintable(QStringLiteral("whole own code %1").arg(c.codice))) << c;
            CriteriSql comp = tutto();
            comp.comparativo = QString::fromUtf8(k);
            QTest::newRow(qPrintable(QStringLiteral("competitor code %1").arg(comp.comparativo))) << comp;
        }
        // R1 as a part also meets R10 to R19 and beyond, as a whole code just R1. The whole ones
        // are the cases in which confronta expects the tables to stay unused. ZZZ is held by no
        // profile.
        for (const char* k : {"1", "R1", "R12", "r2", "AB3", "X-1", "ZZZ"}) {
            CriteriSql c = tutto();
            c.comparativo = QString::fromUtf8(k);
            QTest::newRow(qPrintable(QStringLiteral("competitor code %1").arg(c.comparativo))) << c;
            c.campoCompleto = true;
            QTest::newRow(qPrintable(QStringLiteral("whole competitor code %1").arg(c.comparativo))) << c;
        }
        CriteriSql codiceCat = categoria(3);
        codiceCat.codice = QStringLiteral("ab");
        codiceCat.testoMarca = QStringLiteral("aquila");
        QTest::newRow("category, brand and own code") << codiceCat;
    }

    void criteri()
    {
        QFETCH(CriteriSql, c);
        confronta(c);
    }

    // The print selection's result: every row and its order, for a table of criteria.
    void stampa_data()
    {
        // The variable c is built up from row to row, so each case inherits what the one before it
        // set. A criterion that must not carry over is put back by hand, as the brand is before
        // the vehicle make.
        QTest::addColumn<CriteriStampaSql>("c");
        CriteriStampaSql base;
        base.categoriaAbilitata = false;
        base.testoMarca = QStringLiteral(" TOUTES");
        base.testoMarcaAuto = QStringLiteral(" TOUTES");
        base.testoPaese = QStringLiteral(" TOUS");
        base.testoTransponder = QStringLiteral(" TOUS");
        QTest::newRow("no criterion") << base;
        CriteriStampaSql c = base;
        c.categoriaAbilitata = true;
        c.idCategoria = 2;
        QTest::newRow("category") << c;
        c.testoMarca = QStringLiteral("D'ARCO");
        QTest::newRow("category and brand") << c;
        c.testoMarca = QStringLiteral(" TOUTES");
        c.testoMarcaAuto = QStringLiteral("citroën");
        QTest::newRow("vehicle make") << c;
        c.transponder = true;
        QTest::newRow("vehicle make with a transponder") << c;
        c.testoTransponder = QStringLiteral("T1");
        c.idTransponder = 1;
        QTest::newRow("vehicle make and transponder type") << c;
        CriteriStampaSql d = base;
        d.novita = true;
        QTest::newRow("novelties") << d;
        // Takes the novelty flag back, so that this row tests brand and date alone.
        d.novita = false;
        d.testoData = QStringLiteral("1/6/2012");
        d.testoMarca = QStringLiteral("50% LOCK");
        QTest::newRow("brand published since") << d;
        CriteriStampaSql p = base;
        // Country 1 is the ITALIA row that initTestCase inserts and links to the profiles with an
        // id below 2200.
        p.testoPaese = QStringLiteral("ITALIA");
        p.idPaese = 1;
        QTest::newRow("country") << p;
    }

    void stampa()
    {
        QFETCH(CriteriStampaSql, c);
        // Writes each row as name=value pairs, so a column with another name or in another place
        // fails the comparison as well as a different value. A statement that cannot be opened
        // gives its error text as the one entry, which then shows in the failure message.
        const auto leggi = [&](const QString& sql) {
            QStringList out;
            auto rs = m_cat->db->openRecordset(sql, db::dbOpenDynaset);
            if (!rs)
                return QStringList{m_cat->db->lastError()};
            for (; !rs->eof(); rs->moveNext()) {
                QStringList riga;
                for (int i = 0; i < rs->fieldCount(); ++i)
                    riga << rs->fieldName(i) + u'=' + rs->value(i).toString();
                out << riga.join(u'|');
            }
            return out;
        };
        // The second statement is run directly and not through a search, so the tables are brought
        // up to date here first.
        QVERIFY(indice::prepara(*m_cat->db));
        const QStringList proprie = leggi(CostruisciQueryStampa(c).QuerySQL);
        QCOMPARE(leggi(indice::sqlRisultatoStampa(c)), proprie);
    }

    // The copy into RISRICERCA leaves out only what cannot change a row: a trigger of the
    // table that is not the engine's own still runs for every row a search inserts, and
    // afterwards the connection checks and triggers every write again.
    void copiaFidata()
    {
        db::Database& d = *m_cat->db;
        QVERIFY(d.executeNative(QStringLiteral("CREATE TABLE prova_righe (id INTEGER)")));
        // Records one line for each inserted result row. If the fast copy skipped triggers in
        // general, prova_righe would stay empty while the search still reported its rows.
        QVERIFY(d.executeNative(QStringLiteral("CREATE TRIGGER prova_copia AFTER INSERT ON RISRICERCA "
                                               "BEGIN INSERT INTO prova_righe VALUES (NEW.IDRISRICERCA); END")));
        CriteriSql proprio = tutto();
        proprio.codice = QStringLiteral("1");
        CriteriSql comp = tutto();
        comp.comparativo = QStringLiteral("r1");
        for (const CriteriSql& c : {proprio, comp}) {
            // Emptied in each round, because confronta at the end of the round runs two more
            // searches that fire the trigger too.
            QVERIFY(d.executeNative(QStringLiteral("DELETE FROM prova_righe")));
            const Esito e = cerca(*m_cat, c, true);
            QVERIFY(e.dalleTabelle);
            // Keeps the next comparison from passing on 0 against 0.
            QVERIFY(e.conteggio > 5);
            QCOMPARE(d.nativeValue(QStringLiteral("SELECT count(*) FROM prova_righe"))->toInt(), e.conteggio);
            confronta(c);
        }
        // The trigger goes before the table it writes to; the other way round, an insert in
        // between would fail.
        QVERIFY(d.executeNative(QStringLiteral("DROP TRIGGER prova_copia")));
        QVERIFY(d.executeNative(QStringLiteral("DROP TABLE prova_righe")));

        // One more fast search without the foreign trigger, so that the writes below meet the
        // connection just as such a copy leaves it.
        QVERIFY(cerca(*m_cat, proprio, true).dalleTabelle);
        // The yes/no trigger turns a written 7 into 1; a text longer than its field is refused.
        QVERIFY(d.executeNative(QStringLiteral("INSERT INTO RISRICERCA (PROFILO, SELEZIONATO) VALUES ('Z', 7)")));
        QCOMPARE(d.nativeValue(QStringLiteral("SELECT SELEZIONATO FROM RISRICERCA WHERE PROFILO = 'Z'"))->toInt(), 1);
        // 51 letters are one more than PROFILO takes, so the insert must fail. It would go through
        // if the length check had stayed off after the copy.
        QVERIFY(!d.executeNative(QStringLiteral("INSERT INTO RISRICERCA (PROFILO) VALUES (?1)"),
                                 {QStringLiteral("L").repeated(51)}));
        QVERIFY(d.executeNative(QStringLiteral("DELETE FROM RISRICERCA")));
    }

    // A catalogue row written after the tables were built is found by the next search.
    void cambiamentoVisto()
    {
        // Matched as a part, so the same criteria find NUOVO1 and, after the renaming, NUOVO2.
        CriteriSql c = tutto();
        c.codice = QStringLiteral("NUOVO");
        // The tables must be current before the write. Were they first built after it, the new row
        // would be in them anyway and the test would prove nothing.
        QVERIFY(indice::prepara(*m_cat->db));
        QCOMPARE(cerca(*m_cat, c, true).conteggio, 0);
        m_cat->pubblica(QStringLiteral("NUOVO1"), QStringLiteral("BORA"), 1, 9001);
        m_cat->comparativo(QStringLiteral("NUOVO1"), QStringLiteral("RIVALE"), QStringLiteral("QQQ7"));
        const Esito e = cerca(*m_cat, c, true);
        QCOMPARE(e.conteggio, 1);
        // The row reads profile, brand, front picture and category.
        QCOMPARE(e.righe, QStringList{QStringLiteral("NUOVO1|BORA|9001|1")});
        CriteriSql comp = tutto();
        comp.comparativo = QStringLiteral("qqq");
        QCOMPARE(cerca(*m_cat, comp, true).righe, QStringList{QStringLiteral("NUOVO1|BORA|9001|1")});
        // A name changed in place, and a row deleted.
        m_cat->esegui(QStringLiteral("UPDATE PROFILI SET PROFILO = 'NUOVO2' WHERE PROFILO = 'NUOVO1'"));
        QCOMPARE(cerca(*m_cat, c, true).righe, QStringList{QStringLiteral("NUOVO2|BORA|9001|1")});
        // Takes away the publication and leaves the profile itself: a profile that is not
        // published must not be found.
        m_cat->esegui(QStringLiteral("DELETE FROM PUBBLICAZIONI WHERE IDPROFILO IN "
                                     "(SELECT IDPROFILO FROM PROFILI WHERE PROFILO = 'NUOVO2')"));
        QCOMPARE(cerca(*m_cat, c, true).conteggio, 0);
        confronta(tutto());
    }

    // A change made on another connection, through a record set inside a transaction,
    // is seen too; and so is a table emptied whole (no row of it is reported one by one).
    void cambiamentoAltraConnessione()
    {
        // Both halves start from current tables, so that the change alone can make them out of
        // date.
        QVERIFY(indice::prepara(*m_cat->db));
        auto altra = db::Database::open(m_cat->db->path()).value();
        QVERIFY(altra);
        QVERIFY(altra->beginTrans());
        auto rs = altra->openRecordset(QStringLiteral("SELECT * FROM PROFILI WHERE PROFILO = 'AB3'"),
                                       db::dbOpenDynaset);
        QVERIFY(rs && !rs->eof());
        QVERIFY(rs->edit());
        QVERIFY(rs->setValue(QStringLiteral("PROFILO"), QStringLiteral("AB3Z")));
        QVERIFY(rs->update());
        QVERIFY(altra->commitTrans());
        CriteriSql c = tutto();
        // Part of AB3Z, in the other letter case. AB3 was published once, without a second brand,
        // picture or category, so exactly one row is expected.
        c.codice = QStringLiteral("3z");
        QCOMPARE(cerca(*m_cat, c, true).conteggio, 1);
        confronta(c);

        QVERIFY(indice::prepara(*m_cat->db));
        // Without a WHERE clause SQLite may clear the table in one step and skip its update hook,
        // so a check that counts reported rows would miss this change.
        QVERIFY(altra->execute(QStringLiteral("DELETE FROM PUBBLICAZIONI")));
        QCOMPARE(cerca(*m_cat, tutto(), true).conteggio, 0);
        confronta(tutto());
    }
};

QTEST_GUILESS_MAIN(TestIndiceRicerca)
#include "test_indicericerca.moc"
