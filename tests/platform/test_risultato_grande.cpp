// A result larger than the program may hold: a record set whose rows pass the budget
// fails to open with a fault of its own kind, having read no more than the budget, and
// the connection goes on; a check that needs one row reads one; a result can be
// measured against the budget without keeping it.

#include "platform/engine.h"
#include "platform/engine_misura.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace db;

namespace {

// A database whose table T holds `righe` rows, each with a text of `lunghezza` letters,
// and the saved query QCARTESIANO joining T with itself without a condition.
std::unique_ptr<Database> creaDatabase(const QString& percorso, int righe, int lunghezza)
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
        if (!d->execute(QStringLiteral("INSERT INTO T VALUES (%1, '%2')").arg(i).arg(QString(lunghezza, u'x'))))
            return nullptr;
    if (!d->commitTrans()
        || !d->createQueryDef(QStringLiteral("QCARTESIANO"),
                              QStringLiteral("SELECT A.ID, B.ID AS ID2, A.TESTO FROM T AS A, T AS B")))
        return nullptr;
    return d;
}

// Puts the default budget back whatever a test did.
struct BudgetDiProva {
    explicit BudgetDiProva(RecordsetBudget b) { setRecordsetBudget(b); }
    ~BudgetDiProva() { setRecordsetBudget({}); }
};

} // namespace

class TestRisultatoGrande : public QObject {
    Q_OBJECT

private slots:
    void budgetPredefinito()
    {
        setRecordsetBudget({});
        QCOMPARE(recordsetBudget().rows, qint64(2'000'000));
        QCOMPARE(recordsetBudget().bytes, qint64(512) << 20);
        // A part given as zero keeps its default.
        BudgetDiProva b({10, 0});
        QCOMPARE(recordsetBudget().rows, qint64(10));
        QCOMPARE(recordsetBudget().bytes, qint64(512) << 20);
    }

    // 40 rows joined with themselves: 1,600 rows of 41 to 2,000 letters' text.
    void oltreIlBudget_data()
    {
        QTest::addColumn<QString>("sorgente");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<qint64>("righe");
        QTest::addColumn<qint64>("byte");
        QTest::addColumn<bool>("apre");
        const qint64 molti = qint64(1) << 40;
        QTest::newRow("saved query, rows") << "QCARTESIANO" << int(dbOpenDynaset) << qint64(1000) << molti << false;
        QTest::newRow("saved query, rows just enough")
            << "QCARTESIANO" << int(dbOpenDynaset) << qint64(1600) << molti << true;
        QTest::newRow("text, forward-only, rows")
            << "SELECT * FROM T AS A, T AS B" << int(dbOpenForwardOnly) << qint64(1599) << molti << false;
        // About 1,600 x 4 KB of text in the set.
        QTest::newRow("saved query, bytes") << "QCARTESIANO" << int(dbOpenSnapshot) << molti << qint64(1) << false;
        QTest::newRow("saved query, bytes enough")
            << "QCARTESIANO" << int(dbOpenSnapshot) << molti << qint64(16'000'000) << true;
        QTest::newRow("table, rows") << "T" << int(dbOpenTable) << qint64(39) << molti << false;
    }
    void oltreIlBudget()
    {
        QFETCH(QString, sorgente);
        QFETCH(int, tipo);
        QFETCH(qint64, righe);
        QFETCH(qint64, byte);
        QFETCH(bool, apre);
        QTemporaryDir dir;
        auto d = creaDatabase(dir.filePath(QStringLiteral("g.xdb")), 40, 2000);
        QVERIFY(d);
        BudgetDiProva b({righe, byte});
        const qint64 prima = recordsetRowsRead();
        auto rs = d->openRecordset(sorgente, tipo);
        const qint64 lette = recordsetRowsRead() - prima;
        if (apre) {
            QVERIFY2(rs, qPrintable(d->lastError()));
            QVERIFY(rs->moveLast());
            QCOMPARE(rs->recordCount(), sorgente == QLatin1String("T") ? 40 : 1600);
            return;
        }
        QVERIFY(!rs);
        QCOMPARE(int(d->lastFault().kind), int(ErrorKind::TooLarge));
        QVERIFY2(d->lastError().contains(QStringLiteral("too large")), qPrintable(d->lastError()));
        // It stopped at the row that passed the budget.
        QVERIFY2(lette <= std::min(righe, qint64(1600)) + 1, qPrintable(QString::number(lette)));
        // The connection goes on as before.
        QVERIFY(d->execute(QStringLiteral("UPDATE T SET ID = ID WHERE ID = 0")));
        setRecordsetBudget({});
        QVERIFY(d->openRecordset(sorgente, tipo));
    }

