// The catalogue database as the program relies on it: every saved query with the
// columns its readers use, the updatable result and list queries, the action queries,
// and the rows of the demonstration catalogue that the windows and prints expect.

#include "core/schema.h"
#include "core/shippedqueries.h"
#include "core/verificaquery.h"
#include "platform/engine.h"
#include "support/fixture.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Expands the short form of the column tables: a name ending in "+" stands for one column per
// language suffix. With the suffix "FRA", "CATEGORIACAT+" yields CATEGORIACATFRA. Names without
// the plus pass through unchanged and the order is kept.
QStringList conLingue(const QStringList& colonne)
{
    QStringList out;
    for (const QString& c : colonne) {
        if (!c.endsWith('+')) {
            out << c;
            continue;
        }
        for (const QString& s : schema::suffissiLingua())
            out << c.chopped(1) + s;
    }
    return out;
}

// Counts rows by walking the result. A query that cannot be opened gives -1, so that a broken
// statement is not taken for an empty result in checks that expect 0.
int conta(db::Database& d, const QString& sql)
{
    auto rs = d.openRecordset(sql, db::dbOpenForwardOnly);
    if (!rs)
        return -1;
    int n = 0;
    for (; !rs->eof(); rs->moveNext())
        ++n;
    return n;
}

// First column of the first row. A failed query and an empty result both give an invalid QVariant,
// which callers see as 0 or an empty string after conversion.
QVariant primo(db::Database& d, const QString& sql)
{
    auto rs = d.openRecordset(sql, db::dbOpenForwardOnly);
    if (!rs || rs->eof())
        return QVariant();
    return rs->value(0);
}

// Runs a statement for use inside QVERIFY. The statement and the engine's error are logged here,
// because QVERIFY would only print the C++ expression.
bool esegui(db::Database& d, const QString& sql)
{
    if (d.execute(sql))
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(d.lastError()));
    return false;
}

} // namespace

// The tests share one copy of the demonstration catalogue. Those that write touch the work tables
// RISRICERCA, LISTA and INDICE, and each empties the ones it needs before filling them, so none
// depends on rows left by another. The one test that needs exact catalogue contents builds a
// database of its own.
class TestCatalogue : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir and therefore destroyed before it: the database is closed before its
    // folder is removed.
    std::unique_ptr<db::Database> m_db;

    // The work tables as a generation leaves them: the vehicle entries of category 2
    // under their make, laid out on page 1, some twice; and a few ticked list entries.
    void riempiTabelleDiLavoro()
    {
        db::Database& d = *m_db;
        QVERIFY(esegui(d, "DELETE FROM RISRICERCA"));
        QVERIFY(esegui(d, "DELETE FROM LISTA"));
        // DISTINCT leaves one row per blank, make and front, although QSTAMPA may repeat them.
        // Entries without a vehicle make are left out because MARCA is filled from MARCAAUTO.
        QVERIFY(esegui(d, "INSERT INTO RISRICERCA ( IDPROFILO, PROFILO, MARCA, FRONTALE, IDCATEGORIACAT, PAG ) "
                          "SELECT DISTINCT IDPROFILO, PROFILO, MARCAAUTO, FRONTALE, IDCATEGORIACAT, 1 FROM QSTAMPA "
                          "WHERE (IDCATEGORIACAT = 2) AND (MARCAAUTO IS NOT NULL)"));
        // Copies three of the rows just written. They agree with their originals in profile,
        // brand, front and category and differ in PAG, 0 instead of 1, which gives QDuplicati
        // something to find.
        QVERIFY(esegui(d, "INSERT INTO RISRICERCA ( IDPROFILO, PROFILO, MARCA, FRONTALE, IDCATEGORIACAT, PAG ) "
                          "SELECT TOP 3 IDPROFILO, PROFILO, MARCA, FRONTALE, IDCATEGORIACAT, 0 FROM RISRICERCA"));
        // Six entries, ticked and without a hook number. modificheAttraversoLeQuery() counts on
        // exactly six.
        QVERIFY(esegui(d, "INSERT INTO LISTA ( PROFILO, MARCA, IDCATEGORIACAT, SELEZIONATO ) "
                          "SELECT TOP 6 PROFILO, MARCA, IDCATEGORIACAT, 1 FROM QDETTAGLIO ORDER BY PROFILO"));
    }

private slots:
    // Qt Test runs the slots in the order they are declared here; a slot ending in _data supplies
    // the rows for the one it is named after.
    void initTestCase();
    void soloLeQuerySpedite();
    void colonneDelleQuery_data();
    void colonneDelleQuery();
    void aggListaAggiungeUnaVolta();
    void risRicercaSegnaLaLista();
    void modificheAttraversoLeQuery();
    void duplicati();
    void dittaEIndice();
    void ricercaUnaRigaPerCombinazione();
    void datiDimostrativi_data();
    void datiDimostrativi();
    void nomiDeiModelli();
    void codiciDelleEtichette();
};

// Builds the fixture and opens its database once for the whole class. The result of open() has to
// be checked before value() is moved out; on failure it carries a fault text instead.
void TestCatalogue::initTestCase()
{
    const QString cartella = buildFixture(m_dir, 120, false);
    QVERIFY(!cartella.isEmpty());
    auto aperto = db::Database::open(fixtureDatabase(cartella));
    QVERIFY2(aperto.ok(), qPrintable(aperto.fault().text));
    m_db = std::move(aperto).value();
}

// Compares the stored definitions with the program's own list. The text must match to the letter,
// so a query changed in one place only is reported by name.
void TestCatalogue::soloLeQuerySpedite()
{
    // 24 select and 3 action queries, each stored under its name with its text.
    int azioni = 0;
    for (const QuerySpedita& q : QuerySpedite()) {
        // The flag adds 0 or 1, so the sum is the number of action queries: 3 of 27.
        azioni += q.azione;
        const auto def = m_db->queryDef(q.nome);
        QVERIFY2(def, qPrintable(q.nome));
        QCOMPARE(def->sql, q.sql);
    }
    QCOMPARE(QuerySpedite().size(), 27);
    QCOMPARE(azioni, 3);
}

