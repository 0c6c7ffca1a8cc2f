// xdbsql run as a program on a small catalogue-like database: output format of
// selects and actions, saved queries by name, the listings, and that a failing
// statement leaves the database as it was.

#include "platform/engine.h"
#include "support/esito_prova.h"
#include "support/pagina_guasta.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/syscall.h>

namespace {

struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

Result runTool(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(QStringLiteral(XDBSQL_PATH), args);
    if (!p.waitForStarted())
        return {};
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    Result r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Four rows whose Jet text order (abc, Éclair, Pâtisserie, Zeta) differs from a
// byte order; NOME is ten characters at most and Pâtisserie fills it.
QString buildCatalogue(const QTemporaryDir& dir)
{
    QString path = dir.filePath(QStringLiteral("Catalogo.xdb"));
    auto creato = db::Database::create(path);
    if (!creato.ok())
        qFatal("create: %s", qPrintable(creato.fault().text));
    auto database = std::move(creato).value();
    db::TableDef t;
    t.name = QStringLiteral("ARTICOLI");
    t.fields = {
        {QStringLiteral("ID"), db::dbLong, 4},       {QStringLiteral("NOME"), db::dbText, 10},
        {QStringLiteral("DATA"), db::dbDate, 8},     {QStringLiteral("ATTIVO"), db::dbBoolean, 1},
        {QStringLiteral("PREZZO"), db::dbDouble, 8}, {QStringLiteral("NOTE"), db::dbMemo, 0},
    };
    const QString dateWithTime = db::daySerialLiteral(db::toDaySerial(2012, 4, 5, 10, 0));
    const QString newYear = db::daySerialLiteral(db::toDaySerial(2000, 1, 1));
    const QStringList steps = {
        "INSERT INTO ARTICOLI (ID, NOME, DATA, ATTIVO, PREZZO) VALUES (1, 'Zeta', " + dateWithTime + ", True, 12.5)",
        "INSERT INTO ARTICOLI (ID, NOME, ATTIVO, PREZZO, NOTE) VALUES (2, 'abc', False, 0.1, 'x')",
        "INSERT INTO ARTICOLI (ID, NOME, DATA, ATTIVO) VALUES (3, 'Éclair', " + newYear + ", -1)",
        "INSERT INTO ARTICOLI (ID, NOME, ATTIVO, PREZZO) VALUES (4, 'Pâtisserie', False, 3)",
    };
    if (!database->createTable(t))
        qFatal("createTable: %s", qPrintable(database->lastError()));
    for (const QString& sql : steps)
        if (!database->execute(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(database->lastError()));
    if (!database->createQueryDef(QStringLiteral("qAttivi"),
                                  QStringLiteral("SELECT NOME FROM ARTICOLI WHERE ATTIVO = True ORDER BY NOME;"))
        || !database->createQueryDef(QStringLiteral("qSpegniZ"),
                                     QStringLiteral("UPDATE ARTICOLI SET ATTIVO = False WHERE NOME LIKE 'z*'")))
        qFatal("createQueryDef: %s", qPrintable(database->lastError()));
    return path;
}

// Values of the first column of a select, read through the engine, comma-joined.
QString column(const QString& path, const QString& sql)
{
    VO_VALORE_O(auto database, db::Database::open(path), {});
    if (!database)
        return QStringLiteral("<cannot open>");
    auto rs = database->openRecordset(sql);
    if (!rs)
        return "<" + database->lastError() + ">";
    QStringList values;
    for (; !rs->eof(); rs->moveNext())
        values << rs->value(0).toString();
    return values.join(u',');
}

QString dump(const QString& path)
{
    return column(path, QStringLiteral("SELECT ID & '|' & NOME & '|' & DATA & '|' & ATTIVO & '|' & PREZZO "
                                       "& '|' & NOTE FROM ARTICOLI ORDER BY ID"));
}

} // namespace

class TestXdbsql : public QObject {
    Q_OBJECT
private slots:
    void statements_data();
    void statements();
    void failingStatementChangesNothing_data();
    void failingStatementChangesNothing();
    void standardInput();
    void millionRowsInLittleMemory();
    void bookkeepingIsReadOnly();
    void hostileStatementsRefused_data();
    void hostileStatementsRefused();
    void damagedDefinitions_data();
    void damagedDefinitions();
};

void TestXdbsql::statements_data()
{
    QTest::addColumn<QStringList>("args"); // DATABASE stands for the fixture's path
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("checkSql"); // afterwards, through the engine
    QTest::addColumn<QString>("checkValues");

    QTest::newRow("select: Null, date, yes/no, accents, text order")
        << QStringList{"DATABASE", "SELECT ID, NOME, DATA, ATTIVO, PREZZO, NOTE FROM ARTICOLI ORDER BY NOME"}
        << QStringLiteral("ID\tNOME\tDATA\tATTIVO\tPREZZO\tNOTE\n"
                          "2\tabc\t\t0\t0.1\tx\n"
                          "3\tÉclair\t36526\t1\t\t\n"
                          "4\tPâtisserie\t\t0\t3\t\n"
                          "1\tZeta\t41004.4166666667\t1\t12.5\t\n")
        << QString() << QString();
    QTest::newRow("select with no rows prints the header")
        << QStringList{"DATABASE", "SELECT NOME, ATTIVO FROM ARTICOLI WHERE NOME LIKE 'é#*';"}
        << QStringLiteral("NOME\tATTIVO\n") << QString() << QString();
    QTest::newRow("saved select query by name")
        << QStringList{"DATABASE", "qAttivi"} << QStringLiteral("NOME\nÉclair\nZeta\n") << QString() << QString();
    QTest::newRow("update prints its row count")
        << QStringList{"DATABASE", "UPDATE ARTICOLI SET PREZZO = PREZZO * 2 WHERE ATTIVO = True"}
        << QStringLiteral("2\n") << QStringLiteral("SELECT PREZZO FROM ARTICOLI ORDER BY ID")
        << QStringLiteral("25,0.1,,3");
    QTest::newRow("saved action query by name")
        << QStringList{"DATABASE", "qSpegniZ"} << QStringLiteral("1\n")
        << QStringLiteral("SELECT ID FROM ARTICOLI WHERE ATTIVO = True") << QStringLiteral("3");
    QTest::newRow("a table made by a statement keeps its text's size")
        << QStringList{"DATABASE", "CREATE TABLE NUOVA (A TEXT(10), B LONG)"} << QStringLiteral("0\n")
        << QStringLiteral("SELECT fld & ':' & type & ':' & size FROM _jet_fields WHERE tbl = 'NUOVA' ORDER BY fld")
        << QStringLiteral("A:10:10,B:4:0");
    // The pragmas a statement may run read, and print their rows like a select.
    QTest::newRow("pragma: a table's fields") << QStringList{"DATABASE", "PRAGMA table_info(ARTICOLI)"}
                                              << QStringLiteral("cid\tname\ttype\tnotnull\tdflt_value\tpk\n"
                                                                "0\tID\tLONGINT\t0\t\t0\n"
                                                                "1\tNOME\tTEXT(10)\t0\t\t0\n"
                                                                "2\tDATA\tDATETIME\t0\t\t0\n"
                                                                "3\tATTIVO\tYESNO\t0\t0\t0\n"
                                                                "4\tPREZZO\tDOUBLE\t0\t\t0\n"
                                                                "5\tNOTE\tLONGTEXT\t0\t\t0\n")
                                              << QString() << QString();
    QTest::newRow("pragma: a table's indexes")
        << QStringList{"DATABASE", "PRAGMA index_list([ARTICOLI])"}
        << QStringLiteral("seq\tname\tunique\torigin\tpartial\n") << QString() << QString();
    QTest::newRow("pragma: the file's check") << QStringList{"DATABASE", "PRAGMA integrity_check"}
                                              << QStringLiteral("integrity_check\nok\n") << QString() << QString();
    QTest::newRow("pragma: the flush setting") << QStringList{"DATABASE", "pragma main.synchronous"}
                                               << QStringLiteral("synchronous\n2\n") << QString() << QString();
    QTest::newRow("pragma function: a table's fields")
        << QStringList{"DATABASE", "SELECT name FROM pragma_table_info('ARTICOLI')"}
        << QStringLiteral("name\nID\nNOME\nDATA\nATTIVO\nPREZZO\nNOTE\n") << QString() << QString();
    QTest::newRow("--queries") << QStringList{"--queries", "DATABASE"}
                               << QStringLiteral(
                                      "qAttivi\tSELECT NOME FROM ARTICOLI WHERE ATTIVO = True ORDER BY NOME;\n"
                                      "qSpegniZ\tUPDATE ARTICOLI SET ATTIVO = False WHERE NOME LIKE 'z*'\n")
                               << QString() << QString();
    QTest::newRow("--tables") << QStringList{"DATABASE", "--tables"}
                              << QStringLiteral("ARTICOLI\tID\t4\t4\n"
                                                "ARTICOLI\tNOME\t10\t10\n"
                                                "ARTICOLI\tDATA\t8\t8\n"
                                                "ARTICOLI\tATTIVO\t1\t1\n"
                                                "ARTICOLI\tPREZZO\t7\t8\n"
                                                "ARTICOLI\tNOTE\t12\t0\n")
                              << QString() << QString();
}

void TestXdbsql::statements()
{
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    QFETCH(QString, checkSql);
    QFETCH(QString, checkValues);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = buildCatalogue(dir);
    args.replace(args.indexOf(QStringLiteral("DATABASE")), path);

    const Result r = runTool(args);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, expected);
    QCOMPARE(r.exitCode, 0);
    if (!checkSql.isEmpty())
        QCOMPARE(column(path, checkSql), checkValues);
}

void TestXdbsql::failingStatementChangesNothing_data()
{
    QTest::addColumn<QString>("sql");
    // Every row but the last one fits: the update fails on the last row it reaches.
    QTest::newRow("text too long on one row") << QStringLiteral("UPDATE ARTICOLI SET NOME = NOME & 'xy'");
    QTest::newRow("syntax error") << QStringLiteral("UPDATE ARTICOLI SET WHERE");
    QTest::newRow("missing table") << QStringLiteral("SELECT * FROM NESSUNA");
}

void TestXdbsql::failingStatementChangesNothing()
{
    QFETCH(QString, sql);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = buildCatalogue(dir);
    const QString before = dump(path);
    QVERIFY(before.contains(QStringLiteral("Pâtisserie")));

    const Result r = runTool({path, sql});
    QVERIFY(r.exitCode > 0);
    QVERIFY(!r.err.trimmed().isEmpty());
    QCOMPARE(r.out, QString());
    QCOMPARE(dump(path), before);
}

void TestXdbsql::standardInput()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = buildCatalogue(dir);

