// What one statement may make the engine do: a sort, a grouping or a duplicate check
// past the memory budget fails with the kind TooLarge before it reads a row, a check
// nobody waits for past its steps too, a saved query that would grow past the longest
// text is refused, and a statement that begins, ends or marks a transaction is refused
// while the engine's own transactions work. A write stopped inside the engine's
// transaction takes the transaction with it, and nothing is written after it.

#include "platform/engine.h"
#include "platform/engine_misura.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace db;

namespace {

// Runs `caso` in a child process of its own, so that its memory is measured alone: its
// exit code (what `caso` returned, -1 when it did not end by itself) and the highest its
// resident memory went, in bytes.
template <class F> int inUnFiglio(F caso, qint64* picco)
{
    const pid_t figlio = fork();
    if (figlio == 0)
        _exit(caso());
    int stato = 0;
    struct rusage uso {};
    if (figlio < 0 || wait4(figlio, &stato, 0, &uso) != figlio)
        return -1;
    *picco = qint64(uso.ru_maxrss) * 1024;
    return WIFEXITED(stato) ? WEXITSTATUS(stato) : -1;
}

// A database whose table T holds `righe` rows, each with a text of 200 letters, and the
// saved queries of `query` (name, text).
std::unique_ptr<Database> creaDatabase(const QString& percorso, int righe,
                                       const QVector<QPair<QString, QString>>& query = {})
{
    auto creato = Database::create(percorso);
    if (!creato.ok())
        return nullptr;
    auto d = std::move(creato).value();
    TableDef t;
    t.name = QStringLiteral("T");
    t.fields = {{QStringLiteral("ID"), dbLong}, {QStringLiteral("TESTO"), dbMemo}};
    if (!d->createTable(t) || !d->beginTrans())
        return nullptr;
    for (int i = 0; i < righe; ++i)
        if (!d->execute(QStringLiteral("INSERT INTO T VALUES (%1, '%2%3')")
                            .arg(QString::number(i), QString(190, u'x'), QString::number(1000000000 + i))))
            return nullptr;
    if (!d->commitTrans())
        return nullptr;
    for (const auto& [nome, testo] : query)
        if (!d->createQueryDef(nome, testo))
            return nullptr;
    return d;
}

// Puts the default budgets back whatever a test did.
struct BudgetDiProva {
    explicit BudgetDiProva(StatementBudget b) { setStatementBudget(b); }
    ~BudgetDiProva() { setStatementBudget({}); }
};

qint64 righe(Database& d, const QString& sql)
{
    const std::optional<QVariant> n = d.nativeValue(sql);
    return n ? n->toLongLong() : -1;
}

} // namespace

