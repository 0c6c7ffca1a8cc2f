/*
 * Exercises AggiornaStrutturaDB, which brings the tables, fields and saved queries of a target
 * database in line with a template, and CopiaProprietaCampo, which copies a field's zero-length
 * flag. The usual path is to create a fresh pair of files, fill and close them, merge them by
 * path, then reopen the target and compare. Snapshots and file hashes show whether a failed or
 * killed merge left something behind. The kill test starts this same executable as a child
 * process, so main is both the test runner and a one-merge tool. The database files share one
 * temporary directory and are kept apart by counters in their names.
 */
#include "core/strutturadb.h"
#include "support/catalogo_prova.h"
#include "support/esito_prova.h"
#include "support/pagina_guasta.h"

#include "platform/engine_attesa.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using db::Database;
using db::FieldDef;
using db::IndexDef;
using db::TableDef;

namespace {

// Only these four members are set; a test that needs a counter or a required field sets attributes
// or required on the result.
FieldDef campo(const QString& nome, int tipo, int size = 0, bool azl = false)
{
    FieldDef f;
    f.name = nome;
    f.type = tipo;
    f.size = size;
    f.allowZeroLength = azl;
    return f;
}

// Attributes 0 makes an ordinary table. Indexes are not part of the definition built here; tests
// add them with createIndex once the table exists.
TableDef tabella(const QString& nome, const QVector<FieldDef>& campi, int attributi = 0)
{
    TableDef t;
    t.name = nome;
    t.attributes = attributi;
    t.fields = campi;
    return t;
}

// name:type:size:azl for each field, in table order; type and size as the engine stores
// them.
QStringList descrivi(const TableDef& t)
{
    QStringList out;
    for (const FieldDef& f : t.fields)
        out << QStringLiteral("%1:%2:%3:%4").arg(f.name).arg(f.type).arg(f.size).arg(f.allowZeroLength);
    return out;
}

// Keeps the table's order, so a comparison with this list checks the position of the fields as
// well as their names.
QStringList nomiCampi(const TableDef& t)
{
    QStringList out;
    for (const FieldDef& f : t.fields)
        out << f.name;
    return out;
}

// A file that cannot be opened gives an empty array, not the hash of empty content. Two calls on a
// missing file therefore compare equal, which the "target missing" case relies on.
QByteArray impronta(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Everything of a database a merge may change or must keep: each table with its fields
// (as descrivi) and indexes, each saved query with its text, and the rows of LISTA.
QStringList fotografia(const QString& path)
{
    // Opens a connection of its own, so it sees what is committed in the file. A failure to open
    // becomes a line of the result, and a failed comparison then shows the reason.
    auto aperto = Database::open(path);
    if (!aperto.ok())
        return {QStringLiteral("cannot open: ") + aperto.fault().text};
    Database& d = *aperto.value();
    QStringList out;
    // A list that cannot be read is replaced by the single name "?", so the snapshot differs from
    // a good one instead of looking like an empty database.
    const QStringList tabelle = d.tableNames().value_or(QStringList{QStringLiteral("?")});
    for (const QString& t : tabelle) {
        const std::optional<TableDef> def = d.tableDef(t);
        if (!def) {
            out << t + QStringLiteral(": ") + d.lastError();
            continue;
        }
        QStringList indici;
        for (const IndexDef& ix : def->indexes)
            indici << ix.name + u'(' + ix.fields.join(u',') + u')';
        out << def->name + QStringLiteral(": ") + descrivi(*def).join(u' ') + QStringLiteral(" | ") + indici.join(u' ');
    }
    const QStringList query = d.queryNames().value_or(QStringList{QStringLiteral("?")});
    for (const QString& q : query)
        out << q + u'=' + d.queryDef(q).value_or(db::QueryDef{}).sql;
    // SELECT * follows the table's current columns, so a row prints differently once a column of
    // LISTA is dropped. There is no ORDER BY: two snapshots match only if the engine returns the
    // rows in the same order.
    auto rs = d.openRecordset(QStringLiteral("SELECT * FROM LISTA"), db::dbOpenForwardOnly);
    for (; rs && !rs->eof(); rs->moveNext()) {
        QStringList riga;
        for (int i = 0; i < rs->fieldCount(); ++i)
            riga << rs->value(i).toString();
        out << QStringLiteral("LISTA ") + riga.join(u'|');
    }
    return out;
}

} // namespace

// Qt Test runs the private slots in order of declaration and calls a test once for each row of its
// _data function. The object lives through the whole run, so the members keep their values from
// one test to the next, and the directory goes when the object is destroyed.
class TestStrutturaDB : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Paths of the latest pair made by nuovaCoppia. The merge takes paths, not connections, so
    // tests still need them after closing both databases.
    QString modelloPath;
    QString destPath;
    // The kill test's template and target (made once), and the target before and after
    // a whole merge.
    struct {
        // An empty modello means the pair has not been built yet; the first row of the kill test
        // builds it and the later rows reuse it.
        QString modello, dest;
        // Number of saved queries, equal in template and target, from which the kill points are
        // computed.
        int query = 0;
        QStringList prima, unito;
    } interrotta;

    // A new pair of empty databases for each test.
    std::pair<std::unique_ptr<Database>, std::unique_ptr<Database>> nuovaCoppia()
    {
        // Static, so it also advances between the data rows of one test: the first call makes
        // modello1.xdb and dest1.xdb, the next modello2.xdb and dest2.xdb.
        static int n = 0;
        ++n;
        modelloPath = dir.filePath(QStringLiteral("modello%1.xdb").arg(n));
        destPath = dir.filePath(QStringLiteral("dest%1.xdb").arg(n));
        auto m = Database::create(modelloPath);
        // QVERIFY contains a plain return and cannot be used in a function that returns a value,
        // so a failure here aborts the whole run.
        if (!m.ok())
            qFatal("create template: %s", qPrintable(m.fault().text));
        auto d = Database::create(destPath);
        if (!d.ok())
            qFatal("create target: %s", qPrintable(d.fault().text));
        // Both databases are handed over open. The caller closes them before the merge, or leaves
        // the target open on purpose, as connessioneApertaVedeLeModifiche does.
        return {std::move(m).value(), std::move(d).value()};
    }

