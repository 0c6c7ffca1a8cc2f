// The key search against its reference statements: the statements written out here,
// piece by piece, from the text as it was typed, with only its quotes doubled. On a
// catalogue of a few hundred profiles every kind of search leaves the same rows in
// RISRICERCA in the same order, with the same count (and the same first page), whether
// the window runs it, the direct statements or the search's own; the catalogue's
// wildcards typed into a code, a brand or a make (* ? # [...]) are wildcards there, and a
// "[" without its "]" is the character itself. A partial competitor code runs in its
// direct form there. After another program changed the catalogue (its rows, its tables,
// its structure, an index, its QDuplicati or QCOMPARATIVI) the next search still gives
// what the search's own statements give, the competitor code in its own statements
// where its direct form could differ.

#include "catalogo_prova.h"
#include "core/shippedqueries.h"
#include "core/strutturadb.h"
#include "core/testi.h"
#include "criteri_prova.h"
#include "search/comparativodiretto.h"
#include "search/risultati.h"
#include "search/sqldiretta.h"
#include "search/ui/ricerca.h"
#include "support/esito_prova.h"
#include "support/scripted_seams.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>

#include <QTest>

using namespace ricerca;

Q_DECLARE_METATYPE(ricerca::CriteriSql)
Q_DECLARE_METATYPE(ricerca::CriteriStampaSql)