class TestLavoroLimitato : public QObject {
    Q_OBJECT

private slots:
    void budgetPredefinito()
    {
        setStatementBudget({});
        QCOMPARE(statementBudget().memory, qint64(256) << 20);
        QCOMPARE(statementBudget().steps, qint64(2'000'000'000));
        BudgetDiProva b({0, 10});
        QCOMPARE(statementBudget().memory, qint64(256) << 20);
        QCOMPARE(statementBudget().steps, qint64(10));
    }

    // 300 rows of 200 letters joined with themselves three times without a condition:
    // 27 million rows, gigabytes once sorted, grouped or freed of duplicates. Each is
    // read as the program reads a saved query: a record set, an existence check, a
    // result measured against the record set's budget.
    void oltreLaMemoria_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("lettura");
        QTest::addColumn<qint64>("memoria");
        const QString da = QStringLiteral(" FROM T AS A, T AS B, T AS C");
        const qint64 poca = qint64(64) << 20;
        QTest::newRow("sorted, record set, default budget")
            << QStringLiteral("SELECT A.TESTO & B.TESTO AS X") + da + QStringLiteral(" ORDER BY 1") << "record set"
            << qint64(0);
        QTest::newRow("sorted by the program, existence check")
            << QStringLiteral("SELECT * FROM QOSTILE ORDER BY X") << "exists" << poca;
        QTest::newRow("grouped, measured") << QStringLiteral("SELECT A.TESTO & B.ID & C.ID AS X, Count(*) AS N") + da
                                                  + QStringLiteral(" GROUP BY A.TESTO & B.ID & C.ID")
                                           << "measured" << poca;
        QTest::newRow("distinct, counted")
            << QStringLiteral("SELECT Count(*) AS N FROM (SELECT DISTINCT A.TESTO & B.ID & C.ID AS X") + da
                   + QStringLiteral(")")
            << "exists" << poca;
        QTest::newRow("union, record set") << QStringLiteral("SELECT A.TESTO & B.ID & C.ID AS X") + da
                                                  + QStringLiteral(" UNION SELECT A.TESTO & C.ID & B.ID") + da
                                           << "record set" << poca;
    }
    void oltreLaMemoria()
    {
        QFETCH(QString, testo);
        QFETCH(QString, lettura);
        QFETCH(qint64, memoria);
        QTemporaryDir dir;
        const QString percorso = dir.filePath(QStringLiteral("g.xdb"));
        QVERIFY(creaDatabase(percorso, 300,
                             {{QStringLiteral("QOSTILE"), QStringLiteral("SELECT A.TESTO & B.TESTO & C.TESTO AS X "
                                                                         "FROM T AS A, T AS B, T AS C")}}));
        qint64 picco = 0;
        QString parole;
        const int esito = inUnFiglio(
            [&] {
                auto aperto = Database::open(percorso);
                if (!aperto.ok())
                    return 10;
                Database& d = *aperto.value();
                setStatementBudget({memoria, 0});
                Fault f;
                if (lettura == QLatin1String("record set")) {
                    if (d.openRecordset(testo, dbOpenSnapshot))
                        return 11;
                    f = d.lastFault();
                } else if (lettura == QLatin1String("exists")) {
                    f = hasRows(d, testo).fault();
                } else {
                    f = fitsRecordset(d, testo).fault();
                }
                if (f.kind != ErrorKind::TooLarge)
                    return 12;
                if (!f.text.contains(QStringLiteral("%1 MB of memory").arg(statementBudget().memory >> 20)))
                    return 13;
                // The connection goes on.
                if (righe(d, QStringLiteral("SELECT count(*) FROM T")) != 300
                    || !d.execute(QStringLiteral("UPDATE T SET ID = ID WHERE ID = 0")))
                    return 14;
                return 0;
            },
            &picco);
        QCOMPARE(esito, 0);
        // Stopped well before the machine's memory: the budget and what the process
        // holds besides.
        QVERIFY2(picco < (qint64(1) << 30), qPrintable(QString::number(picco)));
        qInfo() << "at most" << (picco >> 20) << "MB";
    }

    // A statement nobody waits for is bounded in steps as well; one that fits runs.
    void passiDiUnControllo()
    {
        QTemporaryDir dir;
        auto d = creaDatabase(dir.filePath(QStringLiteral("g.xdb")), 300);
        QVERIFY(d);
        BudgetDiProva b({0, 20'000'000});
        const QString conta = QStringLiteral("SELECT Count(*) AS N FROM T AS A, T AS B, T AS C");
        {
            const UnattendedStatements nonAttese;
            const Esito<bool> lungo = hasRows(*d, conta);
            QCOMPARE(int(lungo.fault().kind), int(ErrorKind::TooLarge));
            QVERIFY2(lungo.fault().text.contains(QStringLiteral("20 million steps")), qPrintable(lungo.fault().text));
            const Esito<bool> breve = hasRows(*d, QStringLiteral("SELECT Count(*) AS N FROM T AS A, T AS B"));
            QVERIFY2(breve.ok(), qPrintable(breve.fault().text));
        }
        // Outside the scope the steps are not counted: the same count over fewer rows
        // (90,000 of them, some hundred thousand steps) runs with a bound below it.
        setStatementBudget({0, 1000});
        const Esito<bool> atteso = hasRows(*d, QStringLiteral("SELECT Count(*) AS N FROM T AS A, T AS B"));
        QVERIFY2(atteso.ok(), qPrintable(atteso.fault().text));
    }

    // 32 saved queries, each joining the next with itself: the text would double 32
    // times. Refused with the engine's words however it is run; a short chain runs.
    void catenaCheRaddoppia()
    {
        QVector<QPair<QString, QString>> query;
        for (int i = 1; i <= 32; ++i)
            query.append({QStringLiteral("Q%1").arg(i), QStringLiteral("SELECT A.ID FROM Q%1 AS A, Q%1 AS B, T AS C "
                                                                       "WHERE A.ID = C.ID AND B.ID = C.ID")
                                                            .arg(i + 1)});
        query.append({QStringLiteral("Q33"), QStringLiteral("SELECT ID FROM T")});
        QTemporaryDir dir;
        auto d = creaDatabase(dir.filePath(QStringLiteral("g.xdb")), 2, query);
        QVERIFY(d);
        QElapsedTimer tempo;
        tempo.start();
        QVERIFY(!d->openRecordset(QStringLiteral("Q1")));
        QCOMPARE(int(d->lastFault().kind), int(ErrorKind::TooLarge));
        QVERIFY2(d->lastError().contains(QStringLiteral("many times over")), qPrintable(d->lastError()));
        QCOMPARE(int(hasRows(*d, QStringLiteral("SELECT * FROM Q1")).fault().kind), int(ErrorKind::TooLarge));
        QVERIFY(!d->execute(QStringLiteral("DELETE FROM T WHERE ID IN (SELECT ID FROM Q2)")));
        QCOMPARE(int(d->lastFault().kind), int(ErrorKind::TooLarge));
        qInfo() << "three refusals in" << tempo.elapsed() << "ms";
        // Five levels: 32 copies of T, two rows.
        auto rs = d->openRecordset(QStringLiteral("Q28"));
        QVERIFY2(rs, qPrintable(d->lastError()));
        QVERIFY(rs->moveLast());
        QCOMPARE(rs->recordCount(), 2);
    }

    // Statements that begin, end or mark a transaction, as a caller's text and as a saved
    // query run by its name, inside the engine's transaction: refused, and the engine's
    // transaction is whole (its rollback undoes, its commit keeps).
    void transazioniRifiutate_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<bool>("perNome");
        QTest::addColumn<bool>("conferma");
        const char* const testi[] = {"COMMIT",
                                     "END",
                                     "COMMIT TRANSACTION;",
                                     "ROLLBACK",
                                     "BEGIN",
                                     "BEGIN IMMEDIATE",
                                     "SAVEPOINT jettrans0",
                                     "RELEASE jettrans0",
                                     "ROLLBACK TO jetdef",
                                     "RELEASE SAVEPOINT x"};
        for (const char* testo : testi)
            for (const bool perNome : {false, true})
                QTest::addRow("%s%s", testo, perNome ? ", saved query" : "")
                    << QString::fromLatin1(testo) << perNome << (testo[0] != 'R');
    }
    void transazioniRifiutate()
    {
        QFETCH(QString, testo);
        QFETCH(bool, perNome);
        QFETCH(bool, conferma);
        QTemporaryDir dir;
        auto d = creaDatabase(dir.filePath(QStringLiteral("g.xdb")), 1, {{QStringLiteral("QAggIDDITTA"), testo}});
        QVERIFY(d);
        QVERIFY(d->beginTrans());
        QVERIFY(d->execute(QStringLiteral("INSERT INTO T (ID) VALUES (7)")));
        QVERIFY(!d->execute(perNome ? QStringLiteral("QAggIDDITTA") : testo));
        QCOMPARE(int(d->lastFault().kind), int(ErrorKind::Refused));
        QVERIFY2(d->lastError().contains(QStringLiteral("transaction")), qPrintable(d->lastError()));
        QVERIFY(!d->openRecordset(perNome ? QStringLiteral("QAggIDDITTA") : testo));
        if (perNome) {
            // Read as a table, the saved query is refused the same way, in the same words.
            QVERIFY(!d->openRecordset(QStringLiteral("SELECT * FROM T, QAggIDDITTA AS Q ORDER BY 1")));
            QCOMPARE(int(d->lastFault().kind), int(ErrorKind::Refused));
            QCOMPARE(d->lastFault().code & 0xff, SQLITE_AUTH);
            QVERIFY2(d->lastError().contains(QStringLiteral("QAggIDDITTA"))
                         && d->lastError().contains(QStringLiteral("may not begin, end or mark a transaction")),
                     qPrintable(d->lastError()));
        }
        QVERIFY(d->execute(QStringLiteral("INSERT INTO T (ID) VALUES (8)")));
        if (conferma)
            QVERIFY(d->commitTrans());
        else
            QVERIFY(d->rollback());
        QCOMPARE(righe(*d, QStringLiteral("SELECT count(*) FROM T")), qint64(conferma ? 3 : 1));
        // The engine's own transactions and savepoints still work.
        QVERIFY(d->beginTrans());
        QVERIFY(d->beginTrans());
        QVERIFY(d->createQueryDef(QStringLiteral("QALTRA"), QStringLiteral("SELECT ID FROM T")));
        QVERIFY(d->commitTrans());
        QVERIFY(d->rollback());
        QVERIFY(!d->queryDef(QStringLiteral("QALTRA")));
    }