// One row per query with the columns its readers ask for by name. A query may have more columns
// than listed here; only a missing one fails. When a reader starts using a new column, add it to
// the row.
void TestCatalogue::colonneDelleQuery_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("colonne");

    // The query's name serves as the row's name as well, so a failure shows at once which query it
    // was.
    auto riga = [](const char* q, const QStringList& c) { QTest::newRow(q) << QString::fromLatin1(q) << conLingue(c); };
    riga("QCATEGORIECAT",
         {"IDPROFILO", "PROFILO", "MARCA", "IDCATEGORIACAT", "CATEGORIACAT+", "BARRA", "DIVISIONI", "ORDINE"});
    riga("QFRONTALI", {"IDPROFILO", "POSIZIONE", "FRONTALE", "JPGPROFILO", "ORDINEF"});
    riga("QAUTO", {"IDPROFILO", "PROFILO", "IDCATEGORIACAT", "MARCAAUTO", "MODAUTO", "IDMODAUTO", "ANNODA", "ANNOA",
                   "IDTRANSPONDER"});
    riga("QPAESI", {"IDPROFILO", "IDPAESE"});
    riga("QMARCHE", {"IDPROFILO", "MARCA", "IDCATEGORIACAT"});
    riga("QMARCHESOST", {"MARCA", "SOSTITUTIVO", "PRINCIPALE", "IDCATEGORIACAT"});
    riga("QSTAMPA", {"IDPROFILO", "IDCATEGORIACAT", "CATEGORIACAT+", "PROFILO", "FRONTALE", "BARRA", "DIVISIONI",
                     "POSIZIONE", "ORDINE", "ORDINEF", "JPGPROFILO", "MARCA", "MARCAAUTO"});
    riga("QCOMPARATIVI", {"PROFILO", "MARCA", "FRONTALE", "IDCATEGORIACAT", "COMPARATIVO", "DITTA", "ORDINE"});
    riga("QDuplicati", {"ID", "PROFILO", "MARCA", "IDCATEGORIACAT"});
    // SELEZIONATO and LISTA are both needed: the first is the row's tick, the second tells whether
    // the entry is already in the list.
    riga("QRISRICERCA", {"PROFILO", "MARCA", "FRONTALE", "IDCATEGORIACAT", "SELEZIONATO", "LISTA"});
    riga("QDETTAGLIO", {"PROFILO", "JPGPROFILO", "CATEGORIACAT+", "MARCA", "FRONTALE", "NOVITA", "IDCATEGORIACAT"});
    riga("QDUPLICATRICI", {"DUPLICATRICE", "PROFILO"});
    riga("QZT_COMP", {"PROFILO", "COMPARATIVO", "DITTA", "ORDINE"});
    riga("QLISTA", {"CATEGORIACAT+", "IDCATEGORIACAT", "MARCA", "PROFILO", "CODICE", "SELEZIONATO"});
    riga("QBINDELLINI", {"ORDINE", "MARCA", "PROFILO", "CODICE", "JPGPROFILO", "FRONTALE", "DITTA", "COMPARATIVO"});
    riga("QMARCHE_STAMPA", {"MARCA", "IDCATEGORIACAT"});
    riga("QMARCHESOST_STAMPA", {"MARCA", "PRINCIPALE", "SOSTITUTIVO", "IDCATEGORIACAT"});
    riga("QCARBOOK",
         {"IDCATEGORIACAT", "MARCAAUTO", "MODAUTO", "ANNODA", "ANNOA", "PROFILO", "IDUTILIZZO", "TRANS", "PPAGINA"});
    riga("QTRANSPONDER", {"IDCATEGORIACAT", "MARCAAUTO", "MODAUTO", "ANNODA", "ANNOA", "PROFILO", "PPAGINA", "TRANS",
                          "DUPV21", "CLONABILE", "TCODE", "PINCODE", "TELECOMANDO", "NOTE"});
    riga("QRicercaAccessori",
         {"IDCAT_ST_OPZ",      "IDMARCAAUTO",       "MARCAAUTO",      "IDMARCA",       "MARCA",
          "IDMOD_SERR",        "MOD_SERR+",         "IDDUPLICATRICE", "DUPLICATRICE",  "PROFILO",
          "FRONTALE",          "ART_PARTE",         "IDGR_CHIAVE",    "GR_CHIAVE+",    "THUMB_GR_CHIAVE",
          "H_THUMB_GR_CHIAVE", "W_THUMB_GR_CHIAVE", "IDKIT_OPZ",      "THUMB_KIT_OPZ", "H_THUMB_KIT_OPZ",
          "W_THUMB_KIT_OPZ"});
    riga("QRICERCAGENERICI", {"IDCAT_ST_OPZ", "IDDUPLICATRICE", "DUPLICATRICE", "THUMB_DUPLICATRICE", "IDGR_CHIAVE",
                              "THUMB_GR_CHIAVE", "W_THUMB_GR_CHIAVE", "H_THUMB_GR_CHIAVE", "IDKIT_OPZ", "THUMB_KIT_OPZ",
                              "W_THUMB_KIT_OPZ", "H_THUMB_KIT_OPZ"});
    riga("QCOMPARATIVI_ACC", {"COMPARATIVO_PARTE", "ART_PARTE", "IDDITTACOMP", "DITTACOMP", "TIPO_PARTE+", "MODELLO"});
    riga("QGuidaVedozedadaa", {"FILTRO",           "IDCAT_ST_OPZ",       "ORDINE_CAT_ST_OPZ",
                               "IDGR_CHIAVE",      "GR_CHIAVE+",         "ORDINE_GR_CHIAVE",
                               "COL_GRCHIAVE",     "IMG_GR_CHIAVE",      "H_IMG_GR_CHIAVE",
                               "W_IMG_GR_CHIAVE",  "IDKIT_OPZ",          "ORDINE_KIT_OPZ",
                               "IMG_KIT_OPZ",      "H_IMG_KIT_OPZ",      "W_IMG_KIT_OPZ",
                               "IDDUPLICATRICE",   "DUPLICATRICE",       "ORDINE_DUPLICATRICE",
                               "IMG_DUPLICATRICE", "H_IMG_DUPLICATRICE", "W_IMG_DUPLICATRICE",
                               "ART_PARTE"});
    riga("QINDICEFRESE", {"TIPO_INDICE",      "IDTIPO_PARTE", "TIPO_PARTE+",  "IMG_TIPO_PARTE", "H_IMG_TIPO_PARTE",
                          "W_IMG_TIPO_PARTE", "MODELLO",      "ART_PARTE",    "MARCA",          "DUPLICATRICE",
                          "ANGOLO",           "D_ESTERNO",    "D_FORO",       "D_GAMBO",        "D_TAGLIENTE",
                          "INTERASSE",        "KCM",          "MAT_UTENSILE", "N_TAGLIENTI",    "PIANO_PUNTA",
                          "SIMB_TAGLIENTE",   "SPESSORE",     "TYPE",         "W_GAMBO",        "W_TAGLIENTE"});
    // The program's own queries read the shipped ones.
    riga("QRICERCA", {"MARCAAUTO", "MODAUTO", "NOVITA", "MARCA", "IDCATEGORIACAT", "BARRA", "DIVISIONI", "ORDINE",
                      "POSIZIONE", "FRONTALE", "DATAPUB", "IDMODAUTO", "PROFILO", "IDPROFILO", "IDPAESE",
                      "CATEGORIACAT+", "IDTRANSPONDER", "JPGPROFILO", "ORDINEF"});
    // Columns shared by the two guide queries; QGuidaAuto has the category in addition.
    const QStringList guida{"PROFILO",   "IDTRANSPONDER", "TRANS",       "PPAGINA",   "IDUTILIZZO",
                            "MARCAAUTO", "MODAUTO",       "ANNODA",      "ANNOA",     "TIPO",
                            "DUPV21",    "IDMARCAAUTO",   "IDMODAUTO",   "HEAD",      "TCODE",
                            "V21",       "V21_DECRYPT",   "V32_SOLVENA", "BORDO_AUTO"};
    riga("QGuidaAuto_OLD", guida);
    riga("QGuidaAuto", guida + QStringList{"IDCATEGORIACAT"});
    riga("QStampaLista", {"SELEZIONATO", "IDPROFILO", "PROFILO", "IDCATEGORIACAT", "CATEGORIACAT+", "MARCA", "BARRA",
                          "ORDINE", "DIVISIONI", "FRONTALE", "POSIZIONE", "ORDINEF", "JPGPROFILO"});
    riga("QStampaListaAuto",
         {"IDPROFILO", "PROFILO", "IDCATEGORIACAT", "CATEGORIACAT+", "FRONTALE", "BARRA", "DIVISIONI", "POSIZIONE",
          "ORDINE", "ORDINEF", "JPGPROFILO", "MARCA", "IDMARCAAUTO", "MARCAAUTO"});
    riga("QGuidaAuto_Comp",
         {"IDPROFILO", "PROFILO", "IDDITTA", "IDCOMPARATIVO", "COMPARATIVO", "IDDITTA_COMP", "IDTRANSPONDER"});
}