    // A set that grows past the budget fails its requery with the same kind.
    void requeryOltreIlBudget()
    {
        QTemporaryDir dir;
        auto d = creaDatabase(dir.filePath(QStringLiteral("g.xdb")), 30, 10);
        QVERIFY(d);
        BudgetDiProva b({950, 0}); // 900 rows, then 961
        auto rs = d->openRecordset(QStringLiteral("QCARTESIANO"));
        QVERIFY(rs);
        QVERIFY(d->execute(QStringLiteral("INSERT INTO T VALUES (99, 'y')")));
        QVERIFY(!rs->requery());
        QCOMPARE(int(rs->lastFault().kind), int(ErrorKind::TooLarge));
    }

    // An existence test reads one row: here the second row of the result fails (a text
    // that is no JSON), so a read of more than one would fail.
    void unaRigaBasta()
    {
        QTemporaryDir dir;
        auto d = creaDatabase(dir.filePath(QStringLiteral("g.xdb")), 0, 0);
        QVERIFY(d);
        QVERIFY(d->execute(QStringLiteral("INSERT INTO T VALUES (1, '[1]')")));
        QVERIFY(d->execute(QStringLiteral("INSERT INTO T VALUES (2, '[')")));
        const QString sql = QStringLiteral("SELECT JSON(TESTO) AS J FROM T");
        QVERIFY(!d->openRecordset(sql, dbOpenForwardOnly));
        const Esito<bool> una = hasRows(*d, sql);
        QVERIFY2(una.ok(), qPrintable(una.fault().text));
        QVERIFY(una.value());

        const Esito<bool> nessuna = hasRows(*d, QStringLiteral("SELECT * FROM T WHERE ID = 5"));
        QVERIFY(nessuna.ok());
        QVERIFY(!nessuna.value());
        const Esito<bool> manca = hasRows(*d, QStringLiteral("SELECT * FROM NESSUNA"));
        QVERIFY(!manca.ok());
    }

    // A result measured against the budget without keeping it.
    void misuraSenzaTenere()
    {
        QTemporaryDir dir;
        auto d = creaDatabase(dir.filePath(QStringLiteral("g.xdb")), 40, 2000);
        QVERIFY(d);
        BudgetDiProva b({1000, 0});
        QVERIFY(fitsRecordset(*d, QStringLiteral("T")).ok());
        const Esito<void> grande = fitsRecordset(*d, QStringLiteral("QCARTESIANO"));
        QCOMPARE(int(grande.fault().kind), int(ErrorKind::TooLarge));
        setRecordsetBudget({0, 1'000'000});
        QCOMPARE(int(fitsRecordset(*d, QStringLiteral("QCARTESIANO")).fault().kind), int(ErrorKind::TooLarge));
        // Not a select: the statement's own fault, and nothing is run.
        const Esito<void> azione = fitsRecordset(*d, QStringLiteral("DELETE FROM T"));
        QVERIFY(!azione.ok());
        QVERIFY(azione.fault().kind != ErrorKind::TooLarge);
        QCOMPARE(d->openRecordset(QStringLiteral("T"))->recordCount() > 0, true);
    }
};

QTEST_GUILESS_MAIN(TestRisultatoGrande)
#include "test_risultato_grande.moc"
