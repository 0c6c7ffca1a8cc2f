/*
 * Checks that VerificaQuery brings a database to the six saved queries and to the fields they
 * need, and that it leaves an up-to-date database alone. The tests build a fresh database, either
 * a bare one, one with two old tables or one with the complete structure and linked rows, run the
 * procedure and read the result back through the database interface. The expected names, texts and
 * columns come from one shared list. Where a test needs to see or refuse individual changes, a
 * recording wrapper stands between the procedure and the real database. Databases live in a
 * temporary directory that belongs to the test object.
 */
#include "core/verificaquery.h"
#include "support/catalogo_prova.h"

#include <QTemporaryDir>
#include <QtTest>

using db::Database;
using db::FieldDef;
using db::TableDef;

namespace {

// The defaults describe a field without a declared size that refuses zero-length text, so a test
// that finds zero length allowed later knows the procedure turned it on.
FieldDef campo(const QString& nome, int tipo, int size = 0, bool azl = false)
{
    FieldDef f;
    f.name = nome;
    f.type = tipo;
    f.size = size;
    f.allowZeroLength = azl;
    return f;
}

TableDef tabella(const QString& nome, const QVector<FieldDef>& campi)
{
    TableDef t;
    t.name = nome;
    t.fields = campi;
    return t;
}

FieldDef lungo(const QString& nome) { return campo(nome, db::dbLong); }

// Passes every call on to a real connection, writes down the calls that change the
// structure, and can refuse chosen ones.
class Registratore : public Database {
public:
    // Keeps a reference and does not own the database, which must outlive the wrapper. The tests
    // ensure this by declaring the real database first.
    explicit Registratore(Database& base) : d(base) {}

    // One entry per changing call, in call order, such as "createQueryDef QGuidaAuto". The entry
    // is written before the call is passed on, so refused and failed attempts appear too.
    QStringList modifiche;
    // Both hooks start empty and return true to refuse. The callers test them first, since calling
    // an empty std::function throws.
    std::function<bool(const QString& nome, const QString& sql)> rifiutaCreazione;
    std::function<bool(const QString& nome)> rifiutaCancellazione;