// Opens the query through a SELECT DISTINCT around it, as a nested source, and looks at names and
// rows but not at values. The work tables are filled again for each row of the table, so the
// queries can be run singly or in another order.
void TestCatalogue::colonneDelleQuery()
{
    QFETCH(QString, query);
    QFETCH(QStringList, colonne);
    riempiTabelleDiLavoro();

    // Every query has rows on the demonstration catalogue once the work tables hold a
    // generation's rows, so a wrong join shows as an empty result.
    auto rs = m_db->openRecordset(QStringLiteral("SELECT DISTINCT * FROM ") + query, db::dbOpenSnapshot);
    // A query that does not open is reported with the engine's error, which usually names the
    // table or column at fault.
    QVERIFY2(rs, qPrintable(m_db->lastError()));
    // fieldIndex() is negative for an unknown name. Names are checked before the row count, so a
    // missing column is reported as such even when the result is empty.
    for (const QString& c : colonne)
        QVERIFY2(rs->fieldIndex(c) >= 0, qPrintable(c));
    QVERIFY2(!rs->eof(), "no rows");
}

// QAGGLISTA copies the ticked results into the list. The test gives it the three cases that
// matter: a ticked entry that is new, one ticked twice, and one already listed with data the user
// typed in.
void TestCatalogue::aggListaAggiungeUnaVolta()
{
    db::Database& d = *m_db;
    QVERIFY(esegui(d, "DELETE FROM LISTA"));
    QVERIFY(esegui(d, "DELETE FROM RISRICERCA"));
    QVERIFY(esegui(d, "INSERT INTO RISRICERCA ( PROFILO, MARCA, FRONTALE, IDCATEGORIACAT ) "
                      "SELECT TOP 8 PROFILO, MARCA, FRONTALE, IDCATEGORIACAT FROM QDETTAGLIO ORDER BY PROFILO, MARCA"));
    // Ticked: the first five rows, and a second copy of the first one.
    QVERIFY(esegui(d, "UPDATE RISRICERCA SET SELEZIONATO = 1 WHERE IDRISRICERCA <= 5"));
    // The copy agrees with row 1 in all listed fields and differs only in its key. Six rows are
    // now ticked, but they stand for five different entries.
    QVERIFY(esegui(d, "INSERT INTO RISRICERCA ( PROFILO, MARCA, FRONTALE, IDCATEGORIACAT, SELEZIONATO ) "
                      "SELECT PROFILO, MARCA, FRONTALE, IDCATEGORIACAT, 1 FROM RISRICERCA WHERE IDRISRICERCA = 1"));
    // One entry is listed already, with its hook number: it stays as it is.
    QVERIFY(esegui(d, "INSERT INTO LISTA ( PROFILO, MARCA, IDCATEGORIACAT, CODICE, SELEZIONATO ) "
                      "SELECT PROFILO, MARCA, IDCATEGORIACAT, 'A12', 1 FROM RISRICERCA WHERE IDRISRICERCA = 2"));

    // Starts at -1, so a call that left the count untouched could not pass for one that added
    // nothing.
    int n = -1;
    QVERIFY(d.execute("QAGGLISTA", &n));
    // Six ticked rows are five entries; one of them is in the list already, which leaves four to
    // add and five in the list.
    QCOMPARE(n, 4);
    QCOMPARE(conta(d, "SELECT * FROM LISTA"), 5);
    // The entry listed before keeps its hook number and its tick; it is neither replaced nor
    // doubled.
    QCOMPARE(conta(d, "SELECT * FROM LISTA WHERE CODICE = 'A12' AND SELEZIONATO = TRUE"), 1);
    // The added entries come in without a hook number and unticked, although the result rows they
    // came from are ticked.
    QCOMPARE(conta(d, "SELECT * FROM LISTA WHERE CODICE IS NULL AND SELEZIONATO = FALSE"), 4);
    // A second run finds all five entries listed and adds none, so pressing the command again does
    // no harm to the list.
    QVERIFY(d.execute("QAGGLISTA", &n));
    QCOMPARE(n, 0);
    QCOMPARE(conta(d, "SELECT * FROM LISTA"), 5);
    // The ticks of the result stay.
    QCOMPARE(conta(d, "SELECT * FROM RISRICERCA WHERE SELEZIONATO = TRUE"), 6);
}