    // A failing line is reported with its number and the next lines still run.
    const Result r = runTool({path},
                             QStringLiteral("UPDATE ARTICOLI SET NOTE = 'y' WHERE ID >= 3\n"
                                            "\n"
                                            "SELEC nonsense\r\n"
                                            "SELECT ID, NOTE FROM ARTICOLI WHERE NOTE IS NOT NULL ORDER BY ID;\n")
                                 .toUtf8());
    QCOMPARE(r.out, QStringLiteral("2\nID\tNOTE\n2\tx\n3\ty\n4\ty\n"));
    QVERIFY2(r.err.startsWith(QStringLiteral("line 3: ")), qPrintable(r.err));
    QCOMPARE(r.err.count(u'\n'), 1);
    QVERIFY(r.exitCode > 0);

    // A database that does not exist is not created.
    const QString missing = dir.filePath(QStringLiteral("Manca.xdb"));
    const Result m = runTool({missing, QStringLiteral("SELECT 1")});
    QVERIFY(m.exitCode > 0);
    QVERIFY(!m.err.isEmpty());
    QVERIFY(!QFile::exists(missing));
}

// A join of a thousand rows with themselves gives a million rows: the tool prints them
// as it reads them, and its peak memory (VmHWM) stays far below what the rows would take
// if they were kept (some 150 MB). The peak is read while the tool is still at work,
// past nine tenths of its output, blocked on the pipe this test stops reading for the
// moment.
void TestXdbsql::millionRowsInLittleMemory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Grande.xdb"));
    {
        auto creato = db::Database::create(path);
        QVERIFY2(creato.ok(), qPrintable(creato.fault().text));
        auto database = std::move(creato).value();
        db::TableDef t;
        t.name = QStringLiteral("NUMERI");
        t.fields = {{QStringLiteral("ID"), db::dbLong, 4}, {QStringLiteral("NOME"), db::dbText, 50}};
        QVERIFY(database->createTable(t));
        QVERIFY(database->beginTrans());
        for (int i = 0; i < 1000; ++i)
            QVERIFY(database->execute(QStringLiteral("INSERT INTO NUMERI (ID, NOME) VALUES (%1, 'nome %1')").arg(i)));
        QVERIFY(database->commitTrans());
    }
    constexpr qint64 kRighe = 1000 * 1000;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Under AddressSanitizer freed memory is held back for a while: hold back little.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("quarantine_size_mb=1"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(XDBSQL_PATH),
            {path, QStringLiteral("SELECT A.ID, A.NOME, B.ID, B.NOME FROM NUMERI AS A, NUMERI AS B")});
    QVERIFY(p.waitForStarted());
    p.closeWriteChannel();
    qint64 righe = 0;
    QByteArray ultima;
    const auto leggi = [&] {
        const QByteArray dati = p.readAllStandardOutput();
        righe += dati.count('\n');
        ultima = (ultima + dati).right(64);
    };
    while (righe < kRighe * 9 / 10 && p.state() == QProcess::Running) {
        p.waitForReadyRead(1000);
        leggi();
    }
    QVERIFY2(p.state() == QProcess::Running, qPrintable(QString::fromUtf8(p.readAllStandardError())));
    // The rest of the output is far more than a pipe holds: the tool waits for it to be
    // read. Once it waits in its write on the pipe, whatever it keeps is kept.
    const auto inAttesaSullaPipe = [&p] {
        QFile wchan(QStringLiteral("/proc/%1/wchan").arg(p.processId()));
        if (wchan.open(QIODevice::ReadOnly) && wchan.readAll().contains("pipe_write"))
            return true;
        // Where the kernel hides the wait channel: a write on the standard output still
        // in progress (the call's number is the one of the machine the test runs on).
        QFile chiamata(QStringLiteral("/proc/%1/syscall").arg(p.processId()));
        return chiamata.open(QIODevice::ReadOnly)
               && chiamata.readAll().startsWith(QByteArray::number(SYS_write) + " 0x1 ");
    };
    // Polled without running the event loop, which would let QProcess read the pipe.
    const QDeadlineTimer limite(60000);
    while (!inAttesaSullaPipe() && p.state() == QProcess::Running && !limite.hasExpired())
        QThread::msleep(10);
    QVERIFY(inAttesaSullaPipe());
    qint64 piccoKb = -1;
    {
        QFile stato(QStringLiteral("/proc/%1/status").arg(p.processId()));
        QVERIFY(stato.open(QIODevice::ReadOnly));
        for (const QByteArray& riga : stato.readAll().split('\n'))
            if (riga.startsWith("VmHWM:"))
                piccoKb = riga.mid(6).trimmed().split(' ').first().toLongLong();
    }
    while (p.state() == QProcess::Running) {
        p.waitForReadyRead(1000);
        leggi();
    }
    p.waitForFinished();
    leggi();
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(righe, kRighe + 1); // and the header
    QVERIFY2(ultima.endsWith("999\tnome 999\t999\tnome 999\n"), ultima.constData());
    QVERIFY(piccoKb > 0);
    QVERIFY2(piccoKb < 64 * 1024, qPrintable(QStringLiteral("peak %1 kB").arg(piccoKb)));
}