    QString path() const override { return d.path(); }
    bool isOpen() const override { return d.isOpen(); }
    bool checkIntegrity() override { return d.checkIntegrity(); }
    bool compactInPlace() override { return d.compactInPlace(); }
    bool executeNative(const QString& sql, const QVariantList& args) override
    {
        modifiche << "executeNative " + sql;
        return d.executeNative(sql, args);
    }
    // Passed on without an entry, unlike executeNative, so a use of it does not show in modifiche.
    std::optional<QVariant> nativeValue(const QString& sql, const QVariantList& args) override
    {
        return d.nativeValue(sql, args);
    }
    bool setTriggersEnabled(bool on) override { return d.setTriggersEnabled(on); }
    bool setChecksEnabled(bool on) override { return d.setChecksEnabled(on); }
    std::optional<bool> checksHold(const QString& t, const QStringList& f) override { return d.checksHold(t, f); }
    std::optional<QString> translate(const QString& jet) override { return d.translate(jet); }
    // The callbacks go straight to the real database, so rows reach the caller without passing
    // through the recorder.
    bool forEachRow(const QString& s, const ColumnsFn& colonne, const RowFn& riga) override
    {
        return d.forEachRow(s, colonne, riga);
    }
    void close() override { d.close(); }
    // Reports the real database's last fault. A refusal by a hook never reaches that database, so
    // it leaves no fault of its own here.
    db::Fault lastFault() const override { return d.lastFault(); }
    bool execute(const QString& sql, int* n) override
    {
        modifiche << "execute " + sql;
        return d.execute(sql, n);
    }
    int recordsAffected() const override { return d.recordsAffected(); }
    std::unique_ptr<db::Recordset> openRecordset(const QString& s, int t, int o) override
    {
        return d.openRecordset(s, t, o);
    }
    // Transactions leave no entry, so one opened and committed around no change still counts as
    // nothing modified.
    bool beginTrans() override { return d.beginTrans(); }
    bool commitTrans() override { return d.commitTrans(); }
    bool rollback() override { return d.rollback(); }
    std::optional<QStringList> tableNames() const override { return d.tableNames(); }
    bool tableExists(const QString& n) const override { return d.tableExists(n); }
    std::optional<TableDef> tableDef(const QString& n) const override { return d.tableDef(n); }
    bool createTable(const TableDef& t) override
    {
        modifiche << "createTable " + t.name;
        return d.createTable(t);
    }
    bool deleteTable(const QString& n) override
    {
        modifiche << "deleteTable " + n;
        return d.deleteTable(n);
    }
    bool appendField(const QString& t, const FieldDef& f) override
    {
        modifiche << "appendField " + t + "." + f.name;
        return d.appendField(t, f);
    }
    bool deleteField(const QString& t, const QString& f) override
    {
        modifiche << "deleteField " + t + "." + f;
        return d.deleteField(t, f);
    }
    bool setAllowZeroLength(const QString& t, const QString& f, bool a) override
    {
        // The two-argument arg fills %1 and %2 in one pass, which leaves %3 for the flag and keeps
        // a percent sign in the table name from being taken as a marker for the field.
        modifiche << QStringLiteral("setAllowZeroLength %1.%2 %3").arg(t, f).arg(a);
        return d.setAllowZeroLength(t, f, a);
    }
    bool createIndex(const QString& t, const db::IndexDef& i) override
    {
        modifiche << "createIndex " + t + "." + i.name;
        return d.createIndex(t, i);
    }
    bool deleteIndex(const QString& t, const QString& i) override
    {
        modifiche << "deleteIndex " + t + "." + i;
        return d.deleteIndex(t, i);
    }
    std::optional<QStringList> queryNames() const override { return d.queryNames(); }
    std::optional<db::QueryDef> queryDef(const QString& n) const override { return d.queryDef(n); }
    bool createQueryDef(const QString& n, const QString& sql) override
    {
        modifiche << "createQueryDef " + n;
        // The hook sees the SQL as well as the name, so a test can refuse one text of a query and
        // let another text of the same query through.
        if (rifiutaCreazione && rifiutaCreazione(n, sql))
            return false;
        return d.createQueryDef(n, sql);
    }
    bool deleteQueryDef(const QString& n) override
    {
        modifiche << "deleteQueryDef " + n;
        // Returning here leaves the stored query in place, as an engine that refuses the deletion
        // would.
        if (rifiutaCancellazione && rifiutaCancellazione(n))
            return false;
        return d.deleteQueryDef(n);
    }

private:
    Database& d;
};

// What a saved query must look like after the procedure: its name, its exact text and its column
// names in the order the query selects them.
struct Attesa {
    const char* nome;
    const char* testo;
    QStringList colonne;
};

const QVector<Attesa>& seiQuery()
{
    // Built once, on the first call, and shared by reference. The order of the entries matters:
    // creaTuttoSuUnDbSenzaQuery compares it with the order in which the database lists its
    // queries, so a new entry belongs at its place in the creation order.
    static const QVector<Attesa> q{
        {"QRICERCA",
         SqlQRICERCA,
         {"MARCAAUTO",       "MODAUTO",         "NOVITA",        "MARCA",        "IDCATEGORIACAT",  "BARRA",
          "DIVISIONI",       "ORDINE",          "POSIZIONE",     "FRONTALE",     "DATAPUB",         "IDMODAUTO",
          "PROFILO",         "IDPROFILO",       "IDPAESE",       "CATEGORIACAT", "CATEGORIACATFRA", "CATEGORIACATTED",
          "CATEGORIACATSPA", "CATEGORIACATENG", "IDTRANSPONDER", "JPGPROFILO",   "ORDINEF"}},
        {"QGuidaAuto_OLD",
         SqlQGuidaAuto_OLD,
         {"PROFILO", "IDTRANSPONDER", "TRANS", "PPAGINA", "IDUTILIZZO", "MARCAAUTO", "MODAUTO", "ANNODA", "ANNOA",
          "TIPO", "DUPV21", "IDMARCAAUTO", "IDMODAUTO", "HEAD", "TCODE", "V21", "V21_DECRYPT", "V32_SOLVENA",
          "BORDO_AUTO"}},
        {"QGuidaAuto", SqlQGuidaAuto, {"PROFILO",    "IDTRANSPONDER", "TRANS",       "IDCATEGORIACAT", "PPAGINA",
                                       "IDUTILIZZO", "IDMARCAAUTO",   "MARCAAUTO",   "IDMODAUTO",      "MODAUTO",
                                       "ANNODA",     "ANNOA",         "TIPO",        "DUPV21",         "TCODE",
                                       "HEAD",       "V21",           "V21_DECRYPT", "V32_SOLVENA",    "BORDO_AUTO"}},
        {"QStampaLista",
         SqlQStampaLista,
         {"SELEZIONATO", "IDPROFILO", "PROFILO", "IDCATEGORIACAT", "CATEGORIACAT", "CATEGORIACATENG", "CATEGORIACATFRA",
          "CATEGORIACATTED", "CATEGORIACATSPA", "MARCA", "BARRA", "ORDINE", "DIVISIONI", "FRONTALE", "POSIZIONE",
          "ORDINEF", "JPGPROFILO"}},
        {"QStampaListaAuto",
         SqlQStampaListaAuto,
         {"IDPROFILO", "PROFILO", "IDCATEGORIACAT", "CATEGORIACAT", "CATEGORIACATENG", "CATEGORIACATFRA",
          "CATEGORIACATTED", "CATEGORIACATSPA", "FRONTALE", "BARRA", "DIVISIONI", "POSIZIONE", "ORDINE", "ORDINEF",
          "JPGPROFILO", "MARCA", "IDMARCAAUTO", "MARCAAUTO"}},
        {"QGuidaAuto_Comp",
         SqlQGuidaAuto_Comp,
         {"IDPROFILO", "PROFILO", "IDDITTA", "IDCOMPARATIVO", "COMPARATIVO", "IDDITTA_COMP", "IDTRANSPONDER"}},
    };
    return q;
}

// An absent query yields a visible marker instead of an empty string, so a failed comparison tells
// a query that is missing from one with the wrong text.
QString testoDi(const Database& d, const QString& nome)
{
    const auto q = d.queryDef(nome);
    return q ? q->sql : QStringLiteral("<missing>");
}

} // namespace