namespace {

// A make chosen in the make list (which has entries: the first category is a vehicle
// category), as in the own-code state, where the category list is off.
CriteriSql conMarcaAuto(CriteriSql c, const char* make)
{
    c.vociMarcheAuto = 4;
    c.testoMarcaAuto = QString::fromUtf8(make);
    return c;
}

// Codes with what a user may type: quotes, the SQL wildcards, accented letters in
// both cases, and the catalogue's own wildcards, a "[" without its "]" among them.
const char* const Codici[] = {"AB", "ab",  "AB1", "X-1", "O'HARA", "O'H", "50%", "5_0", "5%",    "_",
                              "%",  "CLÉ", "clé", "CLE", "Ä1",     "ä",   "A*B", "A?B", "A#1",   "[1]",
                              "1]", "Z 9", "#",   "*",   "?",      "[",   "[1",  "A[",  "[!A]*", "[A-C]#"};

struct Esito {
    QStringList righe;
    int conteggio = -1;
    QString pagina;
    QStringList schermo;      // every row of the on-screen result, in the order of its pages
    bool diretta = false;     // a direct statement ran
    bool comparativo = false; // the direct form of a partial competitor code ran
    QStringList rifiutate;    // reference statements the database refused
    int gruppiLasciati = 0;   // duplicate groups whose statement failed (a Null or no ID)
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

// The on-screen result's rows as its pages show them, in order.
QStringList schermo(db::Recordset& rs)
{
    QStringList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(rs.value(QStringLiteral("PROFILO")).toString(), rs.value(QStringLiteral("MARCA")).toString(),
                        rs.value(QStringLiteral("FRONTALE")).toString(),
                        rs.value(QStringLiteral("IDCATEGORIACAT")).toString())
                   .arg(rs.value(QStringLiteral("LISTA")).isNull())
                   .arg(rs.value(QStringLiteral("SELEZIONATO")).toBool());
    return out;
}

// Every row of a record set with its column names, in order; nothing when there is none.
std::optional<QStringList> leggi(db::Recordset* rs)
{
    if (!rs)
        return std::nullopt;
    QStringList out;
    for (; !rs->eof(); rs->moveNext()) {
        QStringList riga;
        for (int i = 0; i < rs->fieldCount(); ++i)
            riga << rs->fieldName(i) + u'=' + rs->value(i).toString();
        out << riga.join(u'|');
    }
    return out;
}

std::optional<QStringList> leggi(db::Database& d, const QString& sql)
{
    return leggi(d.openRecordset(sql, db::dbOpenDynaset).get());
}

Esito cerca(db::Database& d, const CriteriSql& c, bool diretta)
{
    diretta::abilita(diretta);
    Esito e;
    db::Database::setLogHook([&](const QString& jet, const QString&) {
        if (jet.contains(QLatin1String("SELECT QCATEGORIECAT.PROFILO"))
            || jet.startsWith(QLatin1String("DELETE FROM RISRICERCA WHERE IDRISRICERCA IN")))
            e.diretta = true;
        // Only the direct competitor forms write the work table from its own aliases.
        if (jet.startsWith(QLatin1String("INSERT INTO RISRICERCA ( PROFILO, MARCA, FRONTALE, IDCATEGORIACAT ) "
                                         "SELECT PR.PROFILO")))
            e.comparativo = true;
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
    e.schermo = schermo(*rs);
    return e;
}

// The print selection's on-screen result: every row with its column names, in order.
QStringList stampa(db::Database& d, const CriteriStampaSql& c, bool diretta)
{
    diretta::abilita(diretta);
    auto rs = diretta::apriRisultatoStampa(d, c, CostruisciQueryStampa(c).QuerySQL);
    diretta::abilita(true);
    return leggi(rs.get()).value_or(QStringList());
}

// ---- The reference statements ----

// A typed text between quotes: each quote doubled, nothing else changed.
QString tra(const QString& testo) { return u'\'' + QString(testo).replace(u'\'', QLatin1String("''")) + u'\''; }

bool haValore(const QVariant& v) { return v.isValid() && !v.isNull(); }

QString id(const QVariant& v) { return QString::number(v.toLongLong()); }

// "(DATAPUB >= serial) AND" for a text that reads as a date; no blank before it.
QString dataPub(const QString& testo)
{
    const auto d = leggiData(testo);
    if (!d)
        return {};
    return QStringLiteral("(DATAPUB >= ") + db::daySerialLiteral(db::toDaySerial(d->year(), d->month(), d->day()))
           + QStringLiteral(") AND");
}

// A closing "AND" goes, then a closing "WHERE".
void rifila(QString& s)
{
    if (s.endsWith(QLatin1String("AND")))
        s.chop(3);
    if (s.endsWith(QLatin1String("WHERE")))
        s.chop(5);
}

// The key search's statements: the competitor search's two, or the normal one.
QStringList riferimento(const CriteriSql& c)
{
    const QString inserisci = QStringLiteral("INSERT INTO RISRICERCA ( PROFILO, MARCA, FRONTALE, IDCATEGORIACAT ) "
                                             "SELECT PROFILO, MARCA, FRONTALE, IDCATEGORIACAT FROM ");
    if (!c.comparativo.isEmpty()) {
        const auto dove = [&](const char* colonna) {
            return inserisci + QStringLiteral("QCOMPARATIVI WHERE ") + QLatin1String(colonna)
                   + (c.campoCompleto ? QStringLiteral(" = ") + tra(c.comparativo)
                                      : QStringLiteral(" LIKE ") + tra(u'*' + c.comparativo + u'*'));
        };
        return {dove("COMPARATIVO"), dove("PROFILO")};
    }
    QString s = inserisci + QStringLiteral("QRICERCA WHERE");
    if (c.categoriaAbilitata && haValore(c.idCategoria))
        s += QStringLiteral(" (IDCATEGORIACAT = ") + id(c.idCategoria) + QStringLiteral(") AND");
    const bool make = c.vociMarcheAuto > 0 && c.testoMarcaAuto.toUpper() != QLatin1String(" TOUTES");
    if (make)
        s += QStringLiteral(" (MARCAAUTO = ") + tra(c.testoMarcaAuto) + QStringLiteral(") AND");
    if (make && c.testoModello.toUpper() != QLatin1String(" TOUS") && haValore(c.idModello))
        s += QStringLiteral(" (IDMODAUTO = ") + id(c.idModello) + QStringLiteral(") AND");
    if (c.novita)
        s += QStringLiteral(" (NOVITA = TRUE) AND");
    s += dataPub(c.testoData);
    rifila(s);
    s += QStringLiteral(" GROUP BY PROFILO, MARCA, FRONTALE, IDCATEGORIACAT HAVING (MARCA LIKE ")
         + tra(c.testoMarca.toUpper() == QLatin1String(" TOUTES") ? QStringLiteral("*") : c.testoMarca)
         + QStringLiteral(") ");
    if (!c.codice.isEmpty())
        s += c.campoCompleto ? QStringLiteral(" AND (PROFILO = ") + tra(c.codice) + u')'
                             : QStringLiteral(" AND (PROFILO LIKE ") + tra(u'*' + c.codice + u'*') + u')';
    return {s + QStringLiteral(" ORDER BY IDCATEGORIACAT, MARCA, PROFILO ASC")};
}

// RISRICERCA after the reference statements, each run as it stands, the competitor
// search's duplicates then removed a group at a time as QDuplicati names them; and the
// count of the on-screen result.
Esito perRiferimento(db::Database& d, const CriteriSql& c)
{
    Esito e;
    const auto esegui = [&](const QString& sql) {
        if (!d.execute(sql))
            e.rifiutate << d.lastError() + QStringLiteral(": ") + sql;
    };
    // One transaction, so that a statement per group does not wait for the disk each.
    if (!d.beginTrans())
        e.rifiutate << d.lastError();
    esegui(QStringLiteral("DELETE FROM RISRICERCA"));
    for (const QString& s : riferimento(c))
        esegui(s);
    if (!c.comparativo.isEmpty()) {
        // The values concatenated as they are: a Null number adds nothing, and the
        // statement with nothing after "<>" fails; a QDuplicati without ID fails before
        // its statement is written. Either way that group keeps its duplicates.
        const auto numero = [](const QVariant& v) { return v.isNull() ? QString() : id(v); };
        QStringList gruppi;
        auto dup = d.openRecordset(QStringLiteral("QDuplicati"), db::dbOpenSnapshot);
        if (!dup)
            e.rifiutate << QStringLiteral("QDuplicati: ") + d.lastError();
        for (; dup && !dup->eof(); dup->moveNext()) {
            if (dup->fieldIndex(QStringLiteral("ID")) < 0) {
                ++e.gruppiLasciati;
                continue;
            }
            gruppi << QStringLiteral("DELETE FROM RISRICERCA WHERE (IDRISRICERCA <> ")
                          + numero(dup->value(QStringLiteral("ID"))) + QStringLiteral(") AND (PROFILO = ")
                          + tra(dup->value(QStringLiteral("PROFILO")).toString()) + QStringLiteral(") AND (MARCA = ")
                          + tra(dup->value(QStringLiteral("MARCA")).toString())
                          + QStringLiteral(") AND (IDCATEGORIACAT = ")
                          + numero(dup->value(QStringLiteral("IDCATEGORIACAT"))) + u')';
        }
        for (const QString& g : std::as_const(gruppi))
            if (!d.execute(g))
                ++e.gruppiLasciati;
    }
    if (!d.commitTrans())
        e.rifiutate << d.lastError();
    e.righe = righe(d);
    auto rs = d.openRecordset(QStringLiteral("SELECT PROFILO, MARCA, FRONTALE, IDCATEGORIACAT, LISTA, SELEZIONATO "
                                             "FROM QRISRICERCA ORDER BY IDCATEGORIACAT, MARCA, PROFILO"),
                              db::dbOpenDynaset);
    if (rs) {
        if (!rs->eof())
            rs->moveLast();
        e.conteggio = rs->recordCount();
        e.schermo = schermo(*rs);
    }
    return e;
}

// The print selection's three texts: by lock brand, by vehicle make, by vehicle make
// with a transponder.
struct TestiStampa {
    QString perMarca, perAuto, perTransponder;
};

TestiStampa riferimentoStampa(const CriteriStampaSql& c)
{
    const QString lingua = QLatin1String(CodiceLingua);
    const auto scelta = [&](const char* marca) {
        return QStringLiteral("SELECT IDPROFILO, PROFILO, ") + QLatin1String(marca)
               + QStringLiteral(", FRONTALE, BARRA, DIVISIONI, IDCATEGORIACAT, POSIZIONE, ORDINE, CATEGORIACAT")
               + lingua + QStringLiteral(", ORDINEF, JPGPROFILO FROM QRICERCA WHERE");
    };
    const auto gruppo = [&](const char* marca) {
        return QStringLiteral(" GROUP BY IDPROFILO, PROFILO, ") + QLatin1String(marca)
               + QStringLiteral(", FRONTALE, BARRA, DIVISIONI, IDCATEGORIACAT, POSIZIONE,  ORDINE, CATEGORIACAT")
               + lingua + QStringLiteral(", ORDINEF, JPGPROFILO");
    };
    const QString marca = c.testoMarca == QLatin1String(" TOUTES") ? QStringLiteral("*") : c.testoMarca;
    QString s1 = scelta("MARCA");
    QString s2 = scelta("MARCAAUTO") + QStringLiteral(" (MARCA LIKE ") + tra(marca) + QStringLiteral(") AND");
    QString condizioni;
    if (c.categoriaAbilitata && haValore(c.idCategoria))
        condizioni += QStringLiteral(" (IDCATEGORIACAT = ") + id(c.idCategoria) + QStringLiteral(") AND");
    if (c.testoMarcaAuto != QLatin1String(" TOUTES") && !c.testoMarcaAuto.isEmpty())
        condizioni += QStringLiteral(" (MARCAAUTO LIKE ") + tra(c.testoMarcaAuto) + QStringLiteral(") AND");
    if (c.transponder && c.testoTransponder == QLatin1String(" TOUS"))
        condizioni += QStringLiteral(" (IDTRANSPONDER <> 1) AND");
    else if (c.transponder && haValore(c.idTransponder))
        condizioni += QStringLiteral(" (IDTRANSPONDER = ") + id(c.idTransponder) + QStringLiteral(") AND");
    if (c.novita)
        condizioni += QStringLiteral(" (NOVITA = TRUE) AND");
    if (c.testoPaese.toUpper() != QLatin1String(" TOUS") && haValore(c.idPaese))
        condizioni += QStringLiteral(" (IDPAESE = ") + id(c.idPaese) + QStringLiteral(") AND");
    condizioni += dataPub(c.testoData);
    s1 += condizioni;
    s2 += condizioni;
    TestiStampa t;
    t.perTransponder = s2 + QStringLiteral(" (IDTRANSPONDER <> 1)");
    rifila(s1);
    rifila(s2);
    const QString codaAuto = gruppo("MARCAAUTO") + QStringLiteral(" HAVING (PROFILO LIKE '**')")
                             + QStringLiteral(" ORDER BY IDCATEGORIACAT, MARCAAUTO, PROFILO ASC");
    t.perMarca = s1 + gruppo("MARCA") + QStringLiteral(" HAVING (MARCA LIKE ") + tra(marca) + u')'
                 + QStringLiteral(" AND (PROFILO LIKE '**')")
                 + QStringLiteral(" ORDER BY IDCATEGORIACAT, MARCA, PROFILO ASC");
    t.perAuto = s2 + codaAuto;
    t.perTransponder += codaAuto;
    return t;
}

} // namespace

class TestRicercaDiretta : public QObject {
    Q_OBJECT

    CatalogoProva* m_cat = nullptr;

    // The search's own statements and its direct ones against each other; with
    // `riferimento`, both against the reference statements too. `comparativo`: whether
    // the direct form of a competitor code must have run (unchecked when none).
    static void confronta(db::Database& d, const CriteriSql& c, bool direttaAttesa = true, bool riferimento = false,
                          std::optional<bool> comparativo = std::nullopt)
    {
        const Esito proprio = cerca(d, c, false);
        const Esito veloce = cerca(d, c, true);
        QVERIFY(!proprio.diretta && !proprio.comparativo);
        QCOMPARE(veloce.diretta, direttaAttesa);
        if (comparativo)
            QCOMPARE(veloce.comparativo, *comparativo);
        QCOMPARE(veloce.righe, proprio.righe);
        QCOMPARE(veloce.conteggio, proprio.conteggio);
        QCOMPARE(veloce.pagina, proprio.pagina);
        QCOMPARE(veloce.schermo, proprio.schermo);
        if (!riferimento)
            return;
        const Esito atteso = perRiferimento(d, c);
        QCOMPARE(atteso.rifiutate, QStringList());
        QCOMPARE(veloce.righe, atteso.righe);
        QCOMPARE(veloce.conteggio, atteso.conteggio);
        QCOMPARE(veloce.schermo, atteso.schermo);
    }

private slots:
    void initTestCase()
    {
        m_cat = new CatalogoProva;
        CatalogoProva& c = *m_cat;
        QVERIFY(c.db->beginTrans()); // a row at a time would wait for the disk each
        // The vehicle category 7 comes first, as the window lists them.
        c.categoria(7, QStringLiteral("TRANSPONDEURS"), 0);
        c.categoria(1, QStringLiteral("CYLINDRES"), 1);
        c.categoria(2, QStringLiteral("AUTO"), 2);
        c.categoria(3, QStringLiteral("CADENAS"), 3);
        c.categoria(8, QStringLiteral("TELECOMMANDES"), 4);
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
            // Vehicles: the first without a transponder, a second one with one.
            if (cat == 2) {
                c.veicolo(k, 2, make[i % make.size()], QStringLiteral("MOD%1").arg(i % 4), 1990 + i % 20);
                if (i % 4 == 0)
                    c.veicolo(k, 2, make[(i + 1) % make.size()], QStringLiteral("MOD%1").arg(i % 4), 1990, 0,
                              2 + (i / 4) % 2);
            }
            // Some also in the vehicle categories 7 and 8, with or without a transponder,
            // some with a second vehicle with another transponder.
            if (i % 4 == 1) {
                const int veicoli = 7 + (i / 4) % 2;
                c.pubblica(k, marche[(i / 8) % marche.size()], veicoli, 100 + i, i % 3 == 0);
                c.veicolo(k, veicoli, make[i % make.size()], QStringLiteral("MOD%1").arg(i % 4), 1995 + i % 10, 0,
                          1 + i % 3);
                if (i % 8 == 1)
                    c.veicolo(k, veicoli, make[(i + 1) % make.size()], QStringLiteral("MOD9"), 2000, 2005, 3);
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
        QVERIFY(c.db->commitTrans());
    }

    void cleanupTestCase() { delete m_cat; }

    void criteri_data()
    {
        QTest::addColumn<CriteriSql>("c");
        QTest::newRow("no criterion") << tutto();
        for (int cat : {1, 2, 3, 7, 8})
            QTest::newRow(qPrintable(QStringLiteral("category %1").arg(cat))) << categoria(cat);
        for (const char* m : {"AQUILA", "aquila", "D'ARCO", "élan", "50% LOCK", "ZETA_1", "ZETA?1", "NESSUNA", "*",
                              "?ORA", "[A-C]*", "*'*", "#*", "*[!A]", "[", "[AB"}) {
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
        make.testoMarcaAuto = QStringLiteral("F*");
        QTest::newRow("vehicle make typed with a wildcard") << make;
        CriteriSql modello = make;
        modello.testoMarcaAuto = QStringLiteral("FIAT");
        modello.testoModello = QStringLiteral("MOD0 (90 -> )");
        auto idModello = m_cat->db->openRecordset(QStringLiteral(
                                                      "SELECT IDMODAUTO FROM MODAUTO WHERE MODAUTO = 'MOD0'"),
                                                  db::dbOpenSnapshot);
        QVERIFY(idModello && !idModello->eof());
        modello.idModello = idModello->value(0);
        QTest::newRow("vehicle make and model") << modello;
        for (int cat : {7, 8}) {
            CriteriSql c = conMarcaAuto(categoria(cat), "FIAT");
            QTest::newRow(qPrintable(QStringLiteral("category %1, vehicle make").arg(cat))) << c;
            c.testoMarcaAuto = QStringLiteral("O'NEIL");
            c.testoModello = QStringLiteral("MOD9 (00 -> 05)");
            auto mod9 = m_cat->db->openRecordset(QStringLiteral("SELECT IDMODAUTO FROM MODAUTO WHERE MODAUTO = 'MOD9'"),
                                                 db::dbOpenSnapshot);
            QVERIFY(mod9 && !mod9->eof());
            c.idModello = mod9->value(0);
            QTest::newRow(qPrintable(QStringLiteral("category %1, vehicle make and model").arg(cat))) << c;
        }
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
        for (const char* k : {"1", "R1", "R12", "r2", "AB3", "X-1", "ZZZ", "R#", "R1?", "r[2-3]#", "[!R]*"}) {
            CriteriSql c = tutto();
            c.comparativo = QString::fromUtf8(k);
            QTest::newRow(qPrintable(QStringLiteral("competitor code %1").arg(c.comparativo))) << c;
            c.campoCompleto = true;
            QTest::newRow(qPrintable(QStringLiteral("whole competitor code %1").arg(c.comparativo))) << c;
        }
        // The own code with a vehicle make, the category list off.
        for (const char* k : {"1", "a*", "A?", "#", "[1", "*1#"}) {
            CriteriSql c = conMarcaAuto(tutto(), "FIAT");
            c.codice = QString::fromUtf8(k);
            QTest::newRow(qPrintable(QStringLiteral("own code %1 and a make").arg(c.codice))) << c;
        }
        CriteriSql codiceMake = conMarcaAuto(tutto(), "O'NEIL");
        codiceMake.codice = QStringLiteral("X-13");
        codiceMake.campoCompleto = true;
        QTest::newRow("whole own code and a make") << codiceMake;
        // A category typed that names no entry: the list is on, no entry is chosen.
        CriteriSql digitata = tutto();
        digitata.categoriaAbilitata = true;
        QTest::newRow("category typed, no entry") << digitata;
        digitata.testoMarca = QStringLiteral("b*");
        QTest::newRow("category typed, brand pattern") << digitata;
        CriteriSql codiceCat = categoria(3);
        codiceCat.codice = QStringLiteral("ab");
        codiceCat.testoMarca = QStringLiteral("aquila");
        QTest::newRow("category, brand and own code") << codiceCat;
    }

    void criteri()
    {
        QFETCH(CriteriSql, c);
        confronta(*m_cat->db, c, true, true, !c.comparativo.isEmpty());
    }

    // Which brand columns keep the engine's text order, as the guard reads them: a table's
    // text column shown unchanged, also through a query of a query; not one computed,
    // a number, a query of several SELECTs or a column that is not there.
    void ordineDelMotore_data()
    {
        QTest::addColumn<QString>("sql"); // a saved query's text, or empty for the catalogue's own
        QTest::addColumn<QString>("colonna");
        QTest::addColumn<bool>("atteso");
        QTest::newRow("QCATEGORIECAT's brand") << QString() << "QCATEGORIECAT.MARCA" << true;
        QTest::newRow("QAUTO's make") << QString() << "QAUTO.MARCAAUTO" << true;
        QTest::newRow("a query of a query") << "SELECT Q.MARCA FROM QCATEGORIECAT AS Q"
                                            << "MARCA" << true;
        QTest::newRow("renamed") << "SELECT MARCHE.MARCA AS NOME FROM MARCHE"
                                 << "NOME" << true;
        QTest::newRow("trimmed") << "SELECT Trim(MARCHE.MARCA) AS MARCA FROM MARCHE"
                                 << "MARCA" << false;
        QTest::newRow("joined to nothing") << "SELECT MARCHE.MARCA & '' AS MARCA FROM MARCHE"
                                           << "MARCA" << false;
        QTest::newRow("a number") << "SELECT MARCHE.IDMARCA AS MARCA FROM MARCHE"
                                  << "MARCA" << false;
        QTest::newRow("several SELECTs")
            << "SELECT MARCHE.MARCA FROM MARCHE UNION SELECT MARCHEAUTO.MARCAAUTO FROM MARCHEAUTO"
            << "MARCA" << false;
        QTest::newRow("a missing column") << "SELECT MARCHE.MARCA FROM MARCHE"
                                          << "ALTRA" << false;
    }
    void ordineDelMotore()
    {
        QFETCH(QString, sql);
        QFETCH(QString, colonna);
        QFETCH(bool, atteso);
        db::Database& d = *m_cat->db;
        QString query = colonna.section(u'.', 0, 0);
        if (!sql.isEmpty()) {
            query = QStringLiteral("QPROVAORDINE");
            d.deleteQueryDef(query);
            QVERIFY(d.createQueryDef(query, sql));
        }
        QCOMPARE(diretta::nellOrdineDelMotore(d, query, colonna.section(u'.', -1)), atteso);
        if (!sql.isEmpty())
            QVERIFY(d.deleteQueryDef(query));
    }

    // The wildcards find what a clerk expects: a row each search must list.
    void jolly_data()
    {
        QTest::addColumn<CriteriSql>("c");
        QTest::addColumn<QString>("riga"); // PROFILO|MARCA
        CriteriSql c = tutto();
        c.comparativo = QStringLiteral("#"); // every competitor code with a digit
        QTest::newRow("competitor code #") << c << "X-1|AQUILA";
        c.comparativo = QStringLiteral("R1?");
        QTest::newRow("competitor code R1?") << c << "AB21|D'ARCO";
        c = tutto();
        c.codice = QStringLiteral("[1"); // no "]": the characters themselves
        QTest::newRow("own code [1") << c << "[1]K|ÉLAN";
        c.codice = QStringLiteral("A[");
        QTest::newRow("own code A[") << c << "A[K|ZETA_1";
        c.codice = QStringLiteral("B#1");
        QTest::newRow("own code B#1") << c << "AB21|D'ARCO";
        c = conMarcaAuto(tutto(), "FIAT");
        c.codice = QStringLiteral("a*");
        QTest::newRow("own code a* and a make") << c << "AB18|D'ARCO";
        c = categoria(2);
        c.testoMarca = QStringLiteral("?ORA");
        QTest::newRow("brand ?ORA") << c << "X-2|BORA";
    }

    void jolly()
    {
        QFETCH(CriteriSql, c);
        QFETCH(QString, riga);
        const Esito e = cerca(*m_cat->db, c, true);
        QVERIFY2(e.righe.filter(QRegularExpression(u'^' + QRegularExpression::escape(riga) + u'|')).size() > 0,
                 qPrintable(e.righe.mid(0, 20).join(u' ')));
    }

    // The window, typed into as a user does, against the reference statements built
    // from what was typed.
    void finestra_data()
    {
        QTest::addColumn<QString>("campo"); // the code box typed into
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("marcaAuto"); // a make chosen afterwards, or none
        const QString comparativo = QStringLiteral("Comparativo");
        const QString codice = QStringLiteral("Codice");
        QTest::newRow("competitor code #") << comparativo << QStringLiteral("#") << QString();
        QTest::newRow("competitor code [1") << comparativo << QStringLiteral("[1") << QString();
        QTest::newRow("competitor code R?2*") << comparativo << QStringLiteral("R?2*") << QString();
        QTest::newRow("own code a* and a make") << codice << QStringLiteral("a*") << QStringLiteral("FIAT");
        QTest::newRow("own code # and a make") << codice << QStringLiteral("#") << QStringLiteral("O'NEIL");
        QTest::newRow("own code [") << codice << QStringLiteral("[") << QString();
        // The lists typed into: what was typed is searched, Enter leaves it in place.
        QTest::newRow("brand A*") << QStringLiteral("CMarche") << QStringLiteral("A*") << QString();
        QTest::newRow("brand in other letters") << QStringLiteral("CMarche") << QStringLiteral("bora") << QString();
        QTest::newRow("brand *'*") << QStringLiteral("CMarche") << QStringLiteral("*'*") << QString();
        QTest::newRow("make in other letters") << QStringLiteral("CMarcheAuto") << QStringLiteral("fiat") << QString();
        QTest::newRow("category naming no entry") << QStringLiteral("CCategorie") << QStringLiteral("xyz") << QString();
    }

    void finestra()
    {
        QFETCH(QString, campo);
        QFETCH(QString, testo);
        QFETCH(QString, marcaAuto);
        SeamsDiProva s;
        Ricerca r;
        r.show();
        r.activate();
        QWidget* digitato = r.findChild<QWidget*>(campo);
        QVERIFY(digitato);
        digitato->setFocus();
        if (auto* lista = qobject_cast<QComboBox*>(digitato))
            lista->lineEdit()->selectAll();
        QTest::keyClicks(digitato, testo);
        if (!marcaAuto.isEmpty()) {
            const int i = r.CMarcheAuto->findText(marcaAuto);
            QVERIFY(i > 0 && r.CMarcheAuto->isEnabled());
            r.CMarcheAuto->setCurrentIndex(i);
            emit r.CMarcheAuto->activated(i);
            digitato = r.CMarcheAuto;
        }
        QTest::keyClick(digitato, Qt::Key_Return);
        const QStringList trovate = righe(*m_cat->db);

        // The criteria as the controls show them, the typed text as it was typed.
        CriteriSql c;
        c.categoriaAbilitata = r.CCategorie->isEnabled();
        c.idCategoria = r.CCategorie->currentData();
        c.vociMarcheAuto = r.CMarcheAuto->count();
        c.testoMarcaAuto = r.CMarcheAuto->currentText();
        c.testoModello = r.CModAuto->currentText();
        c.idModello = r.CModAuto->currentData();
        c.testoMarca = r.CMarche->currentText();
        c.codice = r.Codice->text();
        c.comparativo = r.Comparativo->text();
        c.campoCompleto = r.OPZCompleto->isChecked();
        const QMap<QString, QString> tenuti{{QStringLiteral("Codice"), c.codice},
                                            {QStringLiteral("Comparativo"), c.comparativo},
                                            {QStringLiteral("CMarche"), c.testoMarca},
                                            {QStringLiteral("CMarcheAuto"), c.testoMarcaAuto},
                                            {QStringLiteral("CCategorie"), r.CCategorie->currentText()}};
        QCOMPARE(tenuti.value(campo), testo);
        const Esito atteso = perRiferimento(*m_cat->db, c);
        QCOMPARE(atteso.rifiutate, QStringList());
        QVERIFY(atteso.conteggio > 0);
        QCOMPARE(trovate, atteso.righe);
        QCOMPARE(r.righeRisultato, atteso.conteggio);
        QVERIFY(r.FThumb->isVisible());
        QCOMPARE(s.messaggi.numeri, QVector<int>());
    }

    // The print selection's result, and the two texts by vehicle make it hands on: the
    // rows of the reference statements, for a table of criteria.
    void stampa_data()
    {
        QTest::addColumn<CriteriStampaSql>("c");
        const CriteriStampaSql base = stampaTutto();
        QTest::newRow("no criterion") << base;
        CriteriStampaSql c = stampaCategoria(2);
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
        for (int cat : {7, 8}) {
            c = stampaCategoria(cat);
            QTest::newRow(qPrintable(QStringLiteral("category %1").arg(cat))) << c;
            c.transponder = true;
            QTest::newRow(qPrintable(QStringLiteral("category %1 with a transponder").arg(cat))) << c;
            for (int t : {2, 3}) {
                c.testoTransponder = QStringLiteral("T%1").arg(t);
                c.idTransponder = t;
                QTest::newRow(qPrintable(QStringLiteral("category %1, transponder %2").arg(cat).arg(t))) << c;
            }
            c.testoMarcaAuto = QStringLiteral("O'NEIL");
            QTest::newRow(qPrintable(QStringLiteral("category %1, make and transponder 3").arg(cat))) << c;
        }
        c = stampaCategoria(2);
        c.transponder = true;
        c.testoTransponder = QStringLiteral("T2");
        c.idTransponder = 2;
        QTest::newRow("category 2, transponder 2") << c;
        CriteriStampaSql d = base;
        d.novita = true;
        QTest::newRow("novelties") << d;
        d.novita = false;
        d.testoData = QStringLiteral("1/6/2012");
        d.testoMarca = QStringLiteral("50% LOCK");
        QTest::newRow("brand published since") << d;

        // The country, alone and with the other criteria.
        CriteriStampaSql p = base;
        p.testoPaese = QStringLiteral("ITALIA");
        p.idPaese = 1;
        QTest::newRow("country") << p;
        CriteriStampaSql pc = p;
        pc.categoriaAbilitata = true;
        pc.idCategoria = 2;
        pc.testoMarcaAuto = QStringLiteral("O'N*");
        pc.transponder = true;
        QTest::newRow("country, category, make typed with a wildcard, transponder") << pc;
        pc.idCategoria = 7;
        pc.testoMarcaAuto = QStringLiteral(" TOUTES");
        pc.testoTransponder = QStringLiteral("T3");
        pc.idTransponder = 3;
        pc.idPaese = 2;
        pc.testoPaese = QStringLiteral("FRANCIA");
        QTest::newRow("country, category 7, transponder 3") << pc;
        pc = p;
        pc.testoMarca = QStringLiteral("BORA");
        pc.testoData = QStringLiteral("1/1/2008");
        QTest::newRow("country, brand and date") << pc;
        pc = p;
        pc.idPaese = 2;
        pc.testoPaese = QStringLiteral("FRANCIA");
        pc.novita = true;
        QTest::newRow("country and novelties") << pc;
        pc.novita = false;
        pc.categoriaAbilitata = true;
        pc.idCategoria = 8;
        pc.testoMarca = QStringLiteral("?ORA");
        QTest::newRow("country, category 8 and a brand with a wildcard") << pc;

        // Brands and makes typed with the catalogue's wildcards.
        for (const char* m : {"*A*", "?ORA", "[A-C]*", "D'*", "[", "[AB", "#*"}) {
            CriteriStampaSql b = base;
            b.testoMarca = QString::fromUtf8(m);
            QTest::newRow(qPrintable(QStringLiteral("brand %1").arg(b.testoMarca))) << b;
        }
        for (const char* m : {"F*", "C?TRO*", "[FO]*", "*'*", "[", "O'[", "F#"}) {
            CriteriStampaSql b = stampaCategoria(2);
            b.testoMarcaAuto = QString::fromUtf8(m);
            QTest::newRow(qPrintable(QStringLiteral("make %1").arg(b.testoMarcaAuto))) << b;
        }
    }

    void stampa()
    {
        QFETCH(CriteriStampaSql, c);
        db::Database& d = *m_cat->db;
        const TestiStampa t = riferimentoStampa(c);
        const std::optional<QStringList> attese = leggi(d, t.perMarca);
        QVERIFY2(attese, qPrintable(d.lastError()));
        QCOMPARE(::stampa(d, c, true), *attese);
        QCOMPARE(::stampa(d, c, false), *attese);
        const QueryStampa q = CostruisciQueryStampa(c);
        for (const auto& [programma, riferito] :
             {std::pair{q.QuerySQL2, t.perAuto}, std::pair{q.QuerySQL_Trans, t.perTransponder}}) {
            const std::optional<QStringList> righeRiferite = leggi(d, riferito);
            QVERIFY2(righeRiferite, qPrintable(d.lastError()));
            QCOMPARE(leggi(d, programma).value_or(QStringList{QStringLiteral("refused")}), *righeRiferite);
        }
    }

    // After another program (or another connection, or the structure merge) changed the
    // catalogue, each search gives what the search's own statements give on the file as
    // it now is. Each case works on a copy of the catalogue; the other program is opened
    // on it before the first search and stays open.
    void cambiamenti_data()
    {
        QTest::addColumn<QString>("caso");
        for (const char* c : {"renamed and deleted",
                              "aliased whole delete",
                              "autocommit write",
                              "table re-created",
                              "column dropped by the merge",
                              "QDuplicati keeps the last row",
                              "null code",
                              "QDuplicati with a Null ID",
                              "QDuplicati without ID",
                              "front rows without a number",
                              "a competitor without a code",
                              "QCOMPARATIVI with a condition",
                              "an index dropped",
                              "statistics gathered",
                              "QFRONTALI of its own",
                              "QRISRICERCA of its own",
                              "QCATEGORIECAT of its own",
                              "QCATEGORIECAT's brand trimmed",
                              "QAUTO's make as an expression",
                              "a brand without a name",
                              "two brands alike but for their letters"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }

    void cambiamenti()
    {
        QFETCH(QString, caso);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("CatalogoZT.xdb"));
        QVERIFY(QFile::copy(m_cat->db->path(), file));
        VO_VALORE(auto d, db::Database::open(file));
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
        // Brands typed in other letters and as patterns, where the category's brands hold them.
        QList<CriteriSql> marche;
        for (const char* m : {"aquila", "a*", "Aq?ila", "[a-c]*", "bora"}) {
            CriteriSql c = categoria(1);
            c.testoMarca = QString::fromUtf8(m);
            marche << c;
        }
        CriteriSql makeMinuscola = make;
        makeMinuscola.testoMarcaAuto = QStringLiteral("citroën");
        const QList<CriteriSql> ricerche = QList<CriteriSql>{tutto(), categoria(2), make, makeMinuscola, novita,
                                                             data,    codice,       comp, compIntero}
                                           + marche;
        CriteriStampaSql paese = stampaTutto();
        paese.testoPaese = QStringLiteral("ITALIA");
        paese.idPaese = 1;
        CriteriStampaSql transponder = stampaTutto();
        transponder.categoriaAbilitata = true;
        transponder.idCategoria = 2;
        transponder.testoMarcaAuto = QStringLiteral("CITROËN");
        transponder.transponder = true;
        QList<CriteriStampaSql> stampe{stampaTutto(), paese, transponder};
        for (const char* m : {"aquila", "a*", "[a-c]*"}) {
            CriteriStampaSql c = stampaTutto();
            c.testoMarca = QString::fromUtf8(m);
            stampe << c;
        }
        for (const char* m : {"citroën", "c*", "f?at"}) {
            CriteriStampaSql c = stampaCategoria(2);
            c.testoMarcaAuto = QString::fromUtf8(m);
            stampe << c;
        }

        // Every search once before the change, as a clerk would have.
        for (const CriteriSql& c : ricerche)
            cerca(*d, c, true);
        for (const CriteriStampaSql& c : stampe)
            ::stampa(*d, c, true);

        bool rifiutate = false; // the search's own statements are refused afterwards
        // Whether the normal search still runs in its direct form; and whether each search
        // is also held against the reference statements written out here.
        bool normaleDiretta = true;
        bool riferita = false;
        // A saved query's text with one piece of it written another way.
        const auto riscrivi = [&](const char* nome, const char* da, const char* a) {
            std::optional<db::QueryDef> q = d->queryDef(QLatin1String(nome));
            QVERIFY(q && q->sql.contains(QLatin1String(da)));
            q->sql.replace(QLatin1String(da), QLatin1String(a));
            QVERIFY(d->deleteQueryDef(QLatin1String(nome)));
            QVERIFY(d->createQueryDef(QLatin1String(nome), q->sql));
        };
        // Whether a partial competitor code still runs in its direct form: not where
        // its rows could differ from the own statements'.
        bool comparativoDiretto = true;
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
            VO_VALORE(auto seconda, db::Database::open(file));
            QVERIFY(seconda);
            QVERIFY(
                seconda->execute(QStringLiteral("UPDATE PUBBLICAZIONI SET NOVITA = TRUE WHERE IDCATEGORIACAT = 1")));
            QVERIFY(cerca(*d, novita, true).conteggio > cerca(*m_cat->db, novita, true).conteggio);
        } else if (caso == QLatin1String("table re-created")) {
            VO_VALORE(auto seconda, db::Database::open(file));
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
                VO_VALORE(auto m, db::Database::open(modello));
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
            comparativoDiretto = false;
        } else if (caso == QLatin1String("QDuplicati with a Null ID")
                   || caso == QLatin1String("QDuplicati without ID")) {
            // The groups of category 1 get no number (or no group gets one): their
            // duplicates stay, as the statement per group leaves them; no group goes whole.
            const bool nullo = caso.contains(QLatin1String("Null"));
            comparativoDiretto = false;
            const QString gruppo = QStringLiteral(" PROFILO, MARCA, IDCATEGORIACAT FROM RISRICERCA ");
            const QString coda = QStringLiteral(
                "GROUP BY PROFILO, MARCA, IDCATEGORIACAT HAVING Count(IDRISRICERCA) > 1");
            QVERIFY(d->deleteQueryDef(QStringLiteral("QDuplicati")));
            QVERIFY(d->createQueryDef(QStringLiteral("QDuplicati"),
                                      nullo ? QStringLiteral("SELECT Min(IDRISRICERCA) AS ID,") + gruppo
                                                  + QStringLiteral("WHERE IDCATEGORIACAT <> 1 ") + coda
                                                  + QStringLiteral(" UNION ALL SELECT Null AS ID,") + gruppo
                                                  + QStringLiteral("WHERE IDCATEGORIACAT = 1 ") + coda
                                            : QStringLiteral("SELECT Min(IDRISRICERCA) AS NUMERO,") + gruppo + coda));
            for (const CriteriSql& c : {comp, compIntero}) {
                const Esito veloce = cerca(*d, c, true);
                const Esito atteso = perRiferimento(*d, c);
                QCOMPARE(atteso.rifiutate, QStringList());
                QVERIFY(c.campoCompleto || atteso.gruppiLasciati > 0); // the whole code has no duplicates
                QCOMPARE(veloce.righe, atteso.righe);
                QCOMPARE(veloce.conteggio, atteso.conteggio);
                QCOMPARE(cerca(*d, c, false).righe, atteso.righe);
            }
            // Some group of category 1 kept its duplicates; every one of the others kept one row.
            QStringList chiavi;
            for (const QString& r : cerca(*d, comp, true).righe)
                chiavi << r.section(u'|', 0, 1) + u'|' + r.section(u'|', 3, 3);
            bool doppi = false;
            for (const QString& k : std::as_const(chiavi))
                if (chiavi.count(k) > 1) {
                    doppi = true;
                    QVERIFY2(!nullo || k.endsWith(QLatin1String("|1")), qPrintable(k));
                }
            QVERIFY(doppi);
        } else if (caso == QLatin1String("QFRONTALI of its own")) {
            // Only the first front picture of each profile: the second ones (5000 and
            // on) are no longer listed.
            QVERIFY(d->deleteQueryDef(QStringLiteral("QFRONTALI")));
            QVERIFY(d->createQueryDef(
                QStringLiteral("QFRONTALI"),
                QStringLiteral(
                    "SELECT CORRISPONDENZE.IDPROFILO, Min(PUBBLICAZIONI.POSIZIONE) AS POSIZIONE, "
                    "CORRISPONDENZE.FRONTALE, CORRISPONDENZE.PROFILO AS JPGPROFILO, "
                    "CORRISPONDENZE.ORDINE AS ORDINEF FROM CORRISPONDENZE INNER JOIN PUBBLICAZIONI ON "
                    "CORRISPONDENZE.IDPROFILO = PUBBLICAZIONI.IDPROFILO WHERE CORRISPONDENZE.FRONTALE < 5000 "
                    "GROUP BY CORRISPONDENZE.IDCORRISPONDENZA, CORRISPONDENZE.IDPROFILO, "
                    "CORRISPONDENZE.FRONTALE, CORRISPONDENZE.PROFILO, CORRISPONDENZE.ORDINE")));
            const Esito e = cerca(*d, tutto(), true);
            QVERIFY(e.conteggio > 0);
            QCOMPARE(e.righe.filter(QRegularExpression(QStringLiteral("\\|5\\d\\d\\d\\|"))), QStringList());
            comparativoDiretto = false; // the competitor form reads the shipped QFRONTALI only
        } else if (caso == QLatin1String("QRISRICERCA of its own")) {
            // The categories shown the other way round: the pages follow them, not the
            // order in which the search wrote its rows.
            QVERIFY(d->deleteQueryDef(QStringLiteral("QRISRICERCA")));
            QVERIFY(d->createQueryDef(
                QStringLiteral("QRISRICERCA"),
                QStringLiteral("SELECT RISRICERCA.IDRISRICERCA, RISRICERCA.PROFILO, RISRICERCA.MARCA, "
                               "RISRICERCA.FRONTALE, 10 - RISRICERCA.IDCATEGORIACAT AS IDCATEGORIACAT, "
                               "RISRICERCA.SELEZIONATO, LISTA.IDLISTA AS LISTA FROM RISRICERCA LEFT JOIN LISTA ON "
                               "(RISRICERCA.PROFILO = LISTA.PROFILO) AND (RISRICERCA.MARCA = LISTA.MARCA) AND "
                               "(RISRICERCA.IDCATEGORIACAT = LISTA.IDCATEGORIACAT)")));
            const Esito e = cerca(*d, tutto(), true);
            QVERIFY(e.conteggio > 0);
            QVERIFY2(e.schermo.first().endsWith(QLatin1String("|2|1|0")), qPrintable(e.schermo.first()));
        } else if (caso == QLatin1String("QCATEGORIECAT of its own")) {
            // The brands as an expression, sorted by their bytes: ÉLAN after ZETA_1 where
            // the search wrote its rows, before it on the pages.
            riscrivi("QCATEGORIECAT", "MARCHE.MARCA,", "MARCHE.MARCA & '' AS MARCA,");
            const QStringList righe = cerca(*d, categoria(1), true).righe;
            const auto posto = [&](const QString& marca) {
                for (qsizetype i = 0; i < righe.size(); ++i)
                    if (righe[i].contains(u'|' + marca + u'|'))
                        return i;
                return qsizetype(-1);
            };
            const qsizetype elan = posto(QStringLiteral("ÉLAN"));
            const qsizetype zeta = posto(QStringLiteral("ZETA_1"));
            QVERIFY(elan >= 0 && zeta >= 0 && zeta < elan);
            comparativoDiretto = false; // nor another QCATEGORIECAT
            // The brand no longer keeps the engine's text order: a brand typed in small
            // letters lies outside the range of it that the direct form would add.
            normaleDiretta = false;
            riferita = true;
        } else if (caso == QLatin1String("QCATEGORIECAT's brand trimmed")) {
            riscrivi("QCATEGORIECAT", "MARCHE.MARCA,", "Trim(MARCHE.MARCA) AS MARCA,");
            CriteriSql c = categoria(1);
            c.testoMarca = QStringLiteral("aquila");
            QVERIFY(cerca(*d, c, true).conteggio > 0);
            comparativoDiretto = false;
            normaleDiretta = false;
            riferita = true;
        } else if (caso == QLatin1String("QAUTO's make as an expression")) {
            riscrivi("QAUTO", "MARCHEAUTO.MARCAAUTO,", "MARCHEAUTO.MARCAAUTO & '' AS MARCAAUTO,");
            CriteriStampaSql c = stampaCategoria(2);
            c.testoMarcaAuto = QStringLiteral("citroën");
            QVERIFY(!::stampa(*d, c, true).isEmpty());
            normaleDiretta = false;
            riferita = true;
        } else if (caso == QLatin1String("two brands alike but for their letters")) {
            QVERIFY(scrive(QStringLiteral("UPDATE MARCHE SET MARCA = 'bora' WHERE MARCA = 'ZETA_1'")).toInt() > 0);
            riferita = true;
        } else if (caso == QLatin1String("a brand without a name")) {
            // Its products are left out with every brand, as LIKE '*' leaves out a Null.
            QVERIFY(scrive(QStringLiteral("UPDATE MARCHE SET MARCA = NULL WHERE MARCA = 'BORA'")).toInt() > 0);
            const Esito e = cerca(*d, tutto(), true);
            QVERIFY(e.diretta && e.conteggio > 0);
            QCOMPARE(e.righe.filter(QRegularExpression(QStringLiteral("^[^|]*\\|\\|"))), QStringList());
            comparativoDiretto = false;
            riferita = true;
        } else if (caso == QLatin1String("null code")) {
            QVERIFY(scrive(QStringLiteral("UPDATE PROFILI SET PROFILO = NULL WHERE IDPROFILO IN (SELECT IDPROFILO "
                                          "FROM PUBBLICAZIONI WHERE NOVITA = TRUE AND IDCATEGORIACAT = 2)"))
                        .toInt()
                    > 0);
            // The products without a code are listed under every one of those criteria.
            for (const CriteriSql& c : {novita, data, make})
                QVERIFY(cerca(*d, c, true).righe.filter(QRegularExpression(QStringLiteral("^\\|"))).size() > 0);
            comparativoDiretto = false;
        } else if (caso == QLatin1String("a competitor without a code")) {
            // AB3's one competitor code goes missing: the code "*", which every code
            // there is matches, now finds AB3 by its own code alone.
            QVERIFY(scrive(QStringLiteral("UPDATE PROFILI SET PROFILO = NULL WHERE PROFILO = 'R1' "
                                          "AND IDPROFILO IN (SELECT IDCOMPARATIVO FROM COMPARATIVI)"))
                        .toInt()
                    > 0);
            CriteriSql tutti = tutto();
            tutti.comparativo = QStringLiteral("*");
            confronta(*d, tutti, true, false, true);
            QVERIFY(!cerca(*d, tutti, true).righe.filter(QRegularExpression(QStringLiteral("^AB3\\|"))).isEmpty());
        } else if (caso == QLatin1String("front rows without a number")) {
            // The own statements read front rows without a number by their other columns.
            QVERIFY(scrive(QStringLiteral("UPDATE CORRISPONDENZE SET IDCORRISPONDENZA = NULL WHERE IDPROFILO IN "
                                          "(SELECT IDPROFILO FROM CORRISPONDENZE WHERE FRONTALE >= 5000)"))
                        .toInt()
                    > 1);
            comparativoDiretto = false;
        } else if (caso == QLatin1String("QCOMPARATIVI with a condition")) {
            const Esito primo = cerca(*d, comp, true);
            QString sql;
            for (const QuerySpedita& q : QuerySpedite())
                if (q.nome == QLatin1String("QCOMPARATIVI"))
                    sql = q.sql + QStringLiteral(" WHERE DITTE.DITTA <> 'ALTRO'");
            QVERIFY(d->deleteQueryDef(QStringLiteral("QCOMPARATIVI")));
            QVERIFY(d->createQueryDef(QStringLiteral("QCOMPARATIVI"), sql));
            QVERIFY(cerca(*d, comp, true).righe != primo.righe);
            comparativoDiretto = false;
        } else if (caso == QLatin1String("statistics gathered")) {
            // The database plans the own statements by the catalogue's statistics now, as
            // on a catalogue the data package wrote: a whole code is then found in the
            // index of codes. One profile gets a front picture numbered before its others
            // but written after them: which row of a group stays follows the order the
            // own statements hand the front rows out in.
            QCOMPARE(scrive(QStringLiteral("INSERT INTO CORRISPONDENZE ( IDCORRISPONDENZA, IDPROFILO, FRONTALE, "
                                           "ORDINE, PROFILO ) SELECT 900000, IDPROFILO, 1, 1, PROFILO "
                                           "FROM CORRISPONDENZE WHERE FRONTALE = 122")),
                     QStringLiteral("1"));
            QCOMPARE(scrive(QStringLiteral("ANALYZE")), QStringLiteral("0"));
            // Two competitor codes of one profile, two brands in a category, two front
            // pictures; the profile above; a code of several profiles, also written in
            // other letters.
            for (const char* k : {"R0", "R11", "AB", "cl\xc3\xa9"}) {
                CriteriSql intero = compIntero;
                intero.comparativo = QString::fromUtf8(k);
                confronta(*d, intero, true, false, true);
            }
        } else if (caso == QLatin1String("an index dropped")) {
            // The database reads the own statements in another order.
            QVERIFY(d->deleteIndex(QStringLiteral("PUBBLICAZIONI"), QStringLiteral("IDPROFILOIDCATEGORIACAT")));
            comparativoDiretto = false;
        }

        for (const CriteriSql& c : ricerche) {
            confronta(*d, c, (!rifiutate && normaleDiretta) || !c.comparativo.isEmpty(), riferita,
                      !c.comparativo.isEmpty() ? std::optional<bool>(comparativoDiretto) : std::nullopt);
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

QTEST_MAIN(TestRicercaDiretta)
#include "test_ricercadiretta.moc"