    // On failure QVERIFY2 returns from this helper only: the test is recorded as failed, but its
    // next statements still run. The same holds for esegui.
    static void crea(Database& d, const TableDef& t) { QVERIFY2(d.createTable(t), qPrintable(d.lastError())); }

    static void esegui(Database& d, const QString& sql)
    {
        QVERIFY2(d.execute(sql), qPrintable(sql + QStringLiteral(": ") + d.lastError()));
    }

    // First column of the first row. The marker text keeps a query without rows, or one that fails
    // to open, apart from a row that holds a null.
    static QVariant valore(Database& d, const QString& sql)
    {
        auto rs = d.openRecordset(sql, db::dbOpenForwardOnly);
        if (!rs || rs->eof())
            return QVariant(QStringLiteral("<no row>"));
        return rs->value(0);
    }

private slots:
    // When initTestCase fails, Qt Test runs none of the other tests, so they can count on a usable
    // directory.
    void initTestCase() { QVERIFY(dir.isValid()); }

    void strutturaUgualeCambiaSoloIlFlag();
    void tabellaNuova();
    void campiInEccesso();
    void campoDiAltroTipo();
    void campoMancanteAggiunto();
    void tabelleNonOrdinarie_data();
    void tabelleNonOrdinarie();
    void query_data();
    void query();
    void nonApribileLasciaIlDestIntatto_data();
    void nonApribileLasciaIlDestIntatto();
    void modelloDanneggiato_data();
    void modelloDanneggiato();
    void connessioneApertaVedeLeModifiche();
    void modelloEDestStessoFile();
    void copiaProprietaCampo_data();
    void copiaProprietaCampo();
    void interruzione_data();
    void interruzione();
    void guastoDelFileAnnullaTutto();
};

// Same tables and fields on both sides, with the zero-length flag different in both directions:
// NOME goes from false to true, NOTE from true to false. The index, the row, the sizes and the
// table list must come through unchanged.
void TestStrutturaDB::strutturaUgualeCambiaSoloIlFlag()
{
    auto [m, d] = nuovaCoppia();
    const QVector<FieldDef> campiModello{campo("ID", db::dbLong), campo("NOME", db::dbText, 40, true),
                                         campo("NOTE", db::dbMemo, 0, false), campo("DATA", db::dbDate)};
    QVector<FieldDef> campiDest = campiModello;
    campiDest[1].allowZeroLength = false; // becomes the template's (true)
    campiDest[2].allowZeroLength = true;  // becomes the template's (false)
    crea(*m, tabella("ARTICOLI", campiModello));
    crea(*d, tabella("ARTICOLI", campiDest));
    IndexDef idx;
    idx.name = "PrimaryKey";
    idx.fields = {"ID"};
    idx.primary = true;
    QVERIFY(d->createIndex("ARTICOLI", idx));
    esegui(*d, "INSERT INTO ARTICOLI (ID, NOME, NOTE, DATA) VALUES (7, 'ABC', 'x', 40000)");
    const QStringList tabellePrima = d->tableNames().value();
    m->close();
    d->close();

    QVERIFY(AggiornaStrutturaDB(modelloPath, destPath, false, false).ok());

    // The target is opened again after the merge, so the checks read what was written to the file
    // and not the state of an earlier connection.
    VO_VALORE(auto dopo, Database::open(destPath));
    QVERIFY(dopo);
    QCOMPARE(dopo->tableNames().value(), tabellePrima);
    const auto def = dopo->tableDef("ARTICOLI");
    QVERIFY(def);
    QCOMPARE(nomiCampi(*def), QStringList({"ID", "NOME", "NOTE", "DATA"}));
    QCOMPARE(def->fields[0].type, int(db::dbLong));
    QCOMPARE(def->fields[1].type, int(db::dbText));
    QCOMPARE(def->fields[1].size, 40);
    QCOMPARE(def->fields[1].allowZeroLength, true);
    QCOMPARE(def->fields[2].allowZeroLength, false);
    QVERIFY(def->index("PrimaryKey"));
    QCOMPARE(valore(*dopo, "SELECT NOME FROM ARTICOLI WHERE ID = 7").toString(), QString("ABC"));
}