class TestVerificaQuery : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Creates an empty database under a new name at each call: the static counter gives cat1.xdb,
    // cat2.xdb and so on, so tests do not meet each other's tables. Failure ends the program with
    // qFatal, because QVERIFY contains a plain return and cannot be used in a function that
    // returns a value.
    std::unique_ptr<Database> nuovoDb()
    {
        static int n = 0;
        auto d = Database::create(dir.filePath(QStringLiteral("cat%1.xdb").arg(++n)));
        if (!d.ok())
            qFatal("create: %s", qPrintable(d.fault().text));
        return std::move(d).value();
    }

    // Only the two tables whose fields the procedure ensures, as an older database has them.
    std::unique_ptr<Database> dbVecchio()
    {
        // PROF_AUTO stops at TCODE and COMPARATIVI has no IDTRANSPONDER, so the procedure has five
        // text fields and one long field to add.
        auto d = nuovoDb();
        if (!d->createTable(tabella("PROF_AUTO", {lungo("IDPROF_AUTO"), lungo("IDMARCAAUTO"), lungo("IDMODAUTO"),
                                                  lungo("IDTRANSPONDER"), campo("TCODE", db::dbText, 30, true)}))
            || !d->createTable(tabella("COMPARATIVI", {lungo("IDPROFILO"), lungo("IDCOMPARATIVO")})))
            qFatal("fixture: %s", qPrintable(d->lastError()));
        return d;
    }

    // The catalogue's structure, with one profile that reaches every result of the six
    // texts.
    std::unique_ptr<Database> dbCompleto();