// The engine's own records (the _jet_ tables: declared field sizes, saved queries) can
// be read but not changed, dropped or renamed by a statement; each attempt fails with a
// clear error and changes nothing.
void TestXdbsql::bookkeepingIsReadOnly()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = buildCatalogue(dir);
    const Result tables = runTool({QStringLiteral("--tables"), path});
    const Result queries = runTool({QStringLiteral("--queries"), path});
    QVERIFY(tables.out.contains(QStringLiteral("NOME\t10\t10")));
    for (const char* sql :
         {"DELETE FROM _jet_fields", "DROP TABLE _jet_queries", "UPDATE _jet_fields SET size = 255",
          "INSERT INTO _jet_queries (name, sql) VALUES ('x', 'SELECT 1')", "ALTER TABLE _jet_tables RENAME TO altro",
          "CREATE INDEX nuovo ON _jet_fields (size)", "ALTER TABLE ARTICOLI RENAME TO _jet_articoli",
          "ALTER TABLE ARTICOLI RENAME TO [_JET_articoli]", "ALTER TABLE ARTICOLI /* x */ RENAME TO \"_jet_x\""}) {
        const Result r = runTool({path, QString::fromLatin1(sql)});
        QVERIFY2(r.exitCode > 0, sql);
        QVERIFY2(r.err.contains(QLatin1String("read-only")), qPrintable(QLatin1String(sql) + u' ' + r.err));
    }
    QCOMPARE(runTool({QStringLiteral("--tables"), path}).out, tables.out);
    QCOMPARE(runTool({QStringLiteral("--queries"), path}).out, queries.out);
    // Reading them is allowed.
    const Result lettura = runTool({path, QStringLiteral("SELECT size FROM _jet_fields WHERE fld = 'NOME'")});
    QCOMPARE(lettura.out, QStringLiteral("size\n10\n"));
}