// A table that only the template has is created with its fields alone. Counter, required flag,
// indexes and rows are all set up in the template so that the checks can show each of them is left
// behind.
void TestStrutturaDB::tabellaNuova()
{
    auto [m, d] = nuovaCoppia();
    FieldDef contatore = campo("IDKIT", db::dbLong, 4);
    contatore.attributes = db::dbAutoIncrField;
    FieldDef obbligatorio = campo("CODICE", db::dbText, 12, true);
    obbligatorio.required = true;
    crea(*m, tabella("KIT", {contatore, obbligatorio, campo("PREZZO", db::dbDouble), campo("ATTIVO", db::dbBoolean),
                             campo("DESCR", db::dbText, 80, false)}));
    IndexDef pk;
    pk.name = "PrimaryKey";
    pk.fields = {"IDKIT"};
    pk.primary = true;
    QVERIFY(m->createIndex("KIT", pk));
    IndexDef codice;
    codice.name = "CODICE";
    codice.fields = {"CODICE"};
    codice.unique = true;
    QVERIFY(m->createIndex("KIT", codice));
    // The template's table needs a row, otherwise the count of 0 in the target would prove
    // nothing. IDKIT is left out because it is a counter.
    esegui(*m, "INSERT INTO KIT (CODICE, PREZZO, ATTIVO, DESCR) VALUES ('K1', 1.5, TRUE, 'd')");
    // A table that only the target has: the merge must not drop it, as the table list compared
    // below shows.
    crea(*d, tabella("ALTRA", {campo("A", db::dbLong)}));
    // Kept as a value, so it can still be compared after the template is closed.
    const auto defModello = m->tableDef("KIT");
    QVERIFY(defModello);
    m->close();
    d->close();

    QVERIFY(AggiornaStrutturaDB(modelloPath, destPath, false, false).ok());

    VO_VALORE(auto dopo, Database::open(destPath));
    QVERIFY(dopo);
    QCOMPARE(dopo->tableNames().value(), QStringList({"ALTRA", "KIT"}));
    const auto def = dopo->tableDef("KIT");
    QVERIFY(def);
    QCOMPARE(descrivi(*def), descrivi(*defModello)); // names, types, sizes, flags, in order
    QCOMPARE(def->attributes, 0);
    QVERIFY2(def->indexes.isEmpty(), "no index, no primary key is carried over");
    for (const FieldDef& f : def->fields) {
        QCOMPARE(f.attributes & db::dbAutoIncrField, 0); // a counter arrives as a plain long
        QCOMPARE(f.required, false);
    }
    QCOMPARE(valore(*dopo, "SELECT COUNT(*) FROM KIT").toInt(), 0);
}

// Deleting a field shifts the ones after it. X is at position 1 and Y at 2; once X goes, Y is at
// 1, and a walk that moved on to 2 would miss it. V and U test the same at the end: after X and Y
// go they are at 3 and 4, and deleting V makes U the last, at 3.
void TestStrutturaDB::campiInEccesso()
{
    auto [m, d] = nuovaCoppia();
    crea(*m, tabella("T", {campo("ID", db::dbLong), campo("W", db::dbText, 10)}));
    // X and Y are adjacent surplus fields, X with an index of its own name; Z sits in an
    // index of another name, which the engine will not let go of; V and U close the table.
    crea(*d, tabella("T", {campo("ID", db::dbLong), campo("X", db::dbText, 10), campo("Y", db::dbLong),
                           campo("Z", db::dbText, 10), campo("W", db::dbText, 10), campo("V", db::dbLong),
                           campo("U", db::dbLong)}));
    IndexDef ix;
    ix.name = "x"; // matched without regard to case
    ix.fields = {"X"};
    QVERIFY(d->createIndex("T", ix));
    IndexDef iz;
    iz.name = "IDX_Z";
    iz.fields = {"Z"};
    QVERIFY(d->createIndex("T", iz));
    IndexDef izz; // goes first in Z's step, which then fails: undone with the step
    izz.name = "Z";
    izz.fields = {"Z"};
    QVERIFY(d->createIndex("T", izz));
    // Every value is different, so reading W and Z after the merge shows that each column kept its
    // own data while its neighbours were removed.
    esegui(*d, "INSERT INTO T (ID, X, Y, Z, W, V, U) VALUES (1, 'x', 2, 'z', 'w', 3, 4)");
    m->close();
    d->close();

    // The merge succeeds although Z cannot be dropped: a refused step is undone alone and the
    // others stand. Compare guastoDelFileAnnullaTutto, where a lock on the file undoes everything.
    QVERIFY(AggiornaStrutturaDB(modelloPath, destPath, false, false).ok());

    VO_VALORE(auto dopo, Database::open(destPath));
    QVERIFY(dopo);
    const auto def = dopo->tableDef("T");
    QVERIFY(def);
    // Z stays (the walk moves past it); every other surplus field is gone, including
    // the two adjacent pairs X,Y and V,U.
    QCOMPARE(nomiCampi(*def), QStringList({"ID", "Z", "W"}));
    QVERIFY(!def->index("X"));
    QVERIFY2(def->index("IDX_Z"), "an index of another name is left alone");
    QVERIFY2(def->index("Z"), "the step that kept Z is undone whole, its own index included");
    QCOMPARE(valore(*dopo, "SELECT W FROM T WHERE ID = 1").toString(), QString("w"));
    QCOMPARE(valore(*dopo, "SELECT Z FROM T WHERE ID = 1").toString(), QString("z"));
}

// A field present on both sides is never converted or resized. F differs in type (text against
// long), so even its flag is left alone; G is text on both sides with size 50 against 20, so it
// keeps 20 and takes only the flag.
void TestStrutturaDB::campoDiAltroTipo()
{
    auto [m, d] = nuovaCoppia();
    crea(*m,
         tabella("T", {campo("ID", db::dbLong), campo("F", db::dbText, 50, true), campo("G", db::dbText, 50, true)}));
    crea(*d, tabella("T", {campo("ID", db::dbLong), campo("F", db::dbLong, 4), campo("G", db::dbText, 20, false)}));
    // The 42 in F shows that the column was not dropped and created again with the template's
    // type.
    esegui(*d, "INSERT INTO T (ID, F, G) VALUES (1, 42, 'g')");
    m->close();
    d->close();

    QVERIFY(AggiornaStrutturaDB(modelloPath, destPath, false, false).ok());

    VO_VALORE(auto dopo, Database::open(destPath));
    QVERIFY(dopo);
    const auto def = dopo->tableDef("T");
    QVERIFY(def);
    const FieldDef* f = def->field("F");
    QVERIFY(f);
    QCOMPARE(f->type, int(db::dbLong)); // keeps its own type
    QCOMPARE(f->allowZeroLength, false);
    const FieldDef* g = def->field("G");
    QVERIFY(g);
    QCOMPARE(g->size, 20);              // keeps its own size
    QCOMPARE(g->allowZeroLength, true); // same type: the flag is the template's
    QCOMPARE(valore(*dopo, "SELECT F FROM T WHERE ID = 1").toInt(), 42);
}