private slots:
    // A failure in initTestCase makes QtTest skip the test functions, so none of them runs without
    // a usable directory.
    void initTestCase() { QVERIFY(dir.isValid()); }

    void creaTuttoSuUnDbSenzaQuery();
    void regolaDiAggiornamento_data();
    void regolaDiAggiornamento();
    void createSoloSeMancano_data();
    void createSoloSeMancano();
    void campoEsistenteResta();
    void tabelleMancanti();
    void cancellazioneRifiutata();
    void testoRidottoQuandoLaCreazioneFallisce();
    void leSeiQuerySiAprono();
    void secondaEsecuzioneNonCambiaNulla();
};

// Makes the tables through the shared fixture helper, then inserts rows whose ids refer to one
// another, so that joins over them find a match.
std::unique_ptr<Database> TestVerificaQuery::dbCompleto()
{
    auto d = nuovoDb();
    QString err;
    if (!prova::creaStruttura(*d, {}, &err))
        qFatal("fixture: %s", qPrintable(err));

    // Profile 1 is the centre. It is published in category 2, sold in country 5 and tied by
    // PROF_AUTO_UTIL to vehicle application 1, which carries make 1, model 1 and transponder 2.
    // ASSCATEGORIE and PROF_CAT_UTIL lead from category 1 to catalogue category 2 and to use 2.
    // Profile 2 is there as the comparative of profile 1. A changed id has to be changed in the
    // rows that refer to it, or leSeiQuerySiAprono may find a query without rows.
    const char* righe[] = {
        "INSERT INTO PROFILI (IDPROFILO, PROFILO, IDDITTA) VALUES (1, 'AB1', 1)",
        "INSERT INTO PROFILI (IDPROFILO, PROFILO, IDDITTA) VALUES (2, 'XY9', 2)",
        "INSERT INTO CORRISPONDENZE (IDCORRISPONDENZA, IDPROFILO, FRONTALE, ORDINE, PROFILO) "
        "VALUES (1, 1, 10, 1, 'AB1')",
        "INSERT INTO PUBBLICAZIONI (IDPUBBLICAZIONE, IDPROFILO, IDCATEGORIACAT, NOVITA, DATAPUB, POSIZIONE) "
        "VALUES (1, 1, 2, TRUE, 40000, 1)",
        "INSERT INTO CATEGORIECAT (IDCATEGORIACAT, CATEGORIACAT, CATEGORIACATENG, CATEGORIACATFRA, "
        "CATEGORIACATTED, CATEGORIACATSPA, ORDINE, BARRA, DIVISIONI) "
        "VALUES (2, 'AUTO', 'CAR', 'VOITURE', 'WAGEN', 'COCHE', 1, 'B', 3)",
        "INSERT INTO MARCHE (IDMARCA, MARCA) VALUES (1, 'FIAT')",
        "INSERT INTO PROF_MARCHE (IDPROF_MARCA, IDPROFILO, IDMARCA, IDCATEGORIACAT) VALUES (1, 1, 1, 2)",
        "INSERT INTO PAESI (IDPAESE, PAESE) VALUES (5, 'ITALIA')",
        "INSERT INTO PROF_PAESI (IDPROF_PAESE, IDPROFILO, IDPAESE) VALUES (1, 1, 5)",
        "INSERT INTO CATEGORIE (IDCATEGORIA) VALUES (1)",
        "INSERT INTO ASSCATEGORIE (IDASSCATEGORIA, IDCATEGORIA, IDCATEGORIACAT) VALUES (1, 1, 2)",
        "INSERT INTO UTILIZZI (IDUTILIZZO) VALUES (2)",
        "INSERT INTO PROF_CAT_UTIL (IDPROF_CAT_UTIL, IDCATEGORIA, IDUTILIZZO) VALUES (1, 1, 2)",
        "INSERT INTO PROF_AUTO_UTIL (IDPROF_AUTO_UTIL, IDPROFILO, IDPROF_AUTO, IDPROF_CAT_UTIL) "
        "VALUES (1, 1, 1, 1)",
        "INSERT INTO PROF_AUTO (IDPROF_AUTO, IDMARCAAUTO, IDMODAUTO, IDTRANSPONDER, TCODE) "
        "VALUES (1, 1, 1, 2, 'T5')",
        "INSERT INTO MARCHEAUTO (IDMARCAAUTO, MARCAAUTO) VALUES (1, 'FIAT')",
        "INSERT INTO MODAUTO (IDMODAUTO, MODAUTO, ANNODA, ANNOA) VALUES (1, 'PUNTO', 1999, 2005)",
        "INSERT INTO TRANSPONDER (IDTRANSPONDER, TRANSPONDER, TIPO, DUPV21) VALUES (2, 'ID48', 'C', 'SI')",
        "INSERT INTO COMPARATIVI (IDCOMPARAZIONE, IDPROFILO, IDCOMPARATIVO) VALUES (1, 1, 2)",
        "INSERT INTO RISRICERCA (IDRISRICERCA, PROFILO, MARCA, FRONTALE, IDCATEGORIACAT, SELEZIONATO, "
        "IDPROFILO, PAG) VALUES (1, 'AB1', 'FIAT', 10, 2, FALSE, 1, 3)",
        "INSERT INTO LISTA (PROFILO, MARCA, IDCATEGORIACAT, CODICE, SELEZIONATO) "
        "VALUES ('AB1', 'FIAT', 2, '12', TRUE)",
    };
    // Stops at the first refused statement and names it, since a partly filled fixture would show
    // up later as an empty query and hide the cause.
    for (const char* sql : righe)
        if (!d->execute(sql))
            qFatal("fixture %s: %s", sql, qPrintable(d->lastError()));
    return d;
}

