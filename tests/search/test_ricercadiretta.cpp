// The search's direct statements against the search's own statements: on a catalogue of
// a few hundred profiles, every kind of search leaves the same rows in RISRICERCA in the
// same order, with the same count and the same first page, whichever it runs; and after
// another program changed the catalogue (its rows, its tables, its structure, its
// QDuplicati) the next search still gives what the search's own statements give.

#include "catalogo_prova.h"
#include "core/strutturadb.h"
#include "search/risultati.h"
#include "search/sqldiretta.h"

#include <QProcess>
#include <QRegularExpression>

#include <QTest>

using namespace ricerca;

Q_DECLARE_METATYPE(ricerca::CriteriSql)
Q_DECLARE_METATYPE(ricerca::CriteriStampaSql)

namespace {

CriteriSql tutto()
{
    CriteriSql c;
    c.categoriaAbilitata = false;
    c.testoMarca = QStringLiteral(" TOUTES");
    c.testoMarcaAuto = QStringLiteral(" TOUTES");
    c.testoModello = QStringLiteral(" TOUS");
    return c;
}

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

struct Esito {
    QStringList righe;
    int conteggio = -1;
    QString pagina;
    bool diretta = false; // a direct statement ran
};

QStringList righe(db::Database& d)
{
    QStringList out;
    auto rs = d.openRecordset(QStringLiteral("SELECT PROFILO, MARCA, FRONTALE, IDCATEGORIACAT FROM RISRICERCA "
                                             "ORDER BY IDRISRICERCA"),
                              db::dbOpenSnapshot);
    for (; rs && !rs->eof(); rs->moveNext())
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(rs->value(0).toString(), rs->value(1).toString(), rs->value(2).toString(),
                        rs->value(3).toString());
    return out;
}

Esito cerca(db::Database& d, const CriteriSql& c, bool diretta)
{
    diretta::abilita(diretta);
    Esito e;
    db::Database::setLogHook([&](const QString& jet, const QString&) {
        if (jet.contains(QLatin1String("SELECT QCATEGORIECAT.PROFILO"))
            || jet.startsWith(QLatin1String("DELETE FROM RISRICERCA WHERE IDRISRICERCA IN")))
            e.diretta = true;
    });
    auto rs = CercaProdotti(d, c);
    db::Database::setLogHook(nullptr);
    diretta::abilita(true);
    e.righe = righe(d);
    if (!rs)
        return e;
    e.conteggio = rs->recordCount();
    if (e.conteggio > 0) {
        const Pagina p = leggiPagina(*rs, 0, e.conteggio);
        e.pagina = p.contatore;
        for (const Risultato& r : p.risultati)
            e.pagina
                += QStringLiteral(" %1/%2/%3/%4").arg(r.profilo, r.marca, r.frontale.toString()).arg(r.idCategoria);
    }
    return e;
}

// The print selection's on-screen result: every row with its column names, in order.
QStringList stampa(db::Database& d, const CriteriStampaSql& c, bool diretta)
{
    diretta::abilita(diretta);
    QStringList out;
    auto rs = diretta::apriRisultatoStampa(d, c, CostruisciQueryStampa(c).QuerySQL);
    diretta::abilita(true);
    if (!rs)
        return out;
    for (; !rs->eof(); rs->moveNext()) {
        QStringList riga;
        for (int i = 0; i < rs->fieldCount(); ++i)
            riga << rs->fieldName(i) + u'=' + rs->value(i).toString();
        out << riga.join(u'|');
    }
    return out;
}

CriteriStampaSql stampaTutto()
{
    CriteriStampaSql c;
    c.categoriaAbilitata = false;
    c.testoMarca = QStringLiteral(" TOUTES");
    c.testoMarcaAuto = QStringLiteral(" TOUTES");
    c.testoPaese = QStringLiteral(" TOUS");
    c.testoTransponder = QStringLiteral(" TOUS");
    return c;
}

} // namespace

class TestRicercaDiretta : public QObject {
    Q_OBJECT

    CatalogoProva* m_cat = nullptr;