// The two tables differ in case, PROF_AUTO against prof_auto, and must be matched as one. In the
// template head stands second, but the target already has two fields, so it lands third and
// IDTRANSPONDER fourth.
void TestStrutturaDB::campoMancanteAggiunto()
{
    auto [m, d] = nuovaCoppia();
    crea(*m, tabella("PROF_AUTO", {campo("IDPROF_AUTO", db::dbLong), campo("head", db::dbText, 50, true),
                                   campo("TCODE", db::dbText, 30, false), campo("IDTRANSPONDER", db::dbLong, 4)}));
    crea(*d, tabella("prof_auto", {campo("IDPROF_AUTO", db::dbLong), campo("TCODE", db::dbText, 30, true)}));
    esegui(*d, "INSERT INTO PROF_AUTO (IDPROF_AUTO, TCODE) VALUES (1, 'T5')");
    m->close();
    d->close();

    QVERIFY(AggiornaStrutturaDB(modelloPath, destPath, false, false).ok());

    VO_VALORE(auto dopo, Database::open(destPath));
    QVERIFY(dopo);
    // The expected sizes of the two long fields are read from this result, so those sizes are not
    // really tested; the text sizes 30 and 50 are.
    const auto def = dopo->tableDef("PROF_AUTO");
    QVERIFY(def);
    // Appended at the end in the template's order; the existing field's flag follows
    // the template (false), the appended one's too (true).
    QCOMPARE(descrivi(*def),
             QStringList({QStringLiteral("IDPROF_AUTO:%1:%2:0").arg(db::dbLong).arg(def->fields[0].size),
                          QStringLiteral("TCODE:%1:30:0").arg(db::dbText),
                          QStringLiteral("head:%1:50:1").arg(db::dbText),
                          QStringLiteral("IDTRANSPONDER:%1:%2:0").arg(db::dbLong).arg(def->fields[3].size)}));
    // The row was there before the merge, so the added fields must hold null in it. That includes
    // head, which allows zero-length text but does not get it as a value.
    auto rs = dopo->openRecordset("SELECT HEAD, IDTRANSPONDER, TCODE FROM PROF_AUTO", db::dbOpenForwardOnly);
    QVERIFY(rs && !rs->eof());
    QVERIFY(rs->value(0).isNull());
    QVERIFY(rs->value(1).isNull());
    QCOMPARE(rs->value(2).toString(), QString("T5"));
}

// One row for each table attribute that must make the merge pass over a template table.
void TestStrutturaDB::tabelleNonOrdinarie_data()
{
    QTest::addColumn<int>("attributi");
    QTest::newRow("hidden") << int(db::dbHiddenObject);
    QTest::newRow("system") << int(db::dbSystemObject);
    QTest::newRow("linked") << int(db::dbAttachedTable);
}

// NASCOSTA would be created and CONFRONTO would lose its field B if the merge treated these
// template tables as ordinary ones. NORMALE proves that the merge did its work and did not simply
// stop.
void TestStrutturaDB::tabelleNonOrdinarie()
{
    QFETCH(int, attributi);
    auto [m, d] = nuovaCoppia();
    // An engine that refuses to create a table with the attribute leaves nothing to test, so the
    // row is skipped and not failed.
    if (!m->createTable(tabella("NASCOSTA", {campo("A", db::dbLong)}, attributi))
        || !m->createTable(tabella("CONFRONTO", {campo("A", db::dbLong)}, attributi)))
        QSKIP(qPrintable("the engine does not create such a table: " + m->lastError()));
    crea(*m, tabella("NORMALE", {campo("A", db::dbLong)}));
    // Here CONFRONTO is an ordinary table, and B is the field the template's version does not
    // have.
    crea(*d, tabella("CONFRONTO", {campo("A", db::dbLong), campo("B", db::dbText, 10)}));
    m->close();
    d->close();

    QVERIFY(AggiornaStrutturaDB(modelloPath, destPath, false, false).ok());

    VO_VALORE(auto dopo, Database::open(destPath));
    QVERIFY(dopo);
    QVERIFY(!dopo->tableExists("NASCOSTA"));
    QVERIFY(dopo->tableExists("NORMALE"));
    const auto def = dopo->tableDef("CONFRONTO");
    QVERIFY(def);
    QCOMPARE(nomiCampi(*def), QStringList({"A", "B"}));
}

// QA exists only in the template, QC only in the target, and QB in both with different text. This
// tells a full replacement apart from a mere addition of missing queries. Both values of
// importTable expect the same result: only importQuery matters here.
void TestStrutturaDB::query_data()
{
    QTest::addColumn<bool>("importQuery");
    QTest::addColumn<bool>("importTable");
    QTest::addColumn<QStringList>("attese"); // name=text, in collection order

    // What the target starts with, and what it must still hold when queries are not imported.
    const QStringList intatte{"QB=SELECT A FROM T", "QC=SELECT A FROM T WHERE A > 1"};
    // The template's queries with their exact text: the final semicolon of QA must survive, and QC
    // must be gone.
    const QStringList delModello{"QA=SELECT A FROM T;", "QB=SELECT A FROM T WHERE A = 2"};
    QTest::newRow("ImportQuery false, ImportTable false") << false << false << intatte;
    QTest::newRow("ImportQuery false, ImportTable true") << false << true << intatte;
    QTest::newRow("ImportQuery true, ImportTable false") << true << false << delModello;
    QTest::newRow("ImportQuery true, ImportTable true") << true << true << delModello;
}