void TestVerificaQuery::creaTuttoSuUnDbSenzaQuery()
{
    auto d = dbVecchio();
    // The row goes in before the procedure runs, so that the field added to COMPARATIVI can be
    // checked on existing data.
    QVERIFY(d->execute("INSERT INTO COMPARATIVI (IDPROFILO, IDCOMPARATIVO) VALUES (1, 2)"));

    VerificaQuery(*d);

    QStringList nomi;
    for (const Attesa& a : seiQuery()) {
        QCOMPARE(testoDi(*d, a.nome), QString::fromLatin1(a.testo));
        nomi << a.nome;
    }
    QCOMPARE(d->queryNames().value(), nomi); // created in the documented order

    const auto pa = d->tableDef("PROF_AUTO");
    QVERIFY(pa);
    QStringList campi;
    for (const FieldDef& f : pa->fields)
        campi << f.name;
    // The five original fields keep their places and the added ones follow in this order.
    QCOMPARE(campi, QStringList({"IDPROF_AUTO", "IDMARCAAUTO", "IDMODAUTO", "IDTRANSPONDER", "TCODE", "HEAD", "V21",
                                 "V21_DECRYPT", "V32_SOLVENA", "BORDO_AUTO"}));
    // Indexes 0 to 4 are the original fields, so 5 is the first one the procedure added, HEAD.
    for (int i = 5; i < pa->fields.size(); ++i) {
        QCOMPARE(pa->fields[i].type, int(db::dbText));
        QCOMPARE(pa->fields[i].size, 50);
        QVERIFY2(pa->fields[i].allowZeroLength, qPrintable(pa->fields[i].name));
    }
    const auto comp = d->tableDef("COMPARATIVI");
    QVERIFY(comp);
    const FieldDef* idt = comp->field("IDTRANSPONDER");
    QVERIFY(idt);
    QCOMPARE(idt->type, int(db::dbLong));
    auto rs = d->openRecordset("SELECT IDTRANSPONDER FROM COMPARATIVI", db::dbOpenForwardOnly);
    QVERIFY(rs && !rs->eof());
    // The old row gets null in the new field, not 0, so it cannot be mistaken for a transponder
    // id.
    QVERIFY(rs->value(0).isNull());
}