// QRISRICERCA has to show in LISTA whether a result is listed, comparing profile, brand and
// category together and ignoring letter case. Rows are addressed by number from 1, which relies on
// the numbering starting again once RISRICERCA has been emptied.
void TestCatalogue::risRicercaSegnaLaLista()
{
    db::Database& d = *m_db;
    QVERIFY(esegui(d, "DELETE FROM LISTA"));
    QVERIFY(esegui(d, "DELETE FROM RISRICERCA"));
    QVERIFY(esegui(d, "INSERT INTO RISRICERCA ( PROFILO, MARCA, FRONTALE, IDCATEGORIACAT ) "
                      "SELECT TOP 6 PROFILO, MARCA, FRONTALE, IDCATEGORIACAT FROM QDETTAGLIO ORDER BY PROFILO, MARCA"));
    // Listed: row 1 exactly, row 2 in other letter case; not listed: row 3's profile
    // under another brand, row 4's under another category.
    QVERIFY(esegui(d, "INSERT INTO LISTA ( PROFILO, MARCA, IDCATEGORIACAT ) SELECT PROFILO, MARCA, IDCATEGORIACAT "
                      "FROM RISRICERCA WHERE IDRISRICERCA = 1"));
    {
        auto rs = d.openRecordset("SELECT PROFILO, MARCA, IDCATEGORIACAT FROM RISRICERCA WHERE IDRISRICERCA = 2",
                                  db::dbOpenForwardOnly);
        QVERIFY(rs && !rs->eof());
        // sqlText() supplies the quotes around the two texts, so they are not written in the
        // statement; the category is a number and goes in as it is.
        QVERIFY(esegui(d, QStringLiteral("INSERT INTO LISTA ( PROFILO, MARCA, IDCATEGORIACAT ) VALUES ( %1, %2, %3 )")
                              .arg(db::sqlText(rs->value(0).toString().toLower()),
                                   db::sqlText(rs->value(1).toString().toLower()), rs->value(2).toString())));
    }
    // The right profile under a brand that does not match: profile alone must not count as listed.
    QVERIFY(esegui(d, "INSERT INTO LISTA ( PROFILO, MARCA, IDCATEGORIACAT ) SELECT PROFILO, 'NESSUNA', IDCATEGORIACAT "
                      "FROM RISRICERCA WHERE IDRISRICERCA = 3"));
    // The right profile and brand under category 99: the category has to match as well.
    QVERIFY(esegui(d, "INSERT INTO LISTA ( PROFILO, MARCA, IDCATEGORIACAT ) SELECT PROFILO, MARCA, 99 "
                      "FROM RISRICERCA WHERE IDRISRICERCA = 4"));

    // The field is null for a result that is not listed, and such a row must still appear.
    auto rs = d.openRecordset("SELECT IDRISRICERCA, LISTA FROM QRISRICERCA ORDER BY IDRISRICERCA");
    QVERIFY(rs);
    QStringList visto;
    for (; !rs->eof(); rs->moveNext())
        visto << QStringLiteral("%1:%2").arg(rs->value(0).toInt()).arg(rs->value(1).isNull() ? "-" : "L");
    // Six results give six lines, in order. A join that dropped the unlisted rows or repeated a
    // listed one would change the number of lines, not just the marks.
    QCOMPARE(visto, (QStringList{"1:L", "2:L", "3:-", "4:-", "5:-", "6:-"}));
}

// Writes through two joined queries and then reads the base tables, to show that a change made in
// the joined row lands in the right table and row.
void TestCatalogue::modificheAttraversoLeQuery()
{
    db::Database& d = *m_db;
    riempiTabelleDiLavoro();
    // The search's tick through QRISRICERCA, opened as the search opens it.
    const QString profilo = primo(d, "SELECT PROFILO FROM RISRICERCA WHERE IDRISRICERCA = 2").toString();
    {
        auto rs
            = d.openRecordset("SELECT PROFILO, MARCA, FRONTALE, IDCATEGORIACAT, LISTA, SELEZIONATO FROM QRISRICERCA "
                              "ORDER BY IDCATEGORIACAT, MARCA, PROFILO",
                              db::dbOpenDynaset, db::dbInconsistent | db::dbPessimistic);
        QVERIFY(rs);
        // The query joins the list, yet the result's own fields must stay writable.
        QVERIFY(rs->updatable());
        // Row 2 only supplies a profile to look for. The search goes by the sort order of the
        // recordset and may stop at another row with the same profile, which is why the check
        // further down compares the profile and not the row number.
        rs->findFirst(QStringLiteral("PROFILO = %1").arg(db::sqlText(profilo)));
        QVERIFY(!rs->noMatch());
        // Values are set between edit() and update(); nothing reaches the table before update()
        // succeeds.
        QVERIFY(rs->edit());
        QVERIFY(rs->setValue("SELEZIONATO", true));
        QVERIFY2(rs->update(), qPrintable(rs->lastError()));
    }
    // Exactly the row found is ticked, also when an equal-looking row exists.
    QCOMPARE(conta(d, "SELECT * FROM RISRICERCA WHERE SELEZIONATO = TRUE"), 1);
    // Read from the table itself, after the recordset has been closed by the end of its block.
    QCOMPARE(primo(d, "SELECT PROFILO FROM RISRICERCA WHERE SELEZIONATO = TRUE").toString(), profilo);

    // The list window's hook number and tick through QLISTA.
    {
        // The same check for the list: the query brings in the category name for sorting, and the
        // fields changed belong to LISTA.
        auto rs = d.openRecordset("SELECT * FROM QLISTA ORDER BY CATEGORIACAT ASC, MARCA ASC, PROFILO ASC");
        QVERIFY(rs);
        QVERIFY(rs->updatable());
        // The last row gets the valid change and the first row the refused one. With six entries
        // these are different rows, so the refusal cannot disturb the stored change.
        rs->moveLast();
        QVERIFY(rs->edit());
        QVERIFY(rs->setValue("CODICE", "B7"));
        // riempiTabelleDiLavoro() ticked all entries, so false is a real change of value.
        QVERIFY(rs->setValue("SELEZIONATO", false));
        QVERIFY2(rs->update(), qPrintable(rs->lastError()));
        // A hook number longer than four characters is not stored.
        rs->moveFirst();
        QVERIFY(rs->edit());
        QVERIFY(rs->setValue("CODICE", "12345"));
        // setValue() takes the five characters and the refusal comes at update(). The edit is
        // still pending then, and cancelUpdate() discards it.
        QVERIFY(!rs->update());
        rs->cancelUpdate();
    }
    QCOMPARE(conta(d, "SELECT * FROM LISTA WHERE CODICE = 'B7' AND SELEZIONATO = FALSE"), 1);
    QCOMPARE(conta(d, "SELECT * FROM LISTA WHERE CODICE = '12345'"), 0);
    // Still six entries: editing through the join changes rows but adds and removes none.
    QCOMPARE(conta(d, "SELECT * FROM LISTA"), 6);
}

// QDuplicati must report a group of equal results once, by its lowest number. Equal means the same
// profile, brand and category in any letter case; the front picture does not count.
void TestCatalogue::duplicati()
{
    db::Database& d = *m_db;
    QVERIFY(esegui(d, "DELETE FROM RISRICERCA"));
    // The values are profile, brand, front and category. The first three rows form the one group:
    // fronts 10, 11 and 12, the third in small letters. The fourth differs in category, and the
    // last two share a profile but not a brand, so these three stay single.
    const char* righe[] = {"'AB1', 'ALBA', 10, 1", "'AB1', 'ALBA', 11, 1", "'ab1', 'alba', 12, 1",
                           "'AB1', 'ALBA', 10, 4", "'AB2', 'ALBA', 10, 1", "'AB2', 'ARGO', 10, 1"};
    for (const char* r : righe)
        QVERIFY(esegui(d, QStringLiteral("INSERT INTO RISRICERCA ( PROFILO, MARCA, FRONTALE, IDCATEGORIACAT ) "
                                         "VALUES ( %1 )")
                              .arg(QLatin1String(r))));
    // Taken from the table, so the test does not depend on where the numbering starts. It is the
    // number of the first row inserted, which belongs to the group.
    const int minimo = primo(d, "SELECT Min(IDRISRICERCA) FROM RISRICERCA").toInt();
    auto rs = d.openRecordset("SELECT ID, PROFILO, MARCA, IDCATEGORIACAT FROM QDuplicati", db::dbOpenForwardOnly);
    QVERIFY(rs);
    QVERIFY(!rs->eof());
    QCOMPARE(rs->value("ID").toInt(), minimo);
    // Compared in capitals, because the group holds both spellings and either may be shown.
    QCOMPARE(rs->value("PROFILO").toString().toUpper(), QStringLiteral("AB1"));
    QCOMPARE(rs->value("IDCATEGORIACAT").toInt(), 1);
    // One row and no more: the single entries must not appear, nor a second line for the same
    // group.
    rs->moveNext();
    QVERIFY(rs->eof());
}

