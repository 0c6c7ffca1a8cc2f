// xdbsql run as a program on a small catalogue-like database: output format of
// selects and actions, saved queries by name, the listings, and that a failing
// statement leaves the database as it was.

#include "platform/engine.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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
    const QString path = dir.filePath(QStringLiteral("Catalogo.xdb"));
    QString err;
    auto database = db::Database::create(path, &err);
    if (!database)
        qFatal("create: %s", qPrintable(err));
    db::TableDef t;
    t.name = QStringLiteral("ARTICOLI");
    t.fields = {
        {QStringLiteral("ID"), db::dbLong, 4},
        {QStringLiteral("NOME"), db::dbText, 10},
        {QStringLiteral("DATA"), db::dbDate, 8},
        {QStringLiteral("ATTIVO"), db::dbBoolean, 1},
        {QStringLiteral("PREZZO"), db::dbDouble, 8},
        {QStringLiteral("NOTE"), db::dbMemo, 0},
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
    auto database = db::Database::open(path);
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
    QTest::newRow("--queries")
        << QStringList{"--queries", "DATABASE"}
        << QStringLiteral("qAttivi\tSELECT NOME FROM ARTICOLI WHERE ATTIVO = True ORDER BY NOME;\n"
                          "qSpegniZ\tUPDATE ARTICOLI SET ATTIVO = False WHERE NOME LIKE 'z*'\n")
        << QString() << QString();
    QTest::newRow("--tables")
        << QStringList{"DATABASE", "--tables"}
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
    const Result r = runTool({path}, QStringLiteral("UPDATE ARTICOLI SET NOTE = 'y' WHERE ID >= 3\n"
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

QTEST_GUILESS_MAIN(TestXdbsql)
#include "test_xdbsql.moc"