// Taken together, the rows spell out when a stored text counts as current: CR LF reads as one
// blank, blanks at both ends are dropped, and the rest must match exactly, letter case included. A
// lone LF, a tab or a doubled blank makes the text differ. The column tenuto is true where the
// stored text must survive.
void TestVerificaQuery::regolaDiAggiornamento_data()
{
    QTest::addColumn<QString>("memorizzato");
    QTest::addColumn<bool>("tenuto");

    const QString t = QString::fromLatin1(SqlQRICERCA);
    QString crlf = t;
    // QString::replace leaves the text as it is when nothing matches, so these variants depend on
    // SqlQRICERCA containing " FROM QAUTO" and "RIGHT JOIN". If the wording of the query changes,
    // adapt the patterns, or the CR LF row would pass while testing only the unchanged text.
    crlf.replace(QLatin1String(" FROM QAUTO"), QLatin1String("\r\nFROM QAUTO"));
    QString minuscolo = t;
    minuscolo.replace(QLatin1String("RIGHT JOIN"), QLatin1String("right join"));
    QString lf = t;
    lf.replace(QLatin1String(" FROM QAUTO"), QLatin1String("\nFROM QAUTO"));

    QTest::newRow("same text") << t << true;
    QTest::newRow("CR LF where a blank stands") << crlf << true;
    QTest::newRow("blanks at both ends") << "   " + t + "  " << true;
    // The final CR LF first becomes a blank and is then dropped with the outer blanks, so this row
    // needs both rules, in that order.
    QTest::newRow("CR LF at the end") << t + "\r\n" << true;
    QTest::newRow("lower-case keyword") << minuscolo << false;
    QTest::newRow("lone LF where a blank stands") << lf << false;
    // The outer trim takes blanks only. QString::trimmed would also remove the tab and so keep
    // this text.
    QTest::newRow("tab at the end") << t + "\t" << false;
    // Works on a copy, because replace changes the string in place and t is const.
    QTest::newRow("two blanks for one") << QString(t).replace(" FROM QAUTO", "  FROM QAUTO") << false;
    QTest::newRow("without the semicolon") << t.chopped(1) << false;
}

void TestVerificaQuery::regolaDiAggiornamento()
{
    QFETCH(QString, memorizzato);
    QFETCH(bool, tenuto);

    auto d = dbVecchio();
    QVERIFY(d->createQueryDef("QRICERCA", memorizzato));
    QCOMPARE(testoDi(*d, "QRICERCA"), memorizzato); // the engine keeps the text as written

    VerificaQuery(*d);

    // A kept query must still have the text as it was stored, not a tidied form of it, so the
    // comparison ignores differences without writing anything back.
    QCOMPARE(testoDi(*d, "QRICERCA"), tenuto ? memorizzato : QString::fromLatin1(SqlQRICERCA));
}

// These two queries are created when missing but are not brought up to date, unlike QRICERCA in
// regolaDiAggiornamento.
void TestVerificaQuery::createSoloSeMancano_data()
{
    QTest::addColumn<QString>("nome");
    QTest::newRow("QGuidaAuto_OLD") << "QGuidaAuto_OLD";
    QTest::newRow("QGuidaAuto_Comp") << "QGuidaAuto_Comp";
}

void TestVerificaQuery::createSoloSeMancano()
{
    QFETCH(QString, nome);
    // A valid query on a field that dbVecchio provides, with a text unlike either expected one, so
    // an overwrite would be noticed.
    const QString vecchio = QStringLiteral("SELECT PROF_AUTO.TCODE FROM PROF_AUTO");

    auto d = dbVecchio();
    QVERIFY(d->createQueryDef(nome, vecchio));
    VerificaQuery(*d);
    QCOMPARE(testoDi(*d, nome), vecchio); // an existing one stays, whatever its text

    // Missing while everything else is up to date: created.
    QVERIFY(d->deleteQueryDef(nome));
    // The first run already made the other five queries, so this one has a single query to create.
    VerificaQuery(*d);
    for (const Attesa& a : seiQuery())
        if (nome == a.nome)
            QCOMPARE(testoDi(*d, nome), QString::fromLatin1(a.testo));
}

