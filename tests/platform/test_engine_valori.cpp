// What a record set does with a value written into a field: numbers given as text, the
// range of each whole-number type, half-to-even rounding, refusals that leave the field
// as it was; a write waiting for another connection's transaction; the text order's
// version stamp.

#include "platform/engine.h"
#include "platform/engine_text.h"
#include "support/esito_prova.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace db;

class TestEngineValori : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    std::unique_ptr<Database> crea(const QString& nome)
    {
        VO_VALORE_O(auto d, Database::create(m_dir.filePath(nome)), {});
        if (!d)
            return nullptr;
        TableDef t;
        t.name = "T";
        t.fields = {{"ID", dbLong},  {"L", dbLong}, {"I", dbInteger},       {"B", dbByte},   {"R", dbDouble},
                    {"S", dbSingle}, {"D", dbDate}, {"X", dbText, 4, true}, {"Y", dbBoolean}};
        if (!d->createTable(t) || !d->createIndex("T", {"PrimaryKey", {"ID"}, true, true})
            || !d->createIndex("T", {"X", {"X"}, false, false}))
            return nullptr;
        return d;
    }

private slots:
    void conversioni_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QVariant>("valore");
        QTest::addColumn<bool>("accettato");
        QTest::addColumn<QVariant>("letto");
        QTest::newRow("long as text") << "L" << QVariant("40000") << true << QVariant(40000);
        QTest::newRow("long top") << "L" << QVariant("2147483647") << true << QVariant(2147483647);
        QTest::newRow("long beyond") << "L" << QVariant(qint64(2147483648LL)) << false << QVariant();
        QTest::newRow("long below") << "L" << QVariant("-2147483649") << false << QVariant();
        QTest::newRow("long text") << "L" << QVariant("abc") << false << QVariant();
        QTest::newRow("long empty text") << "L" << QVariant("") << false << QVariant();
        QTest::newRow("long half even 2.5") << "L" << QVariant(2.5) << true << QVariant(2);
        QTest::newRow("long half even 3.5") << "L" << QVariant("3.5") << true << QVariant(4);
        QTest::newRow("integer 32767") << "I" << QVariant(32767) << true << QVariant(32767);
        QTest::newRow("integer 40000") << "I" << QVariant("40000") << false << QVariant();
        QTest::newRow("integer -32768") << "I" << QVariant(-32768) << true << QVariant(-32768);
        QTest::newRow("byte 255") << "B" << QVariant(255) << true << QVariant(255);
        QTest::newRow("byte 256") << "B" << QVariant(256) << false << QVariant();
        QTest::newRow("byte -1") << "B" << QVariant("-1") << false << QVariant();
        QTest::newRow("double text point") << "R" << QVariant("1.25") << true << QVariant(1.25);
        QTest::newRow("double comma") << "R" << QVariant("1,25") << false << QVariant();
        QTest::newRow("single huge") << "S" << QVariant(1e39) << false << QVariant();
        QTest::newRow("date serial text") << "D" << QVariant("41005.5") << true << QVariant(41005.5);
        QTest::newRow("date out of range") << "D" << QVariant(3e6) << false << QVariant();
        QTest::newRow("text fits") << "X" << QVariant("abcd") << true << QVariant("abcd");
        QTest::newRow("null") << "L" << QVariant() << true << QVariant();
    }
    void conversioni()
    {
        QFETCH(QString, campo);
        QFETCH(QVariant, valore);
        QFETCH(bool, accettato);
        QFETCH(QVariant, letto);
        auto d = crea(QStringLiteral("c_%1.xdb").arg(QTest::currentDataTag()).replace(u' ', u'_'));
        QVERIFY(d);
        auto rs = d->openRecordset("T", dbOpenTable);
        QVERIFY(rs && rs->addNew());
        QVERIFY(rs->setValue("ID", 1));
        QCOMPARE(rs->setValue(campo, valore), accettato);
        if (!accettato)
            QVERIFY(!rs->lastError().isEmpty() && rs->lastError().contains(campo));
        QVERIFY2(rs->update(), qPrintable(rs->lastError()));
        auto r = d->openRecordset("SELECT " + campo + " FROM T", dbOpenSnapshot);
        QVERIFY(r && !r->eof());
        if (letto.isNull())
            QVERIFY(r->value(0).isNull());
        else
            QCOMPARE(r->value(0).toString(), letto.toString());
        // On an edit a refused value leaves the field as it was.
        if (!accettato) {
            QVERIFY(d->execute("UPDATE T SET " + campo + " = 1"));
            auto e = d->openRecordset("T", dbOpenDynaset);
            QVERIFY(e && e->edit());
            QVERIFY(!e->setValue(campo, valore));
            QVERIFY(e->update());
            auto x = d->openRecordset("SELECT " + campo + " FROM T", dbOpenSnapshot);
            QCOMPARE(x->value(0).toString(), campo == "X" ? QStringLiteral("1") : QString::number(1));
        }
    }

    // A write on one connection waits while another connection of the program holds a
    // transaction that ends when the program's events run.
    void attesaTraConnessioni()
    {
        auto a = crea("attesa.xdb");
        QVERIFY(a);
        VO_VALORE(auto b, Database::open(m_dir.filePath("attesa.xdb")));
        QVERIFY(b);
        QVERIFY(a->beginTrans());
        QVERIFY(a->execute("INSERT INTO T (ID) VALUES (1)"));
        QTimer::singleShot(300, [&] { QVERIFY(a->commitTrans()); });
        QElapsedTimer t;
        t.start();
        QVERIFY2(b->execute("INSERT INTO T (ID) VALUES (2)"), qPrintable(b->lastError()));
        QVERIFY(t.elapsed() >= 250);
        auto r = b->openRecordset("SELECT Count(*) FROM T", dbOpenSnapshot);
        QCOMPARE(r->value(0).toInt(), 2);
    }

    // A file without the text order's stamp gets its text indexes rebuilt and stamped.
    void timbroOrdinamento()
    {
        const QString p = m_dir.filePath("timbro.xdb");
        {
            auto d = crea("timbro.xdb");
            QVERIFY(d);
            QVERIFY(d->execute("INSERT INTO T (ID, X) VALUES (1, 'b')"));
            QVERIFY(d->execute("INSERT INTO T (ID, X) VALUES (2, 'A')"));
        }
        auto stamp = [&] {
            sqlite3* h = nullptr;
            sqlite3_open_v2(QFile::encodeName(p).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_stmt* st = nullptr;
            int v = -1;
            if (sqlite3_prepare_v2(h, "SELECT value FROM _jet_meta WHERE key = 'collation'", -1, &st, nullptr)
                    == SQLITE_OK
                && sqlite3_step(st) == SQLITE_ROW)
                v = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
            sqlite3_exec(h, "DELETE FROM _jet_meta", nullptr, nullptr, nullptr);
            sqlite3_close(h);
            return v;
        };
        QCOMPARE(stamp(), text::kCollationVersion); // stamped when created; now removed
        VO_VALORE(auto d, Database::open(p));
        QVERIFY(d);
        auto rs = d->openRecordset("SELECT X FROM T ORDER BY X", dbOpenSnapshot);
        QCOMPARE(rs->value(0).toString(), QStringLiteral("A"));
        QCOMPARE(d->tableNames().value(), QStringList{"T"});
        d.reset();
        QCOMPARE(stamp(), text::kCollationVersion); // stamped again on opening
    }
};

QTEST_MAIN(TestEngineValori)
#include "test_engine_valori.moc"