void TestStrutturaDB::query()
{
    QFETCH(bool, importQuery);
    QFETCH(bool, importTable);
    QFETCH(QStringList, attese);

    auto [m, d] = nuovaCoppia();
    crea(*m, tabella("T", {campo("A", db::dbLong)}));
    crea(*d, tabella("T", {campo("A", db::dbLong)}));
    QVERIFY(m->createQueryDef("QA", "SELECT A FROM T;"));
    QVERIFY(m->createQueryDef("QB", "SELECT A FROM T WHERE A = 2"));
    QVERIFY(d->createQueryDef("QB", "SELECT A FROM T"));
    QVERIFY(d->createQueryDef("QC", "SELECT A FROM T WHERE A > 1"));
    m->close();
    d->close();

    QVERIFY(AggiornaStrutturaDB(modelloPath, destPath, importQuery, importTable).ok());

    VO_VALORE(auto dopo, Database::open(destPath));
    QVERIFY(dopo);
    QStringList trovate;
    const QStringList nomi = dopo->queryNames().value();
    // Built in the order the engine lists the queries, so the comparison covers order, names and
    // text at once.
    for (const QString& nome : nomi) {
        const auto q = dopo->queryDef(nome);
        QVERIFY(q);
        trovate << q->name + "=" + q->sql;
    }
    QCOMPARE(trovate, attese);
    // The template is only read.
    VO_VALORE(auto modello, Database::open(modelloPath));
    QVERIFY(modello);
    QCOMPARE(modello->queryNames().value(), QStringList({"QA", "QB"}));
}

void TestStrutturaDB::nonApribileLasciaIlDestIntatto_data()
{
    QTest::addColumn<QString>("guasto");
    QTest::newRow("template missing") << "modello mancante";
    QTest::newRow("template not a database") << "modello illeggibile";
    QTest::newRow("target missing") << "dest mancante";
    QTest::newRow("target not a database") << "dest illeggibile";
}