// The two action queries that prepare the index: QAggIDDITTA fills in the firm of each result from
// its profile, and QAggProf_Indice then takes the results placed on a page into INDICE.
void TestCatalogue::dittaEIndice()
{
    db::Database& d = *m_db;
    QVERIFY(esegui(d, "DELETE FROM RISRICERCA"));
    QVERIFY(esegui(d, "DELETE FROM INDICE"));
    // Laid out: two rows on page 3 (one profile twice), one on page 4; one not placed.
    QVERIFY(esegui(d, "INSERT INTO RISRICERCA ( IDPROFILO, PROFILO, MARCA, IDCATEGORIACAT, PAG ) "
                      "SELECT TOP 4 IDPROFILO, PROFILO, MARCA, IDCATEGORIACAT, 0 FROM QCATEGORIECAT "
                      "WHERE IDDITTA = 1 ORDER BY IDPROFILO"));
    // The rows of firm 14 are added after the first four, so the lowest numbers belong to firm 1.
    // They stay on page 0 and serve only the check of the firm.
    QVERIFY(esegui(d, "INSERT INTO RISRICERCA ( IDPROFILO, PROFILO, MARCA, IDCATEGORIACAT, PAG ) "
                      "SELECT IDPROFILO, PROFILO, MARCA, IDCATEGORIACAT, 0 FROM QCATEGORIECAT WHERE IDDITTA = 14"));
    // The pages are given by counting from this number: the first two rows go to page 3, the third
    // to page 4, and the fourth stays on 0.
    const int primoId = primo(d, "SELECT Min(IDRISRICERCA) FROM RISRICERCA").toInt();
    QVERIFY(esegui(d, QStringLiteral("UPDATE RISRICERCA SET PAG = 3 WHERE IDRISRICERCA <= %1").arg(primoId + 1)));
    QVERIFY(esegui(d, QStringLiteral("UPDATE RISRICERCA SET PAG = 4 WHERE IDRISRICERCA = %1").arg(primoId + 2)));
    // Gives the second row the profile name of the first, so page 3 carries the same name twice.
    // IDPROFILO is left alone, and the firm is still found through it.
    QVERIFY(esegui(d, QStringLiteral("UPDATE RISRICERCA SET PROFILO = (SELECT PROFILO FROM RISRICERCA WHERE "
                                     "IDRISRICERCA = %1) WHERE IDRISRICERCA = %2")
                          .arg(primoId)
                          .arg(primoId + 1)));

    QVERIFY(d.execute("QAggIDDITTA"));
    // The inserts above do not fill IDDITTA, so a value in every row can only come from the query.
    QCOMPARE(conta(d, "SELECT * FROM RISRICERCA WHERE IDDITTA IS NULL"), 0);
    QVERIFY(conta(d, "SELECT * FROM RISRICERCA WHERE IDDITTA = 14") > 0);
    // The join keeps a row only when its firm is the one stored with its profile. Equal counts
    // therefore mean that no row was given a wrong firm.
    QCOMPARE(conta(d, "SELECT * FROM RISRICERCA INNER JOIN PROFILI ON (RISRICERCA.IDPROFILO = PROFILI.IDPROFILO) "
                      "AND (RISRICERCA.IDDITTA = PROFILI.IDDITTA)"),
             conta(d, "SELECT * FROM RISRICERCA"));

    QVERIFY(d.execute("QAggProf_Indice"));
    // Three placed rows make two index lines: the shared name on page 3 counts once, and the third
    // row's name stands on page 4.
    QCOMPARE(conta(d, "SELECT DISTINCT PAG AS PAGINA, PROFILO FROM INDICE WHERE PAG <> 0 ORDER BY PROFILO, PAG ASC"),
             2);
    // The fourth row and those of firm 14 were never placed and must not reach the index.
    QCOMPARE(conta(d, "SELECT * FROM INDICE WHERE PAG = 0 OR PAG IS NULL"), 0);
    QCOMPARE(primo(d, "SELECT Max(PAG) FROM INDICE").toInt(), 4);
}