// Fields that are already there keep their type, size and data. In PROF_AUTO only the zero-length
// permission changes, while the missing fields are added beside them.
void TestVerificaQuery::campoEsistenteResta()
{
    auto d = nuovoDb();
    // HEAD is shorter than the 50 characters an added field gets and V21 is a memo, so a field
    // that was dropped and made again would show a different size or type.
    QVERIFY(d->createTable(tabella("PROF_AUTO", {lungo("IDPROF_AUTO"), campo("HEAD", db::dbText, 20, false),
                                                 campo("V21", db::dbMemo, 0, false)})));
    QVERIFY(d->createTable(tabella("COMPARATIVI", {lungo("IDPROFILO"), campo("IDTRANSPONDER", db::dbText, 10)})));
    QVERIFY(d->execute("INSERT INTO PROF_AUTO (IDPROF_AUTO, HEAD) VALUES (1, 'H')"));

    VerificaQuery(*d);

    const auto pa = d->tableDef("PROF_AUTO");
    QVERIFY(pa);
    QCOMPARE(pa->field("HEAD")->type, int(db::dbText));
    QCOMPARE(pa->field("HEAD")->size, 20);
    QCOMPARE(pa->field("HEAD")->allowZeroLength, true);
    QCOMPARE(pa->field("V21")->type, int(db::dbMemo));
    QCOMPARE(pa->field("V21")->allowZeroLength, true);
    // Three original fields plus V21_DECRYPT, V32_SOLVENA and BORDO_AUTO make six: HEAD and V21
    // are not added a second time.
    QCOMPARE(pa->fields.size(), 6);
    auto rs = d->openRecordset("SELECT HEAD FROM PROF_AUTO", db::dbOpenForwardOnly);
    QVERIFY(rs && !rs->eof());
    QCOMPARE(rs->value(0).toString(), QString("H"));
    const auto comp = d->tableDef("COMPARATIVI");
    QCOMPARE(comp->field("IDTRANSPONDER")->type, int(db::dbText)); // present: nothing is set
}

// Without tables the field step has nothing to extend and must not create any, yet the six queries
// are still stored: the engine accepts a query whose tables do not exist.
void TestVerificaQuery::tabelleMancanti()
{
    auto d = nuovoDb();
    VerificaQuery(*d);
    QVERIFY(d->tableNames().value().isEmpty());
    QCOMPARE(d->queryNames().value().size(), 6);
}

// An outdated query is replaced by deleting it and creating it again. When the deletion is
// refused, the old text must stay, no creation may be tried and the remaining queries must still
// be handled.
void TestVerificaQuery::cancellazioneRifiutata()
{
    auto vero = dbVecchio();
    // This text differs from the expected one, so the procedure takes the query for outdated and
    // tries to delete it.
    QVERIFY(vero->createQueryDef("QGuidaAuto", "SELECT 1 AS VECCHIA"));
    Registratore d(*vero);
    d.rifiutaCancellazione = [](const QString& n) { return n == "QGuidaAuto"; };

    VerificaQuery(d);

    QCOMPARE(testoDi(d, "QGuidaAuto"), QString("SELECT 1 AS VECCHIA"));
    // createQueryDef writes its entry before anything can refuse it, so a missing entry shows that
    // the call was not made at all.
    QVERIFY(!d.modifiche.contains("createQueryDef QGuidaAuto"));
    QCOMPARE(testoDi(d, "QStampaLista"), QString::fromLatin1(SqlQStampaLista)); // the others go on
}

// When the full text of QStampaListaAuto cannot be stored, the procedure falls back to a shorter
// one. The complete fixture is used so that the fallback can also be opened and must return a row.
void TestVerificaQuery::testoRidottoQuandoLaCreazioneFallisce()
{
    auto vero = dbCompleto();
    Registratore d(*vero);
    // An engine that cannot store the full text (say, a QStampaLista without the
    // language columns) but takes the reduced one.
    d.rifiutaCreazione = [](const QString& n, const QString& sql) {
        // Tells the two texts apart by a language column: the full one selects CATEGORIACATENG and
        // is refused, the reduced one does not and goes through.
        return n == "QStampaListaAuto" && sql.contains("CATEGORIACATENG");
    };

    VerificaQuery(d);

    QCOMPARE(testoDi(d, "QStampaListaAuto"), QString::fromLatin1(SqlQStampaListaAutoRidotta));
    // The options argument is written out because default arguments follow the static type, and
    // the override in Registratore declares none.
    auto rs = d.openRecordset("QStampaListaAuto", db::dbOpenDynaset, 0);
    QVERIFY2(rs, qPrintable(d.lastError()));
    QStringList colonne;
    for (int i = 0; i < rs->fieldCount(); ++i)
        colonne << rs->fieldName(i);
    // The 18 columns of the full query less the four language names ENG, FRA, TED and SPA, which
    // leaves 14 in the same order.
    QCOMPARE(colonne,
             QStringList({"IDPROFILO", "PROFILO", "IDCATEGORIACAT", "CATEGORIACAT", "FRONTALE", "BARRA", "DIVISIONI",
                          "POSIZIONE", "ORDINE", "ORDINEF", "JPGPROFILO", "MARCA", "IDMARCAAUTO", "MARCAAUTO"}));
    QVERIFY(!rs->eof());
}

