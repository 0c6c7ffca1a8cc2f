// The direct forms stand in on the catalogue the program ships: on a catalogue the data
// package writes (the structure, saved queries and indexes of a shipped one, after
// start-up), every kind of search of both windows runs in its direct form, and gives the
// rows, the order and the on-screen result of the search's own statements. A form that
// steps aside there (a plan SQLite words otherwise after an upgrade, an index that
// changes it, a saved query the program no longer writes as the form expects) would
// leave the search correct but several times slower, and only this test would say so.

#include "core/modulomain.h"
#include "criteri_prova.h"
#include "platform/engine_text.h"
#include "search/forma.h"
#include "search/querystampa.h"
#include "search/risultati.h"
#include "search/sqldiretta.h"
#include "support/fixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace ricerca;

Q_DECLARE_METATYPE(ricerca::CriteriSql)
Q_DECLARE_METATYPE(ricerca::CriteriStampaSql)

namespace {

using forma::Passo;

// What the normal search and a partial competitor code run on the shipped catalogue.
constexpr unsigned Normale = Passo::Normale | Passo::Corrispondenze | Passo::OrdineChiave;
constexpr unsigned Comparativo = Passo::Comparativo | Passo::DuplicatiInUno;

QString valore(db::Database& d, const QString& sql)
{
    auto rs = d.openRecordset(sql, db::dbOpenSnapshot);
    return rs && !rs->eof() ? rs->value(0).toString() : QString();
}

// Every row of a record set, in order; the work table's keys left out (the own
// statements of a competitor code write rows that the removal of duplicates deletes).
QStringList leggi(db::Recordset* rs)
{
    QStringList out;
    for (; rs && !rs->eof(); rs->moveNext()) {
        QStringList riga;
        for (int i = 0; i < rs->fieldCount(); ++i)
            if (rs->fieldName(i) != QLatin1String("IDRISRICERCA"))
                riga << rs->value(i).toString();
        out << riga.join(u'|');
    }
    return out;
}

struct Esito {
    unsigned forma = 0;
    QStringList lavoro;  // RISRICERCA in the order of its keys
    QStringList schermo; // the on-screen result
};

Esito cerca(db::Database& d, const CriteriSql& c, bool diretta)
{
    diretta::abilita(diretta);
    Esito e;
    auto rs = CercaProdotti(d, c);
    e.forma = forma::ultima();
    diretta::abilita(true);
    auto lavoro = d.openRecordset(
        QStringLiteral("SELECT PROFILO, MARCA, FRONTALE, IDCATEGORIACAT FROM RISRICERCA ORDER BY IDRISRICERCA"),
        db::dbOpenSnapshot);
    e.lavoro = leggi(lavoro.get());
    if (rs) {
        rs->moveFirst();
        e.schermo = leggi(rs.get());
    }
    return e;
}

Esito stampa(db::Database& d, const CriteriStampaSql& c, bool diretta)
{
    diretta::abilita(diretta);
    Esito e;
    auto rs = diretta::apriRisultatoStampa(d, c, CostruisciQueryStampa(c).QuerySQL);
    e.forma = forma::ultima();
    diretta::abilita(true);
    e.schermo = leggi(rs.get());
    return e;
}

} // namespace

class TestForme : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<db::Database> m_db;
    QString m_marca, m_marcaAuto, m_codice, m_comparativo;
    QVariant m_modello, m_paese;