// QRICERCA gives one row for each combination of vehicle application and country, and must keep a
// profile that has neither. Exact counts need a catalogue where every relation is known, hence the
// small database made here instead of the shared one.
void TestCatalogue::ricercaUnaRigaPerCombinazione()
{
    // A hand-made catalogue: profile 1 has two vehicle applications and two countries,
    // profile 2 has neither, profile 3 has one country and no application.
    QTemporaryDir dir;
    auto creato = db::Database::create(dir.filePath("c.xdb"));
    QVERIFY2(creato.ok(), qPrintable(creato.fault().text));
    auto d = std::move(creato).value();
    // The tables are created first and VerificaQuery() follows, since the queries read them.
    const db::Esito<void> catalogo = schema::CreaCatalogo(*d);
    QVERIFY2(catalogo.ok(), qPrintable(catalogo.fault().text));
    VerificaQuery(*d);
    // Rows come before the rows that refer to them; keep that order when adding some. The two
    // vehicle applications hang on profile 1 through PROF_AUTO_UTIL, and reach catalogue category
    // 2 by way of PROF_CAT_UTIL 12, category 1 and its ASSCATEGORIE row.
    const char* righe[] = {
        "INSERT INTO CATEGORIECAT ( IDCATEGORIACAT, CATEGORIACAT, CATEGORIACATFRA, ORDINE, DIVISIONI ) VALUES ( 2, 'AUTO', 'AUTO', 1, 2 )",
        "INSERT INTO MARCHE ( IDMARCA, MARCA ) VALUES ( 1, 'AQUILA' )",
        "INSERT INTO PROFILI ( IDPROFILO, PROFILO, IDDITTA ) VALUES ( 1, 'AU1', 1 )",
        "INSERT INTO PROFILI ( IDPROFILO, PROFILO, IDDITTA ) VALUES ( 2, 'AU2', 1 )",
        "INSERT INTO PROFILI ( IDPROFILO, PROFILO, IDDITTA ) VALUES ( 3, 'AU3', 1 )",
        "INSERT INTO PROF_MARCHE ( IDPROF_MARCA, IDPROFILO, IDMARCA, IDCATEGORIACAT ) VALUES ( 1, 1, 1, 2 )",
        "INSERT INTO PROF_MARCHE ( IDPROF_MARCA, IDPROFILO, IDMARCA, IDCATEGORIACAT ) VALUES ( 2, 2, 1, 2 )",
        "INSERT INTO PROF_MARCHE ( IDPROF_MARCA, IDPROFILO, IDMARCA, IDCATEGORIACAT ) VALUES ( 3, 3, 1, 2 )",
        "INSERT INTO PUBBLICAZIONI ( IDPUBBLICAZIONE, IDPROFILO, IDCATEGORIACAT, POSIZIONE ) VALUES ( 1, 1, 2, 1 )",
        "INSERT INTO PUBBLICAZIONI ( IDPUBBLICAZIONE, IDPROFILO, IDCATEGORIACAT, POSIZIONE ) VALUES ( 2, 2, 2, 3 )",
        "INSERT INTO PUBBLICAZIONI ( IDPUBBLICAZIONE, IDPROFILO, IDCATEGORIACAT, POSIZIONE ) VALUES ( 3, 3, 2, 2 )",
        "INSERT INTO CORRISPONDENZE ( IDCORRISPONDENZA, IDPROFILO, FRONTALE, ORDINE, PROFILO ) VALUES ( 1, 1, 100, 1, 'AU1' )",
        "INSERT INTO CORRISPONDENZE ( IDCORRISPONDENZA, IDPROFILO, FRONTALE, ORDINE, PROFILO ) VALUES ( 2, 2, 100, 2, 'AU2' )",
        "INSERT INTO CORRISPONDENZE ( IDCORRISPONDENZA, IDPROFILO, FRONTALE, ORDINE, PROFILO ) VALUES ( 3, 3, 101, 1, 'AU3' )",
        "INSERT INTO PAESI ( IDPAESE, PAESE ) VALUES ( 1, 'ITALIA' )",
        "INSERT INTO PAESI ( IDPAESE, PAESE ) VALUES ( 2, 'FRANCIA' )",
        "INSERT INTO PROF_PAESI ( IDPROF_PAESE, IDPROFILO, IDPAESE ) VALUES ( 1, 1, 1 )",
        "INSERT INTO PROF_PAESI ( IDPROF_PAESE, IDPROFILO, IDPAESE ) VALUES ( 2, 1, 2 )",
        "INSERT INTO PROF_PAESI ( IDPROF_PAESE, IDPROFILO, IDPAESE ) VALUES ( 3, 3, 2 )",
        "INSERT INTO MARCHEAUTO ( IDMARCAAUTO, MARCAAUTO ) VALUES ( 1, 'AQUILA' )",
        "INSERT INTO MODAUTO ( IDMODAUTO, IDMARCAAUTO, MODAUTO, ANNODA, ANNOA ) VALUES ( 1, 1, 'Ardea', 2005, 0 )",
        "INSERT INTO MODAUTO ( IDMODAUTO, IDMARCAAUTO, MODAUTO, ANNODA, ANNOA ) VALUES ( 2, 1, '300', 1996, 2004 )",
        "INSERT INTO TRANSPONDER ( IDTRANSPONDER, TRANSPONDER ) VALUES ( 1, '-' )",
        "INSERT INTO CATEGORIE ( IDCATEGORIA, CATEGORIA ) VALUES ( 1, 'AUTOVETTURE' )",
        "INSERT INTO ASSCATEGORIE ( IDASSCATEGORIA, IDCATEGORIA, IDCATEGORIACAT ) VALUES ( 1, 1, 2 )",
        "INSERT INTO UTILIZZI ( IDUTILIZZO, UTILIZZO ) VALUES ( 2, 'PRINCIPALE' )",
        "INSERT INTO PROF_CAT_UTIL ( IDPROF_CAT_UTIL, IDCATEGORIA, IDUTILIZZO ) VALUES ( 12, 1, 2 )",
        "INSERT INTO PROF_AUTO ( IDPROF_AUTO, IDMARCAAUTO, IDMODAUTO, IDTRANSPONDER ) VALUES ( 1, 1, 1, 1 )",
        "INSERT INTO PROF_AUTO ( IDPROF_AUTO, IDMARCAAUTO, IDMODAUTO, IDTRANSPONDER ) VALUES ( 2, 1, 2, 1 )",
        "INSERT INTO PROF_AUTO_UTIL ( IDPROF_AUTO_UTIL, IDPROFILO, IDPROF_AUTO, IDPROF_CAT_UTIL ) VALUES ( 1, 1, 1, 12 )",
        "INSERT INTO PROF_AUTO_UTIL ( IDPROF_AUTO_UTIL, IDPROFILO, IDPROF_AUTO, IDPROF_CAT_UTIL ) VALUES ( 2, 1, 2, 12 )",
    };
    for (const char* r : righe)
        QVERIFY(esegui(*d, QString::fromLatin1(r)));

    // DISTINCT is part of the check: what is counted is different combinations, not repeated
    // lines.
    auto conteggio = [&](const char* profilo) {
        return conta(
            *d, QStringLiteral("SELECT DISTINCT * FROM QRICERCA WHERE PROFILO = '%1'").arg(QLatin1String(profilo)));
    };
    // Two applications times two countries.
    QCOMPARE(conteggio("AU1"), 4);
    // Neither applications nor countries, and still one row, with both sides null as the next
    // check but one confirms.
    QCOMPARE(conteggio("AU2"), 1);
    // No application and one country: the vehicle fields are null and the country is kept.
    QCOMPARE(conteggio("AU3"), 1);
    QCOMPARE(conta(*d,
                   "SELECT DISTINCT * FROM QRICERCA WHERE PROFILO = 'AU2' AND MARCAAUTO IS NULL AND IDPAESE IS NULL"),
             1);
    QCOMPARE(conta(*d, "SELECT DISTINCT * FROM QRICERCA WHERE PROFILO = 'AU3' AND MARCAAUTO IS NULL AND IDPAESE = 2"),
             1);
    // The search groups them back to one row per blank, front picture, brand and category.
    QVERIFY(esegui(*d,
                   "INSERT INTO RISRICERCA ( PROFILO, MARCA, FRONTALE, IDCATEGORIACAT ) SELECT PROFILO, MARCA, "
                   "FRONTALE, IDCATEGORIACAT FROM QRICERCA WHERE (IDCATEGORIACAT = 2) GROUP BY PROFILO, MARCA, "
                   "FRONTALE, IDCATEGORIACAT HAVING (MARCA LIKE '*')  ORDER BY IDCATEGORIACAT, MARCA, PROFILO ASC"));
    // The six combinations, 4 + 1 + 1, fall back to three results. The pattern '*' lets through
    // any brand that is not null.
    QCOMPARE(conta(*d, "SELECT * FROM RISRICERCA"), 3);
    // One front per profile, without being multiplied by the applications or countries.
    QCOMPARE(conta(*d, "SELECT * FROM QFRONTALI"), 3);
}