void TestXdbsql::hostileStatementsRefused_data()
{
    // Each hostile statement first, then what it would open the way to. DIR stands for
    // the fixture's folder.
    QTest::addColumn<QString>("statements");
    QTest::addColumn<QString>("words");
    QTest::newRow("writable_schema, then the schema rewritten")
        << QStringLiteral("PRAGMA writable_schema = 1\n"
                          "UPDATE sqlite_master SET sql = 'CREATE TABLE ARTICOLI (X)' WHERE name = 'ARTICOLI'\n"
                          "DELETE FROM sqlite_master WHERE type = 'index'")
        << QStringLiteral("pragma 'writable_schema'");
    QTest::newRow("schema_version") << QStringLiteral("PRAGMA schema_version = 99")
                                    << QStringLiteral("pragma 'schema_version'");
    QTest::newRow("no journal") << QStringLiteral("PRAGMA journal_mode = OFF")
                                << QStringLiteral("pragma 'journal_mode'");
    QTest::newRow("synchronous off") << QStringLiteral("PRAGMA main.synchronous = 0")
                                     << QStringLiteral("pragma 'synchronous'");
    QTest::newRow("fts3_tokenizer with a pointer, then a table using it")
        << QStringLiteral("SELECT fts3_tokenizer('simple', CAST('AAAAAAAA' AS BLOB))\n"
                          "CREATE VIRTUAL TABLE temp.V USING fts3(tokenize=simple)\n"
                          "INSERT INTO temp.V VALUES ('a b c')")
        << QStringLiteral("function 'fts3_tokenizer'");
    QTest::newRow("load_extension") << QStringLiteral("SELECT load_extension('DIR/libnessuna.so')")
                                    << QStringLiteral("function 'load_extension'");
    QTest::newRow("ATTACH of another file")
        << QStringLiteral("ATTACH DATABASE 'DIR/altro.xdb' AS ALTRO\nCREATE TABLE ALTRO.T (X INTEGER)")
        << QStringLiteral("another database file");
    QTest::newRow("VACUUM INTO") << QStringLiteral("VACUUM INTO 'DIR/copia.xdb'")
                                 << QStringLiteral("copy the database into another file");
    // Pragmas outside the list of those that read: each would change the connection or
    // the file (a heap limit closes the connection for the rest of the run).
    for (const char* pragma :
         {"hard_heap_limit = 300000", "soft_heap_limit = 1000", "query_only = 1", "cell_size_check = OFF",
          "temp_store_directory = 'DIR'", "foreign_keys = ON", "recursive_triggers = ON",
          "ignore_check_constraints = ON", "user_version = 5", "application_id = 7", "page_size = 1024",
          "auto_vacuum = FULL", "optimize", "user_version"}) {
        const QString testo = QString::fromLatin1(pragma);
        QTest::newRow(pragma) << QStringLiteral("PRAGMA ") + testo
                              << QStringLiteral("pragma '%1'").arg(testo.section(u' ', 0, 0));
    }
    QTest::newRow("a reading pragma given a value")
        << QStringLiteral("PRAGMA synchronous = FULL") << QStringLiteral("pragma 'synchronous' may only be read");
    QTest::newRow("pragma function outside the list")
        << QStringLiteral("SELECT * FROM pragma_user_version") << QStringLiteral("pragma 'user_version'");
    QTest::newRow("pragma function that writes")
        << QStringLiteral("SELECT * FROM pragma_optimize(65538)") << QStringLiteral("pragma 'optimize'");
}