// The pair is set up so that each kind of change would show: NUOVA would appear, the surplus field
// B would go, and QDEST would be deleted because queries are imported.
void TestStrutturaDB::nonApribileLasciaIlDestIntatto()
{
    QFETCH(QString, guasto);
    auto [m, d] = nuovaCoppia();
    crea(*m, tabella("NUOVA", {campo("A", db::dbLong)}));
    crea(*m, tabella("T", {campo("A", db::dbLong)}));
    crea(*d, tabella("T", {campo("A", db::dbLong), campo("B", db::dbLong)}));
    QVERIFY(d->createQueryDef("QDEST", "SELECT A FROM T"));
    m->close();
    d->close();

    const QString garbage = QStringLiteral("this is no database, just text long enough to look like a header\n");
    // The line is 65 bytes long and written 100 times, so the file has 6500 bytes. SQLite takes a
    // zero-byte file for an empty database, so the file needs real content to be rejected.
    auto scrivi = [&](const QString& path) {
        QFile::remove(path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(garbage.toUtf8().repeated(100));
    };
    if (guasto == "modello mancante")
        QVERIFY(QFile::remove(modelloPath));
    else if (guasto == "modello illeggibile")
        scrivi(modelloPath);
    else if (guasto == "dest mancante")
        QVERIFY(QFile::remove(destPath));
    else
        scrivi(destPath);
    // Taken after the fault is put in place, so it describes the target exactly as the merge finds
    // it; for a missing target it is empty.
    const QByteArray prima = impronta(destPath);

    QVERIFY(!AggiornaStrutturaDB(modelloPath, destPath, true, false).ok());

    // A failed merge must not create the target when it was missing.
    QCOMPARE(QFile::exists(destPath), !guasto.startsWith("dest mancante"));
    QCOMPARE(impronta(destPath), prima);
    // Only with a fault in the template is the target still a database that can be opened and
    // looked into.
    if (guasto.startsWith("modello")) {
        VO_VALORE(auto dopo, Database::open(destPath));
        QVERIFY(dopo);
        QCOMPARE(dopo->queryNames().value(), QStringList({"QDEST"}));
        QCOMPARE(dopo->tableNames().value(), QStringList({"T"}));
        QCOMPARE(nomiCampi(*dopo->tableDef("T")), QStringList({"A", "B"}));
    }
}

void TestStrutturaDB::modelloDanneggiato_data()
{
    // An empty name means no damage: that row is the control run, in which the merge must succeed.
    QTest::addColumn<QString>("albero"); // the b-tree of the template with a damaged leaf page
    QTest::newRow("whole template") << QString();
    QTest::newRow("fields") << "_jet_fields";
    QTest::newRow("fields' index") << "sqlite_autoindex__jet_fields_1";
    QTest::newRow("saved-query list") << "_jet_queries";
    QTest::newRow("table list") << "_jet_tables";
}

// Template and target with the catalogue's structure, the template lacking one field of
// the target. Read whole, the template drops that field and nothing else; with a damaged
// page among its definitions the merge stops before the target is touched, and neither
// file changes.
void TestStrutturaDB::modelloDanneggiato()
{
    QFETCH(QString, albero);
    static int n = 0;
    ++n;
    const QString modello = dir.filePath(QStringLiteral("catmodello%1.xdb").arg(n));
    const QString dest = dir.filePath(QStringLiteral("catdest%1.xdb").arg(n));
    QString err;
    // Both files come from the same builder, so they start with the same structure and the only
    // difference is the field deleted from the template below.
    auto m = prova::nuovoCatalogo(modello, {}, &err);
    QVERIFY2(m, qPrintable(err));
    auto d = prova::nuovoCatalogo(dest, {}, &err);
    QVERIFY2(d, qPrintable(err));
    // The target's tables and fields before: the last field of the first table that has
    // one in no index goes from the template.
    QMap<QString, QStringList> campiPrima;
    QString tabella, tolto;
    const QStringList tabelle = d->tableNames().value();
    // The loop does not stop at the first candidate because it also records the fields of every
    // table for the final comparison.
    for (const QString& t : tabelle) {
        const db::TableDef def = d->tableDef(t).value();
        campiPrima[t] = nomiCampi(def);
        const QString ultimo = def.fields.last().name;
        // The engine refuses to delete a field that an index still uses, so an indexed field could
        // not be removed from the template.
        bool indicizzato = false;
        for (const IndexDef& ix : def.indexes)
            indicizzato = indicizzato || ix.fields.contains(ultimo, Qt::CaseInsensitive);
        // The empty test keeps the first match, and the size test makes sure the table is left
        // with at least one field.
        if (tolto.isEmpty() && def.fields.size() > 1 && !indicizzato) {
            tabella = t;
            tolto = ultimo;
        }
    }
    QVERIFY(!tolto.isEmpty());
    QVERIFY2(m->deleteField(tabella, tolto), qPrintable(m->lastError()));
    const QStringList queryPrima = d->queryNames().value();
    // With only a few saved queries the comparison of their names at the end would show little.
    QVERIFY(queryPrima.size() > 10);
    m->close();
    d->close();
    // Done after closing, because the damage goes into the file itself. The hashes are taken
    // afterwards, so what they detect is a change made by the merge.
    if (!albero.isEmpty())
        QVERIFY(prova::danneggiaFoglia(modello, albero));
    const QByteArray modelloPrima = impronta(modello);
    const QByteArray destPrima = impronta(dest);

    // Starts as true, so in the damaged cases a false can only come from the merge.
    bool ogniPasso = true;
    const db::Esito<void> unito = AggiornaStrutturaDB(modello, dest, true, false, &ogniPasso);

    QCOMPARE(impronta(modello), modelloPrima);
    if (!albero.isEmpty()) {
        QVERIFY(!unito.ok() && !ogniPasso);
        QCOMPARE(int(unito.fault().kind), int(db::ErrorKind::Damaged));
        // Two files are involved, so the message must name the one that is damaged.
        QVERIFY2(unito.fault().text.contains(QFileInfo(modello).fileName()), qPrintable(unito.fault().text));
        QCOMPARE(impronta(dest), destPrima);
        return;
    }
    QVERIFY2(unito.ok() && ogniPasso, qPrintable(unito.fault().text));
    VO_VALORE(auto dopo, Database::open(dest));
    QVERIFY(dopo);
    // The expected result is the earlier structure minus the one field. Comparing the whole maps
    // also catches a table added or lost and a change in field order.
    QMap<QString, QStringList> campiAttesi = campiPrima;
    campiAttesi[tabella].removeAll(tolto);
    QMap<QString, QStringList> campiDopo;
    const QStringList tabelleDopo = dopo->tableNames().value();
    for (const QString& t : tabelleDopo)
        campiDopo[t] = nomiCampi(dopo->tableDef(t).value());
    QCOMPARE(campiDopo, campiAttesi);
    QCOMPARE(dopo->queryNames().value(), queryPrima);
}

void TestStrutturaDB::connessioneApertaVedeLeModifiche()
{
    // At start-up the shared connection stays open on the target during the merge and
    // is used afterwards.
    auto [m, d] = nuovaCoppia();
    crea(*m, tabella("T", {campo("A", db::dbLong), campo("NUOVO", db::dbText, 20, true)}));
    crea(*m, tabella("N", {campo("A", db::dbLong)}));
    QVERIFY(m->createQueryDef("QN", "SELECT NUOVO FROM T"));
    crea(*d, tabella("T", {campo("A", db::dbLong), campo("VECCHIO", db::dbLong)}));
    QVERIFY(d->createQueryDef("QV", "SELECT VECCHIO FROM T"));
    esegui(*d, "INSERT INTO T (A, VECCHIO) VALUES (1, 2)");
    // Only the template is closed; the target's connection d stays open, and all the checks below
    // go through it.
    m->close();

    QVERIFY(AggiornaStrutturaDB(modelloPath, destPath, true, false).ok());

    QVERIFY(d->tableExists("N"));
    QCOMPARE(nomiCampi(*d->tableDef("T")), QStringList({"A", "NUOVO"}));
    QCOMPARE(d->queryNames().value(), QStringList({"QN"}));
    // QN selects NUOVO, a field that did not exist when d was opened, so this works only if the
    // connection notices the changed structure. The value is null because the row is older than
    // the field.
    auto rs = d->openRecordset("QN", db::dbOpenDynaset);
    QVERIFY2(rs, qPrintable(d->lastError()));
    QVERIFY(!rs->eof());
    QVERIFY(rs->value("NUOVO").isNull());
}

void TestStrutturaDB::modelloEDestStessoFile()
{
    // Everything is read from the template before the target's queries go.
    auto [m, d] = nuovaCoppia();
    // Only the target of the pair is used; its path is passed below as template and target alike.
    Q_UNUSED(m);
    crea(*d, tabella("T", {campo("A", db::dbLong), campo("B", db::dbText, 10, true)}));
    QVERIFY(d->createQueryDef("Q1", "SELECT A FROM T"));
    QVERIFY(d->createQueryDef("Q2", "SELECT B FROM T;"));
    d->close();

    // Importing deletes the target's queries, which here are the template's own. If they were read
    // only after that, Q1 and Q2 would be lost.
    QVERIFY(AggiornaStrutturaDB(destPath, destPath, true, false).ok());

    VO_VALORE(auto dopo, Database::open(destPath));
    QVERIFY(dopo);
    QCOMPARE(dopo->queryNames().value(), QStringList({"Q1", "Q2"}));
    QCOMPARE(dopo->queryDef("Q2")->sql, QString("SELECT B FROM T;"));
    QCOMPARE(nomiCampi(*dopo->tableDef("T")), QStringList({"A", "B"}));
}

// The flag is copied only when both types are the same and the type has such a flag. In the last
// two rows the template says true and the result must stay false.
void TestStrutturaDB::copiaProprietaCampo_data()
{
    QTest::addColumn<int>("tipoModello");
    QTest::addColumn<bool>("flagModello");
    QTest::addColumn<int>("tipoDest");
    QTest::addColumn<bool>("flagDest");
    QTest::addColumn<bool>("atteso");

    QTest::newRow("text, copied true") << int(db::dbText) << true << int(db::dbText) << false << true;
    QTest::newRow("text, copied false") << int(db::dbText) << false << int(db::dbText) << true << false;
    QTest::newRow("memo, copied") << int(db::dbMemo) << true << int(db::dbMemo) << false << true;
    QTest::newRow("other type, untouched") << int(db::dbText) << true << int(db::dbMemo) << false << false;
    QTest::newRow("long has no flag") << int(db::dbLong) << true << int(db::dbLong) << false << false;
}

// Tests both overloads with the same data: one changes a definition in memory, the other a field
// already stored in a database. They must give the same flag, and neither may change the type.
void TestStrutturaDB::copiaProprietaCampo()
{
    QFETCH(int, tipoModello);
    QFETCH(bool, flagModello);
    QFETCH(int, tipoDest);
    QFETCH(bool, flagDest);
    QFETCH(bool, atteso);

    const FieldDef modello = campo("F", tipoModello, tipoModello == db::dbText ? 50 : 0, flagModello);

    // On a definition about to be created.
    FieldDef nuovo = campo("F", tipoDest, tipoDest == db::dbText ? 50 : 0, flagDest);
    CopiaProprietaCampo(modello, nuovo);
    QCOMPARE(nuovo.allowZeroLength, atteso);
    QCOMPARE(nuovo.type, tipoDest);

    // On a stored field.
    auto [m, d] = nuovaCoppia();
    Q_UNUSED(m);
    crea(*d, tabella("T", {campo("ID", db::dbLong), campo("F", tipoDest, tipoDest == db::dbText ? 50 : 0, flagDest)}));
    // Must stay alive until the call below, which receives a reference to a field inside it.
    const auto prima = d->tableDef("T");
    QVERIFY(prima);
    CopiaProprietaCampo(modello, *d, "T", *prima->field("F"));
    const auto dopo = d->tableDef("T");
    QVERIFY(dopo);
    QCOMPARE(dopo->field("F")->allowZeroLength, atteso);
    QCOMPARE(dopo->field("F")->type, tipoDest);
}

void TestStrutturaDB::interruzione_data()
{
    // Where the merging process is killed: after the writes of a step, before its
    // savepoint ends ("struttura:<n>"), or before the commit. The merge below makes three
    // steps on tables and fields, then deletes the target's Q saved queries one by one
    // and creates the template's.
    QTest::addColumn<QString>("punto");
    QTest::newRow("first step") << "1";
    QTest::newRow("tables and fields done, queries untouched") << "3";
    QTest::newRow("half the queries deleted") << "3+Q/2";
    QTest::newRow("every query deleted, none created") << "3+Q";
    QTest::newRow("last step") << "3+Q+Q";
    QTest::newRow("before the commit") << "conferma";
    QTest::newRow("no kill") << "";
}

// The catalogue's structure as target and as template, the template with one table and
// one field more, one field less (which holds a value in the target) and one saved query
// in place of another. A kill anywhere in the merge leaves the target as it was, and the
// next merge (the next start) makes it whole.
void TestStrutturaDB::interruzione()
{
    QFETCH(QString, punto);
    // Building the catalogue pair and its reference merge is needed only once; the later rows find
    // the path set and skip this block.
    if (interrotta.modello.isEmpty()) {
        interrotta.modello = dir.filePath(QStringLiteral("intmodello.xdb"));
        interrotta.dest = dir.filePath(QStringLiteral("intdest.xdb"));
        const QString riferimento = dir.filePath(QStringLiteral("intrif.xdb"));
        QString err;
        {
            // Both databases are closed at the end of this inner block, before their files are
            // copied.
            auto m = prova::nuovoCatalogo(interrotta.modello, {}, &err);
            QVERIFY2(m, qPrintable(err));
            auto d = prova::nuovoCatalogo(interrotta.dest, {}, &err);
            QVERIFY2(d, qPrintable(err));
            // The row gives CODICE a value, K7. The merge drops that column, so a kill must bring
            // back the data as well as the structure.
            esegui(*d, "INSERT INTO LISTA (PROFILO, MARCA, IDCATEGORIACAT, CODICE) VALUES ('AB1', 'Abus', 1, 'K7')");
            // The new table, the added field IDNUOVO and the removed field CODICE are the three
            // steps that come before the queries in the kill points.
            crea(*m, tabella("NUOVA", {campo("A", db::dbLong), campo("B", db::dbText, 20, true)}));
            QVERIFY(m->appendField("PROFILI", campo("IDNUOVO", db::dbLong)));
            QVERIFY(m->deleteField("LISTA", "CODICE"));
            // One query is deleted and one created, so both files hold the same number. That is
            // why a single count serves for the deletions and for the creations.
            const QString primaQuery = m->queryNames().value().first();
            QVERIFY(m->deleteQueryDef(primaQuery));
            QVERIFY(m->createQueryDef("QNUOVA", "SELECT PROFILO FROM LISTA"));
            interrotta.query = int(d->queryNames().value().size());
            QCOMPARE(int(m->queryNames().value().size()), interrotta.query);
        }
        // The reference merge runs on a copy, because interrotta.dest must stay unmerged as the
        // source for every row.
        QVERIFY(QFile::copy(interrotta.dest, riferimento));
        interrotta.prima = fotografia(interrotta.dest);
        QVERIFY(AggiornaStrutturaDB(interrotta.modello, riferimento, true, false).ok());
        interrotta.unito = fotografia(riferimento);
        // If the merge changed nothing, the states before and after it would be equal and the
        // checks on a killed merge could not fail.
        QVERIFY(interrotta.unito != interrotta.prima);
        QVERIFY(interrotta.unito.contains("QNUOVA=SELECT PROFILO FROM LISTA"));
    }
    const int q = interrotta.query;
    // The longest pattern goes first, since "3+Q" is the start of the other two. With 40 queries,
    // "3+Q+Q" becomes 83, "3+Q/2" becomes 23 and "3+Q" becomes 43; replacing "3+Q" first would
    // turn "3+Q+Q" into "43+Q".
    punto.replace("3+Q+Q", QString::number(3 + 2 * q))
        .replace("3+Q/2", QString::number(3 + q / 2))
        .replace("3+Q", QString::number(3 + q));
    static int n = 0;
    const QString modello = interrotta.modello;
    const QString dest = dir.filePath(QStringLiteral("intdest%1.xdb").arg(++n));
    QVERIFY(QFile::copy(interrotta.dest, dest));
    const QStringList& prima = interrotta.prima;
    const QStringList& unito = interrotta.unito;

    // The merge runs in a process of its own because the kill ends that process, and it must not
    // take the test with it.
    QProcess figlio;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child sees for example "struttura:43" or "struttura:conferma". The row without a kill
    // sets an empty value, which also replaces one inherited from outside.
    env.insert("VOSTREL_PROVA_INTERRUZIONE", punto.isEmpty() ? QString() : "struttura:" + punto);
    figlio.setProcessEnvironment(env);
    figlio.start(QCoreApplication::applicationFilePath(), {"--unisci", modello, dest});
    QVERIFY(figlio.waitForFinished(120000));
    // The run without a kill shows that the child really performs the whole merge, with the same
    // result as the merge made in this process.
    if (punto.isEmpty()) {
        QCOMPARE(figlio.exitStatus(), QProcess::NormalExit);
        QCOMPARE(figlio.exitCode(), 0);
        QCOMPARE(fotografia(dest), unito);
        return;
    }
    // Also proves that the kill point was reached: a number beyond the last step would let the
    // child finish normally.
    QCOMPARE(figlio.exitStatus(), QProcess::CrashExit);
    QCOMPARE(fotografia(dest), prima);
    VO_VALORE(auto aperto51, Database::open(dest));
    QVERIFY(aperto51->checkIntegrity());
    // Stands for the next start. It runs in this process and is not killed, as the point was set
    // only in the child's environment.
    QVERIFY(AggiornaStrutturaDB(modello, dest, true, false).ok());
    QCOMPARE(fotografia(dest), unito);
}

void TestStrutturaDB::guastoDelFileAnnullaTutto()
{
    // Another program holds the target's write lock: the merge reads it, its first
    // write meets the lock, and the merge is undone whole instead of skipping every step.
    auto [m, d] = nuovaCoppia();
    crea(*m, tabella("T", {campo("A", db::dbLong)}));
    crea(*m, tabella("N", {campo("A", db::dbLong)}));
    QVERIFY(m->createQueryDef("QN", "SELECT A FROM T"));
    crea(*d, tabella("T", {campo("A", db::dbLong), campo("B", db::dbLong)}));
    QVERIFY(d->createQueryDef("QV", "SELECT B FROM T"));
    m->close();
    d->close();
    // Taken before the lock, as the state the target must still have afterwards.
    const QStringList prima = fotografia(destPath);
    sqlite3* altro = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(destPath).constData(), &altro, SQLITE_OPEN_READWRITE, nullptr),
             SQLITE_OK);
    // Takes the write lock at once instead of at the first write. Other connections can still
    // read, so the merge gets as far as its first write.
    QCOMPARE(sqlite3_exec(altro, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The wait is a setting outside this test, so the old value is kept and put back; the short
    // one keeps the merge from waiting long for a lock that will not be released.
    const int attesa = db::otherProgramLockWait();
    db::setOtherProgramLockWait(100);

    bool ogniPasso = true;
    const db::Esito<void> unito = AggiornaStrutturaDB(modelloPath, destPath, true, false, &ogniPasso);

    // Setting and lock are restored before the checks, because a failed check returns from the
    // test at once and would leave both behind for the code that runs after it.
    db::setOtherProgramLockWait(attesa);
    sqlite3_exec(altro, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(altro);
    QVERIFY(!unito.ok());
    QVERIFY(!ogniPasso);
    // The caller must be able to tell a locked file from a damaged one, which modelloDanneggiato
    // expects as Damaged.
    QCOMPARE(int(unito.fault().kind), int(db::ErrorKind::Busy));
    QVERIFY2(unito.fault().text.contains(QFileInfo(destPath).fileName()), qPrintable(unito.fault().text));
    QCOMPARE(fotografia(destPath), prima);
}

int main(int argc, char** argv)
{
    // Created before the branch below, so the merge in the child also runs with an application
    // object.
    QCoreApplication app(argc, argv);
    // The child of a kill test: one merge, with the saved queries, ended by the kill
    // point its environment names.
    if (argc == 4 && qstrcmp(argv[1], "--unisci") == 0)
        return AggiornaStrutturaDB(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), true, false).ok()
                   ? 0
                   : 1;
    // Constructed only after the child branch, so a child does not create a temporary directory of
    // its own.
    TestStrutturaDB t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_strutturadb.moc"