void TestCatalogue::datiDimostrativi_data()
{
    // Rows of the demonstration catalogue that the windows, the prints and their tests
    // take for granted.
    QTest::addColumn<QString>("sql");
    // The bounds are inclusive. Equal bounds ask for an exact count, 0 and 0 for no row at all,
    // and a missing upper bound becomes 1 << 30, which stands for no limit.
    QTest::addColumn<int>("minimo");
    QTest::addColumn<int>("massimo");
    auto riga = [](const char* nome, const char* sql, int minimo, int massimo = 1 << 30) {
        QTest::newRow(nome) << QString::fromUtf8(sql) << minimo << massimo;
    };
    riga("categories 1 to 9", "SELECT * FROM CATEGORIECAT WHERE IDCATEGORIACAT >= 1 AND IDCATEGORIACAT <= 9", 9, 9);
    riga("category 6 published", "SELECT * FROM PUBBLICAZIONI WHERE IDCATEGORIACAT = 6", 1);
    // DISTINCT leaves one line per category, so exactly 3 means that each of 2, 7 and 8 has at
    // least one application.
    riga("vehicle categories have applications",
         "SELECT DISTINCT IDCATEGORIACAT FROM QAUTO WHERE IDCATEGORIACAT IN (2, 7, 8)", 3, 3);
    riga("divisions 1 to 3", "SELECT DISTINCT DIVISIONI FROM CATEGORIECAT WHERE DIVISIONI BETWEEN 1 AND 3", 3, 3);
    // Read together with the next row: all five positions occur, and none outside them does.
    riga("every block layout", "SELECT DISTINCT POSIZIONE FROM PUBBLICAZIONI WHERE POSIZIONE BETWEEN 1 AND 5", 5, 5);
    riga("no other block layout", "SELECT * FROM PUBBLICAZIONI WHERE POSIZIONE < 1 OR POSIZIONE > 5", 0, 0);
    riga("novelties", "SELECT * FROM PUBBLICAZIONI WHERE NOVITA = TRUE", 1);
    riga("about thirty lock brands with substitutes", "SELECT DISTINCT MARCA FROM QMARCHESOST", 25);
    riga("substitutes that are main brands", "SELECT * FROM QMARCHESOST WHERE PRINCIPALE = TRUE", 1);
    riga("substitutes that are other names", "SELECT * FROM QMARCHESOST WHERE PRINCIPALE = FALSE", 1);
    // The apostrophe is doubled inside the SQL text. The brand is there so that statements built
    // from brand names meet one that needs quoting.
    riga("a brand with an apostrophe", "SELECT * FROM MARCHE WHERE MARCA = 'D''ANGELO'", 1, 1);
    // A search by another name finds in MARCHE the name it offers the brands for.
    riga("other names are brands of MARCHE",
         "SELECT * FROM QMARCHESOST WHERE PRINCIPALE = FALSE AND SOSTITUTIVO NOT IN (SELECT MARCA FROM MARCHE)", 0, 0);
    // The variants of a front stand together in the print order.
    riga("a front's variants share their place",
         "SELECT FRONTALE FROM CORRISPONDENZE GROUP BY FRONTALE HAVING Min(ORDINE) <> Max(ORDINE)", 0, 0);
    riga("twelve vehicle makes", "SELECT * FROM MARCHEAUTO", 12, 12);
    // A year of 0 means not given: both years 0 is a model without years, while a starting year
    // with ANNOA = 0 is one still open.
    riga("models without years", "SELECT * FROM MODAUTO WHERE ANNODA = 0 AND ANNOA = 0", 1);
    riga("models with open end", "SELECT * FROM MODAUTO WHERE ANNODA <> 0 AND ANNOA = 0", 1);
    riga("transponder 1 is none", "SELECT * FROM TRANSPONDER WHERE IDTRANSPONDER = 1 AND TRANSPONDER = '-'", 1, 1);
    riga("vehicle keys with transponder", "SELECT * FROM QAUTO WHERE IDTRANSPONDER <> 1", 1);
    riga("main-key applications", "SELECT * FROM QAUTO WHERE IDUTILIZZO = 2", 1);
    riga("countries", "SELECT * FROM PAESI", 8);
    riga("the brand's own firm", "SELECT * FROM DITTE WHERE DITTA = 'VOSTREL'", 1, 1);
    riga("firm 2 is SILCA", "SELECT * FROM DITTE WHERE IDDITTA = 2 AND DITTA = 'SILCA'", 1, 1);
    riga("firm 6 is J M A", "SELECT * FROM DITTE WHERE IDDITTA = 6 AND DITTA = 'J M A'", 1, 1);
    riga("competitor codes of firms 2 and 6",
         "SELECT DISTINCT IDDITTA_COMP FROM QGuidaAuto_Comp WHERE IDDITTA_COMP IN (2, 6)", 2, 2);
    riga("firm 14 publishes blanks", "SELECT * FROM QCATEGORIECAT WHERE IDDITTA = 14", 1);
    // Grouping leaves one line per firm and place in the order, so the minimum counts firms to
    // choose from and not their codes.
    riga("competitor firms to choose",
         "SELECT DITTA, ORDINE FROM QCOMPARATIVI WHERE (NOT DITTA IS NULL) AND NOT (DITTA LIKE 'VOSTREL') "
         "GROUP BY DITTA, ORDINE ORDER BY ORDINE ASC",
         5);
    riga("front groups of several blanks", "SELECT FRONTALE FROM CORRISPONDENZE GROUP BY FRONTALE HAVING Count(*) > 1",
         1);
    // The join keeps only the pairs whose names differ, so a correct catalogue gives no row.
    riga("picture names are the codes",
         "SELECT * FROM CORRISPONDENZE INNER JOIN PROFILI ON CORRISPONDENZE.IDPROFILO = PROFILI.IDPROFILO "
         "WHERE CORRISPONDENZE.PROFILO <> PROFILI.PROFILO",
         0, 0);
    riga("one settings row", "SELECT * FROM OPZIONI", 1, 1);
    riga("catalogue tables registered", "SELECT * FROM TABELLE WHERE DATAMOD IS NOT NULL", 20);
    riga("picture queue registered", "SELECT * FROM TABELLE WHERE TABELLA = 'FOTOCOPY'", 1, 1);
    riga("deletion log registered", "SELECT * FROM TABELLE WHERE TABELLA = 'ELIMINATI'", 1, 1);
    riga("accessory tables left to start-up", "SELECT * FROM TABELLE WHERE TABELLA = 'GR_OPZ'", 0, 0);
    riga("accessory menus enabled", "SELECT * FROM QRicercaAccessori", 1);
    riga("accessory catalogue rows", "SELECT * FROM QGuidaVedozedadaa WHERE ((FILTRO = 'T') OR (FILTRO = 'G'))", 1);
    // The query's name is written in capitals here and in mixed case where it is stored; the
    // engine has to find it either way. Rows marked 'T' serve this catalogue and the accessory
    // one, 'D' only this one and 'G' only the other.
    riga("machine catalogue machines",
         "SELECT IDDUPLICATRICE, DUPLICATRICE FROM QGUIDAVEDOZEDADAA WHERE ((FILTRO = 'T') OR (FILTRO = 'D')) "
         "GROUP BY IDDUPLICATRICE, DUPLICATRICE ORDER BY DUPLICATRICE",
         2);
    riga("accessories of vehicle makes",
         "SELECT * FROM QRicercaAccessori WHERE IDCAT_ST_OPZ = 1 AND MARCAAUTO IS NOT NULL", 1);
    riga("generic accessories", "SELECT * FROM QRICERCAGENERICI WHERE IDCAT_ST_OPZ = 5", 1);
    // System 1 stands for no lock system, so the real ones begin above it.
    riga("lock systems besides none", "SELECT * FROM QRicercaAccessori WHERE IDMOD_SERR > 1", 1);
    riga("cutter index", "SELECT * FROM QINDICEFRESE WHERE (TIPO_INDICE > 1) AND (IDTIPO_PARTE <> 1)", 1);
    riga("competitor part codes of firm 2", "SELECT * FROM QCOMPARATIVI_ACC WHERE IDDITTACOMP = 2", 1);
    riga("competitor part codes of firm 3", "SELECT * FROM QCOMPARATIVI_ACC WHERE IDDITTACOMP = 3", 1);
    riga("key groups left out of the index", "SELECT * FROM QGuidaVedozedadaa WHERE IDGR_CHIAVE = 2", 1);
    // The hand-over from a key's detail panel finds accessories for its machine and brand.
    riga("accessories reachable from a key's machines",
         "SELECT * FROM QRicercaAccessori INNER JOIN QDUPLICATRICI ON (QRicercaAccessori.PROFILO = "
         "QDUPLICATRICI.PROFILO) AND (QRicercaAccessori.DUPLICATRICE = QDUPLICATRICI.DUPLICATRICE)",
         1);
}