    static void confronta(db::Database& d, const CriteriSql& c, bool direttaAttesa = true)
    {
        const Esito proprio = cerca(d, c, false);
        const Esito veloce = cerca(d, c, true);
        QVERIFY(!proprio.diretta);
        QCOMPARE(veloce.diretta, direttaAttesa);
        QCOMPARE(veloce.righe, proprio.righe);
        QCOMPARE(veloce.conteggio, proprio.conteggio);
        QCOMPARE(veloce.pagina, proprio.pagina);
    }
    void confronta(const CriteriSql& c) { confronta(*m_cat->db, c); }

private slots:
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
        for (int i = 1; i <= 320; ++i)
            codici << QStringLiteral("%1%2").arg(i % 3 == 0 ? QStringLiteral("AB") : QStringLiteral("X-")).arg(i);
        for (const char* s : Codici)
            codici << QString::fromUtf8(s) + QStringLiteral("K");
        codici << QStringLiteral("O'HARA") << QStringLiteral("CLÉ") << QStringLiteral("Ä1");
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
            if (cat == 2) {
                c.veicolo(k, 2, make[i % make.size()], QStringLiteral("MOD%1").arg(i % 4), 1990 + i % 20);
                if (i % 4 == 0)
                    c.veicolo(k, 2, make[(i + 1) % make.size()], QStringLiteral("MOD%1").arg(i % 4), 1990);
            }
            // Competitor codes: several per profile, shared codes, the special codes.
            if (i % 2 == 0)
                c.comparativo(k, QStringLiteral("RIVALE"), QStringLiteral("R%1").arg(i / 2));
            if (i % 6 == 0)
                c.comparativo(k, QStringLiteral("ALTRO"), QStringLiteral("R%1").arg(i / 3));
            if (i >= 320)
                c.comparativo(k, QStringLiteral("RIVALE"), QString::fromUtf8(Codici[(i - 320) % std::size(Codici)]));
        }
        // Countries: some profiles in one, some in two.
        c.esegui(QStringLiteral("INSERT INTO PAESI ( IDPAESE, PAESE ) VALUES ( 1, 'ITALIA' )"));
        c.esegui(QStringLiteral("INSERT INTO PAESI ( IDPAESE, PAESE ) VALUES ( 2, 'FRANCIA' )"));
        c.esegui(QStringLiteral("INSERT INTO PROF_PAESI ( IDPROF_PAESE, IDPROFILO, IDPAESE ) "
                                "SELECT IDPROFILO, IDPROFILO, 1 FROM PROFILI WHERE IDDITTA = 1 AND IDPROFILO < 2200"));
        c.esegui(QStringLiteral(
            "INSERT INTO PROF_PAESI ( IDPROF_PAESE, IDPROFILO, IDPAESE ) "
            "SELECT IDPROFILO + 100000, IDPROFILO, 2 FROM PROFILI WHERE IDDITTA = 1 AND IDPROFILO > 1800"));
    }

    void cleanupTestCase() { delete m_cat; }

    void criteri_data()
    {
        QTest::addColumn<CriteriSql>("c");
        QTest::newRow("no criterion") << tutto();
        for (int cat : {1, 2, 3})
            QTest::newRow(qPrintable(QStringLiteral("category %1").arg(cat))) << categoria(cat);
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
        data.testoData = QStringLiteral("01/06/2010");
        QTest::newRow("published since") << data;
        novita.testoMarca = QStringLiteral("BORA");
        novita.testoData = QStringLiteral("1/1/08");
        QTest::newRow("novelties of a brand since") << novita;
        for (const char* k : {"1", "3", "12", "AB1", "b1", "320", "K"}) {
            CriteriSql c = tutto();
            c.codice = QString::fromUtf8(k);
            QTest::newRow(qPrintable(QStringLiteral("own code %1").arg(c.codice))) << c;
        }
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
        d.novita = false;
        d.testoData = QStringLiteral("1/6/2012");
        d.testoMarca = QStringLiteral("50% LOCK");
        QTest::newRow("brand published since") << d;
        CriteriStampaSql p = base;
        p.testoPaese = QStringLiteral("ITALIA");
        p.idPaese = 1;
        QTest::newRow("country") << p;
    }

    void stampa()
    {
        QFETCH(CriteriStampaSql, c);
        QCOMPARE(::stampa(*m_cat->db, c, true), ::stampa(*m_cat->db, c, false));
    }

    // After another program (or another connection, or the structure merge) changed the
    // catalogue, each search gives what the search's own statements give on the file as
    // it now is. Each case works on a copy of the catalogue; the other program is opened
    // on it before the first search and stays open.
    void cambiamenti_data()
    {
        QTest::addColumn<QString>("caso");
        for (const char* c : {"renamed and deleted", "aliased whole delete", "autocommit write", "table re-created",
                              "column dropped by the merge", "QDuplicati keeps the last row", "null code"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }

    void cambiamenti()
    {
        QFETCH(QString, caso);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("CatalogoZT.xdb"));
        QVERIFY(QFile::copy(m_cat->db->path(), file));
        auto d = db::Database::open(file).value();
        QVERIFY(d);

        QProcess altro;
        altro.setProcessChannelMode(QProcess::MergedChannels);
        altro.start(QStringLiteral(XDBSQL_PATH), {file});
        QVERIFY(altro.waitForStarted(10000));
        // One statement of the other program; the line it answers (rows changed, or why not).
        const auto scrive = [&](const QString& sql) {
            altro.write(sql.toUtf8() + '\n');
            while (!altro.canReadLine() && altro.waitForReadyRead(10000)) {
            }
            return QString::fromUtf8(altro.readLine()).trimmed();
        };

        CriteriSql make = categoria(2);
        make.vociMarcheAuto = 4;
        make.testoMarcaAuto = QStringLiteral("CITROËN");
        CriteriSql novita = tutto();
        novita.novita = true;
        CriteriSql data = tutto();
        data.testoData = QStringLiteral("1/1/2008");
        CriteriSql codice = tutto();
        codice.codice = QStringLiteral("1");
        CriteriSql comp = tutto();
        comp.comparativo = QStringLiteral("R1");
        CriteriSql compIntero = comp;
        compIntero.comparativo = QStringLiteral("R2");
        compIntero.campoCompleto = true;
        const QList<CriteriSql> ricerche{tutto(), categoria(2), make, novita, data, codice, comp, compIntero};
        CriteriStampaSql paese = stampaTutto();
        paese.testoPaese = QStringLiteral("ITALIA");
        paese.idPaese = 1;
        CriteriStampaSql transponder = stampaTutto();
        transponder.categoriaAbilitata = true;
        transponder.idCategoria = 2;
        transponder.testoMarcaAuto = QStringLiteral("CITROËN");
        transponder.transponder = true;
        const QList<CriteriStampaSql> stampe{stampaTutto(), paese, transponder};

        // Every search once before the change, as a clerk would have.
        for (const CriteriSql& c : ricerche)
            cerca(*d, c, true);
        for (const CriteriStampaSql& c : stampe)
            ::stampa(*d, c, true);

        bool rifiutate = false; // the search's own statements are refused afterwards
        if (caso == QLatin1String("renamed and deleted")) {
            QCOMPARE(scrive(QStringLiteral("UPDATE PROFILI SET PROFILO = 'RINOMINATO' WHERE PROFILO = 'AB3'")),
                     QStringLiteral("1"));
            QVERIFY(scrive(QStringLiteral("DELETE FROM PUBBLICAZIONI WHERE IDCATEGORIACAT = 1")).toInt() > 0);
            QVERIFY(scrive(QStringLiteral("DELETE FROM PROF_PAESI WHERE IDPAESE = 2")).toInt() > 0);
            CriteriSql c = tutto();
            c.codice = QStringLiteral("RINOMINATO");
            QCOMPARE(cerca(*d, c, true).conteggio, 1);
            c.codice = QStringLiteral("AB3");
            c.campoCompleto = true;
            QCOMPARE(cerca(*d, c, true).conteggio, 0);
            QCOMPARE(cerca(*d, categoria(1), true).conteggio, 0);
        } else if (caso == QLatin1String("aliased whole delete")) {
            QVERIFY(scrive(QStringLiteral("DELETE C.* FROM COMPARATIVI AS C")).toInt() > 0);
            QCOMPARE(cerca(*d, comp, true).conteggio, 0);
        } else if (caso == QLatin1String("autocommit write")) {
            auto seconda = db::Database::open(file).value();
            QVERIFY(seconda);
            QVERIFY(
                seconda->execute(QStringLiteral("UPDATE PUBBLICAZIONI SET NOVITA = TRUE WHERE IDCATEGORIACAT = 1")));
            QVERIFY(cerca(*d, novita, true).conteggio > cerca(*m_cat->db, novita, true).conteggio);
        } else if (caso == QLatin1String("table re-created")) {
            auto seconda = db::Database::open(file).value();
            QVERIFY(seconda);
            const std::optional<db::TableDef> def = seconda->tableDef(QStringLiteral("PROF_PAESI"));
            QVERIFY(def);
            QVERIFY(seconda->deleteTable(def->name));
            db::TableDef nuova;
            nuova.name = def->name;
            nuova.fields = def->fields;
            QVERIFY(seconda->createTable(nuova));
            QCOMPARE(::stampa(*d, paese, true), QStringList());
        } else if (caso == QLatin1String("column dropped by the merge")) {
            // A template whose PROF_AUTO_UTIL has no IDPROF_AUTO: QAUTO, and so QRICERCA,
            // can no longer be read, also by a search that names no vehicle.
            const QString modello = dir.filePath(QStringLiteral("DBAux.xdb"));
            QVERIFY(QFile::copy(m_cat->db->path(), modello));
            {
                auto m = db::Database::open(modello).value();
                QVERIFY(m && m->deleteField(QStringLiteral("PROF_AUTO_UTIL"), QStringLiteral("IDPROF_AUTO")));
            }
            QVERIFY(AggiornaStrutturaDB(modello, file, false, false).ok());
            QVERIFY(!d->tableDef(QStringLiteral("PROF_AUTO_UTIL"))->field(QStringLiteral("IDPROF_AUTO")));
            rifiutate = true;
        } else if (caso == QLatin1String("QDuplicati keeps the last row")) {
            const Esito primo = cerca(*d, comp, true);
            QVERIFY(d->deleteQueryDef(QStringLiteral("QDuplicati")));
            QVERIFY(d->createQueryDef(QStringLiteral("QDuplicati"),
                                      QStringLiteral("SELECT Max(IDRISRICERCA) AS ID, PROFILO, MARCA, IDCATEGORIACAT "
                                                     "FROM RISRICERCA GROUP BY PROFILO, MARCA, IDCATEGORIACAT "
                                                     "HAVING Count(IDRISRICERCA) > 1")));
            // Groups whose rows differ by their front picture now keep another one.
            QVERIFY(cerca(*d, comp, true).righe != primo.righe);
        } else if (caso == QLatin1String("null code")) {
            QVERIFY(scrive(QStringLiteral("UPDATE PROFILI SET PROFILO = NULL WHERE IDPROFILO IN (SELECT IDPROFILO "
                                          "FROM PUBBLICAZIONI WHERE NOVITA = TRUE AND IDCATEGORIACAT = 2)"))
                        .toInt()
                    > 0);
            // The products without a code are listed under every one of those criteria.
            for (const CriteriSql& c : {novita, data, make})
                QVERIFY(cerca(*d, c, true).righe.filter(QRegularExpression(QStringLiteral("^\\|"))).size() > 0);
        }

        for (const CriteriSql& c : ricerche) {
            confronta(*d, c, !rifiutate || !c.comparativo.isEmpty());
            if (rifiutate && c.comparativo.isEmpty())
                QCOMPARE(cerca(*d, c, true).conteggio, 0);
        }
        for (const CriteriStampaSql& c : stampe) {
            const QStringList proprie = ::stampa(*d, c, false);
            QCOMPARE(::stampa(*d, c, true), proprie);
            if (rifiutate)
                QVERIFY(proprie.isEmpty());
        }
        altro.closeWriteChannel();
        QVERIFY(altro.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(TestRicercaDiretta)
#include "test_ricercadiretta.moc"