    // A write stopped past its budget inside the engine's transaction: SQLite undoes the
    // whole transaction, so the engine writes nothing more until its rollback, and its
    // commit says the work was not kept.
    void transazionePersa()
    {
        QTemporaryDir dir;
        auto d = creaDatabase(dir.filePath(QStringLiteral("g.xdb")), 300);
        QVERIFY(d);
        BudgetDiProva b({qint64(32) << 20, 0});
        for (const bool conferma : {true, false}) {
            QVERIFY(d->beginTrans());
            QVERIFY(d->beginTrans());
            QVERIFY(d->execute(QStringLiteral("INSERT INTO T (ID) VALUES (1000)")));
            QVERIFY(!d->execute(QStringLiteral("UPDATE T SET ID = ID + 1 WHERE TESTO IN (SELECT A.TESTO & B.TESTO "
                                               "FROM T AS A, T AS B, T AS C ORDER BY 1)")));
            QCOMPARE(int(d->lastFault().kind), int(ErrorKind::TooLarge));
            // Reads go on; writes are refused, the engine's own included.
            QCOMPARE(righe(*d, QStringLiteral("SELECT count(*) FROM T")), qint64(300));
            QVERIFY(!d->execute(QStringLiteral("INSERT INTO T (ID) VALUES (1001)")));
            QVERIFY2(d->lastError().contains(QStringLiteral("transaction")), qPrintable(d->lastError()));
            QVERIFY(!d->createQueryDef(QStringLiteral("QNUOVA"), QStringLiteral("SELECT ID FROM T")));
            QVERIFY(!d->beginTrans());
            if (conferma) {
                QVERIFY(!d->commitTrans());
                QVERIFY(!d->commitTrans());
            } else {
                QVERIFY(d->rollback());
                QVERIFY(d->rollback());
            }
            QVERIFY(!d->commitTrans()); // no transaction is left
            QCOMPARE(righe(*d, QStringLiteral("SELECT count(*) FROM T WHERE ID >= 1000")), qint64(0));
            QVERIFY(!d->queryDef(QStringLiteral("QNUOVA")));
            // Afterwards the connection writes as before.
            QVERIFY(d->execute(QStringLiteral("UPDATE T SET ID = ID WHERE ID = 0")));
        }
    }
};

QTEST_GUILESS_MAIN(TestLavoroLimitato)
#include "test_lavoro_limitato.moc"