// Runs the row's statement and holds the number of rows against its bounds.
void TestCatalogue::datiDimostrativi()
{
    QFETCH(QString, sql);
    QFETCH(int, minimo);
    QFETCH(int, massimo);
    const int n = conta(*m_db, sql);
    // A failed statement is reported with the engine's error; otherwise it would look like a count
    // of -1 outside the bounds.
    QVERIFY2(n >= 0, qPrintable(m_db->lastError()));
    QVERIFY2(n >= minimo && n <= massimo, qPrintable(QString::number(n)));
}

// One name of each kind is enough, and one name can only serve one kind; the flags gather over the
// whole table. Without all three, a wrong sort order in the lists could go unnoticed.
void TestCatalogue::nomiDeiModelli()
{
    // Model names beginning with a digit, a capital and a small letter: the make and
    // model lists sort them in the engine's order.
    bool cifra = false, maiuscola = false, minuscola = false;
    auto rs = m_db->openRecordset("SELECT MODAUTO FROM MODAUTO", db::dbOpenForwardOnly);
    QVERIFY(rs);
    for (; !rs->eof(); rs->moveNext()) {
        // at(0) requires a name of at least one character, so an entry without a name must not be
        // added to MODAUTO.
        const QChar c = rs->value(0).toString().at(0);
        cifra |= c.isDigit();
        maiuscola |= c.isUpper();
        minuscola |= c.isLower();
    }
    QVERIFY(cifra && maiuscola && minuscola);
}

// A label shows one code per competitor firm: the plain code (the pairing without
// transponder) where the firm has one, whatever order the rows come in.
void TestCatalogue::codiciDelleEtichette()
{
    db::Database& d = *m_db;
    QVERIFY(esegui(d, "DELETE FROM LISTA"));
    // Takes only blanks with a competitor pairing that has a transponder, because those are the
    // ones where a firm can have more than one code to choose from.
    QVERIFY(esegui(d, "INSERT INTO LISTA ( PROFILO, MARCA, IDCATEGORIACAT, SELEZIONATO ) "
                      "SELECT DISTINCT TOP 12 PROFILO, MARCA, IDCATEGORIACAT, 1 FROM QDETTAGLIO WHERE IDPROFILO IN "
                      "(SELECT IDPROFILO FROM COMPARATIVI WHERE IDTRANSPONDER <> 1) ORDER BY PROFILO"));
    // Makes sure the catalogue supplied a useful sample before anything is concluded from it.
    QVERIFY(conta(d, "SELECT * FROM LISTA") > 3);
    auto rs = d.openRecordset(QStringLiteral("SELECT MARCA, PROFILO, JPGPROFILO, DITTA, COMPARATIVO FROM QBINDELLINI "
                                             "WHERE DITTA IS NOT NULL ORDER BY ORDINE ASC, MARCA ASC, PROFILO ASC"),
                              db::dbOpenSnapshot);
    QVERIFY(rs);
    // Label and firm combinations met so far.
    QSet<QString> visti;
    int righe = 0;
    for (; !rs->eof(); rs->moveNext(), ++righe) {
        // Brand, profile and picture identify the label and the fourth field the firm. A second
        // row with the same key would mean two codes of one firm on one label. The separator keeps
        // neighbouring values from running together, as "AB" + "C" and "A" + "BC" would.
        const QString chiave = QStringList{rs->value(0).toString(), rs->value(1).toString(), rs->value(2).toString(),
                                           rs->value(3).toString()}
                                   .join(u'|');
        QVERIFY2(!visti.contains(chiave), qPrintable(chiave + QStringLiteral(" twice")));
        visti.insert(chiave);
        // Apostrophes are doubled because the code is put between quotes in the statement below.
        const QString codice = rs->value(4).toString().replace(u'\'', QStringLiteral("''"));
        // A competitor's code is itself a profile, reached through IDCOMPARATIVO. The code shown
        // must occur in some pairing with transponder 1, the entry that means none. A count of -1
        // from a failed query fails here as well.
        QVERIFY2(conta(d, QStringLiteral(
                              "SELECT * FROM COMPARATIVI INNER JOIN PROFILI ON COMPARATIVI.IDCOMPARATIVO = "
                              "PROFILI.IDPROFILO WHERE PROFILI.PROFILO = '%1' AND COMPARATIVI.IDTRANSPONDER = 1")
                              .arg(codice))
                     > 0,
                 qPrintable(chiave + u' ' + codice));
    }
    // The checks above sit inside the loop, so an empty result would pass them all; this rules it
    // out.
    QVERIFY(righe > 3);
    QVERIFY(esegui(d, "DELETE FROM LISTA"));
}

// No window is opened by these tests, so they run with a core application and need no display.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "test_catalogue.moc"