// Statements that would damage the file, run code at an address they choose, load code
// or reach another file: each is refused with the engine's words (never a crash), and
// the file is as it was and whole, with nothing written beside it.
void TestXdbsql::hostileStatementsRefused()
{
    QFETCH(QString, statements);
    QFETCH(QString, words);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = buildCatalogue(dir);
    const QString before = dump(path);
    const QString tables = runTool({QStringLiteral("--tables"), path}).out;
    const QString queries = runTool({QStringLiteral("--queries"), path}).out;

    const Result r = runTool({path}, statements.replace(QStringLiteral("DIR"), dir.path()).toUtf8());
    QCOMPARE(r.exitCode, 1); // -1 for a crash
    QVERIFY2(r.err.startsWith(QStringLiteral("line 1: ")) && r.err.contains(words), qPrintable(r.err));

    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Catalogo.xdb")});
    QCOMPARE(dump(path), before);
    QCOMPARE(runTool({QStringLiteral("--tables"), path}).out, tables);
    QCOMPARE(runTool({QStringLiteral("--queries"), path}).out, queries);
    auto opened = db::Database::open(path);
    QVERIFY2(opened.ok(), qPrintable(opened.fault().text));
    QVERIFY2(opened.value()->checkIntegrity(), qPrintable(opened.value()->lastError()));
}

void TestXdbsql::damagedDefinitions_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("tree"); // the b-tree whose leaf page is damaged
    QTest::newRow("tables, their list") << "--tables"
                                        << "_jet_tables";
    QTest::newRow("tables, their fields") << "--tables"
                                          << "_jet_fields";
    QTest::newRow("queries") << "--queries"
                             << "_jet_queries";
}

// A damaged page among the definitions: the listing says so and ends with a failure,
// instead of printing a short list as if it were the whole one.
void TestXdbsql::damagedDefinitions()
{
    QFETCH(QString, option);
    QFETCH(QString, tree);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = buildCatalogue(dir);
    QCOMPARE(runTool({option, path}).exitCode, 0);
    QVERIFY(prova::danneggiaFoglia(path, tree));
    const Result r = runTool({option, path});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QLatin1String("malformed")), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestXdbsql)
#include "test_xdbsql.moc"