private slots:
    void initTestCase()
    {
        // Big enough that every criterion finds rows, small enough to build in a second.
        const QString cartella = buildFixture(m_dir, 600);
        QVERIFY(!cartella.isEmpty());
        // Start-up brings the catalogue to the shape the program searches: its own saved
        // queries, the indexes on the search's join keys.
        QCOMPARE(AvvioDati(cartella), EsitoAvvio::Continua);
        auto aperto = db::Database::open(PercorsoDB);
        QVERIFY(aperto.ok());
        m_db = std::move(aperto).value();
        db::Database& d = *m_db;
        m_marca = valore(d, QStringLiteral("SELECT MARCA FROM QCATEGORIECAT WHERE IDCATEGORIACAT = 1 ORDER BY MARCA"));
        m_marcaAuto = valore(d,
                             QStringLiteral("SELECT MARCAAUTO FROM QAUTO WHERE IDCATEGORIACAT = 2 ORDER BY MARCAAUTO"));
        m_modello = valore(d, QStringLiteral("SELECT IDMODAUTO FROM QAUTO WHERE IDCATEGORIACAT = 2 AND MARCAAUTO = ")
                                  + db::sqlText(m_marcaAuto) + QStringLiteral(" ORDER BY IDMODAUTO"));
        m_codice = valore(d, QStringLiteral("SELECT PROFILO FROM QCATEGORIECAT ORDER BY IDPROFILO"));
        m_comparativo = valore(d, QStringLiteral("SELECT COMPARATIVO FROM QCOMPARATIVI ORDER BY COMPARATIVO"));
        m_paese = valore(d, QStringLiteral("SELECT IDPAESE FROM QPAESI ORDER BY IDPAESE"));
        for (const QString& v :
             {m_marca, m_marcaAuto, m_modello.toString(), m_codice, m_comparativo, m_paese.toString()})
            QVERIFY(!v.isEmpty());
    }

    void ricerca_data()
    {
        QTest::addColumn<CriteriSql>("c");
        QTest::addColumn<unsigned>("attesa");
        QTest::newRow("every publication") << tutto() << Normale;
        QTest::newRow("category") << categoria(1) << Normale;
        CriteriSql marca = categoria(1);
        marca.testoMarca = m_marca;
        QTest::newRow("category and brand") << marca << Normale;
        CriteriSql modello = categoria(2);
        modello.vociMarcheAuto = 2;
        modello.testoMarcaAuto = m_marcaAuto;
        QTest::newRow("make") << modello << Normale;
        modello.testoModello = QStringLiteral("M");
        modello.idModello = m_modello;
        QTest::newRow("make and model") << modello << Normale;
        CriteriSql data = tutto();
        data.testoData = QStringLiteral("1/1/00");
        QTest::newRow("date") << data << Normale;
        CriteriSql novita = tutto();
        novita.novita = true;
        QTest::newRow("novelty") << novita << Normale;
        CriteriSql codice = tutto();
        codice.codice = QStringLiteral("1");
        QTest::newRow("partial own code") << codice << Normale;
        codice.codice = m_codice;
        codice.campoCompleto = true;
        QTest::newRow("whole own code") << codice << Normale;
        CriteriSql comparativo = tutto();
        for (const char* k : {"1", "1*", "S"}) {
            comparativo.comparativo = QLatin1String(k);
            QTest::newRow(qPrintable(QStringLiteral("partial competitor code %1").arg(QLatin1String(k))))
                << comparativo << Comparativo;
        }
        comparativo.comparativo = QStringLiteral("*");
        QTest::newRow("partial competitor code *") << comparativo << (Comparativo | Passo::SenzaSecondo);
        // A whole competitor code has no direct form: its own statements find one code
        // through the index on the code.
        comparativo.comparativo = m_comparativo;
        comparativo.campoCompleto = true;
        QTest::newRow("whole competitor code") << comparativo << Comparativo;
    }

    void ricerca()
    {
        QFETCH(CriteriSql, c);
        QFETCH(unsigned, attesa);
        const Esito propria = cerca(*m_db, c, false);
        QCOMPARE(propria.forma, unsigned(Passo::Propria));
        const Esito diretta = cerca(*m_db, c, true);
        QVERIFY2(diretta.forma == attesa, qPrintable(forma::descrivi(diretta.forma)));
        QVERIFY(!propria.schermo.isEmpty());
        QCOMPARE(diretta.lavoro, propria.lavoro);
        QCOMPARE(diretta.schermo, propria.schermo);
    }

    void stampa_data()
    {
        QTest::addColumn<CriteriStampaSql>("c");
        QTest::newRow("every publication") << stampaTutto();
        QTest::newRow("category") << stampaCategoria(1);
        CriteriStampaSql c = stampaCategoria(1);
        c.testoMarca = m_marca;
        QTest::newRow("category and brand") << c;
        c = stampaCategoria(1);
        c.testoPaese = QStringLiteral("P");
        c.idPaese = m_paese;
        QTest::newRow("country") << c;
        c = stampaCategoria(2);
        c.testoMarcaAuto = m_marcaAuto;
        QTest::newRow("make") << c;
        c = stampaCategoria(2);
        c.transponder = true;
        QTest::newRow("every transponder") << c;
        c.testoTransponder = QStringLiteral("T");
        c.idTransponder = 3;
        QTest::newRow("one transponder") << c;
        c = stampaTutto();
        c.testoData = QStringLiteral("1/1/00");
        QTest::newRow("date") << c;
        c = stampaTutto();
        c.novita = true;
        QTest::newRow("novelty") << c;
    }

    void stampa()
    {
        QFETCH(CriteriStampaSql, c);
        const Esito propria = ::stampa(*m_db, c, false);
        QCOMPARE(propria.forma, unsigned(Passo::Propria));
        const Esito diretta = ::stampa(*m_db, c, true);
        QVERIFY2(diretta.forma == unsigned(Passo::Stampa), qPrintable(forma::descrivi(diretta.forma)));
        QVERIFY(!propria.schermo.isEmpty());
        QCOMPARE(diretta.schermo, propria.schermo);
    }

    // A row the work table's constraints would refuse (a code longer than its field,
    // written by another program that set the constraints aside): the direct forms, which
    // write without them, step aside for the search's own statements, whose rows the
    // search keeps. Last: it changes the catalogue, and puts it back.
    void rigaCheIVincoliRifiutano()
    {
        const QString id = valore(*m_db,
                                  QStringLiteral("SELECT PUBBLICAZIONI.IDPROFILO FROM PUBBLICAZIONI INNER JOIN "
                                                 "COMPARATIVI ON COMPARATIVI.IDPROFILO = PUBBLICAZIONI.IDPROFILO "
                                                 "ORDER BY PUBBLICAZIONI.IDPROFILO"));
        QVERIFY(!id.isEmpty());
        const QString prima = valore(*m_db, QStringLiteral("SELECT PROFILO FROM PROFILI WHERE IDPROFILO = ") + id);
        const auto scrivi = [&](const QString& codice) {
            sqlite3* h = nullptr;
            bool fatto = sqlite3_open_v2(PercorsoDB.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr)
                             == SQLITE_OK
                         && db::text::registerOn(h);
            const QByteArray sql = QStringLiteral("PRAGMA ignore_check_constraints = 1; UPDATE PROFILI SET PROFILO = ")
                                       .append(db::sqlText(codice) + QStringLiteral(" WHERE IDPROFILO = ") + id)
                                       .toUtf8();
            fatto = fatto && sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
            sqlite3_close(h);
            return fatto;
        };
        QVERIFY(scrivi(QString(55, u'Q')));
        const auto ripristina = qScopeGuard([&] { scrivi(prima); });
        CriteriSql comparativo = tutto();
        comparativo.comparativo = QStringLiteral("*");
        for (const CriteriSql& c : {tutto(), comparativo}) {
            const Esito propria = cerca(*m_db, c, false);
            const Esito diretta = cerca(*m_db, c, true);
            QVERIFY2(diretta.forma & Passo::Propria, qPrintable(forma::descrivi(diretta.forma)));
            QVERIFY(propria.lavoro.join(u'\n').contains(QString(50, u'Q') + u'|'));
            QCOMPARE(diretta.lavoro, propria.lavoro);
            QCOMPARE(diretta.schermo, propria.schermo);
        }
    }
};

QTEST_GUILESS_MAIN(TestForme)
#include "test_forme.moc"