// Stored text alone does not prove that a query works, so the six are opened by name here and
// compared column by column against the shared list.
void TestVerificaQuery::leSeiQuerySiAprono()
{
    auto d = dbCompleto();
    VerificaQuery(*d);

    for (const Attesa& a : seiQuery()) {
        // A saved query's name stands where other calls pass an SQL text.
        auto rs = d->openRecordset(a.nome, db::dbOpenDynaset);
        QVERIFY2(rs, qPrintable(QString(a.nome) + ": " + d->lastError()));
        QStringList colonne;
        for (int i = 0; i < rs->fieldCount(); ++i)
            colonne << rs->fieldName(i);
        // The names as the query selects them: a column taken out of a parenthesised
        // join whose name occurs twice in the group keeps its own name, never SQLite's
        // "IDMODAUTO:1".
        QCOMPARE(colonne, a.colonne);
        QVERIFY2(!rs->eof(), a.nome); // the fixture's one profile reaches every query
    }

    // The one publication of profile 1 with its one vehicle application and one country.
    auto rs = d->openRecordset("SELECT MARCAAUTO, IDPAESE, CATEGORIACATFRA, FRONTALE FROM QRICERCA WHERE IDPROFILO = 1",
                               db::dbOpenForwardOnly);
    QVERIFY2(rs, qPrintable(d->lastError()));
    QVERIFY(!rs->eof());
    // The values come from the fixture rows: vehicle make 1, country 5 and the French name of
    // category 2.
    QCOMPARE(rs->value("MARCAAUTO").toString(), QString("FIAT"));
    QCOMPARE(rs->value("IDPAESE").toInt(), 5);
    QCOMPARE(rs->value("CATEGORIACATFRA").toString(), QString("VOITURE"));
    // Moving past the only row still succeeds, and eof is true only afterwards. The pair shows
    // that the joins give exactly one row and do not multiply it.
    QVERIFY(rs->moveNext());
    QVERIFY(rs->eof());
}

// A second run on a current database must neither change the structure nor send a statement. The
// first run goes to the real database directly, so only the second is recorded.
void TestVerificaQuery::secondaEsecuzioneNonCambiaNulla()
{
    auto vero = dbCompleto();
    VerificaQuery(*vero);
    QStringList prima;
    const QStringList nomiPrima = vero->queryNames().value();
    for (const QString& n : nomiPrima)
        prima << n + "=" + testoDi(*vero, n);

    Registratore d(*vero);
    QStringList istruzioni;
    // The hook is set on the class, not on one connection, and captures a local list by reference.
    // It therefore has to be removed before this function ends.
    Database::setLogHook([&](const QString& jet, const QString&) { istruzioni << jet; });
    VerificaQuery(d);
    // Cleared right after the run, so that the reads below do not add statements of their own to
    // the list.
    Database::setLogHook({});

    // Comparing with an empty list, instead of asking whether it is empty, lets a failure show
    // which change was made.
    QCOMPARE(d.modifiche, QStringList());
    QStringList dopo;
    const QStringList nomiDopo = vero->queryNames().value();
    for (const QString& n : nomiDopo)
        dopo << n + "=" + testoDi(*vero, n);
    QCOMPARE(dopo, prima);
    // Complements modifiche: a statement that reaches the log hook by a call the recorder only
    // passes on would be caught here.
    QCOMPARE(istruzioni, QStringList());
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestVerificaQuery)
#include "test_verificaquery.moc"
