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

// Runs the engine against real database files in one temporary directory, which lives as long as
// the test object, so every database gets a file name of its own. The conversion cases write a
// value through a record set, save the record and read the field back with a separate query. The
// other tests compare an open record set with a plain read, make one connection wait for another,
// and open the file with SQLite directly to read and clear its stamp. The conversion, waiting and
// stamp tests share the table built by the helper; the comparison test builds its own.
class TestEngineValori : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Gives null when the file, the table or either index can't be made, so callers check the
    // result before using it.
    std::unique_ptr<Database> crea(const QString& nome)
    {
        VO_VALORE_O(auto d, Database::create(m_dir.filePath(nome)), {});
        if (!d)
            return nullptr;
        TableDef t;
        t.name = "T";
        // X holds at most 4 characters, which makes the "abcd" case an exact fit.
        t.fields = {{"ID", dbLong},  {"L", dbLong}, {"I", dbInteger},       {"B", dbByte},   {"R", dbDouble},
                    {"S", dbSingle}, {"D", dbDate}, {"X", dbText, 4, true}, {"Y", dbBoolean}};
        // The second index is on a text field, so the stamp test has a text index in its file.
        if (!d->createTable(t) || !d->createIndex("T", {"PrimaryKey", {"ID"}, true, true})
            || !d->createIndex("T", {"X", {"X"}, false, false}))
            return nullptr;
        return d;
    }

private slots:
    // A row gives the field, the value written, the result expected from setValue and the value
    // expected on reading back. Refused rows expect null, because the new record's field was never
    // filled. Row names must stay distinct, since the database file name is made from them.
    void conversioni_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QVariant>("valore");
        QTest::addColumn<bool>("accettato");
        QTest::addColumn<QVariant>("letto");
        QTest::newRow("long as text") << "L" << QVariant("40000") << true << QVariant(40000);
        QTest::newRow("long top") << "L" << QVariant("2147483647") << true << QVariant(2147483647);
        // One above the top of a 32-bit whole number (2147483647), so it is passed as a 64-bit
        // value; the next case is one below the bottom, given as text.
        QTest::newRow("long beyond") << "L" << QVariant(qint64(2147483648LL)) << false << QVariant();
        QTest::newRow("long below") << "L" << QVariant("-2147483649") << false << QVariant();
        QTest::newRow("long text") << "L" << QVariant("abc") << false << QVariant();
        QTest::newRow("long empty text") << "L" << QVariant("") << false << QVariant();
        // Ties go to the even neighbour: 2.5 gives 2, where rounding half up would give 3, and 3.5
        // gives 4. The second value is text, so the same rounding is checked after parsing.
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
        // A single ends near 3.4e38, so 1e39 has no finite value there although it is an ordinary
        // double.
        QTest::newRow("single huge") << "S" << QVariant(1e39) << false << QVariant();
        // The date is given and read back as a day number whose fraction is the time of day, .5
        // being noon.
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
        // The error must name the field that refused the value, not just be present.
        if (!accettato)
            QVERIFY(!rs->lastError().isEmpty() && rs->lastError().contains(campo));
        // A refused value must not spoil the pending record: it is still saved, with ID set and
        // the tested field null.
        QVERIFY2(rs->update(), qPrintable(rs->lastError()));
        auto r = d->openRecordset("SELECT " + campo + " FROM T", dbOpenSnapshot);
        QVERIFY(r && !r->eof());
        // Null is checked apart because the comparison below works on text, where a null and an
        // empty string are equal.
        if (letto.isNull())
            QVERIFY(r->value(0).isNull());
        else
            QCOMPARE(r->value(0).toString(), letto.toString());
        // On an edit a refused value leaves the field as it was.
        if (!accettato) {
            // The field was null after the refused insert, so it is first set to 1; otherwise a
            // field wrongly cleared by the refusal would look the same as one left alone.
            QVERIFY(d->execute("UPDATE T SET " + campo + " = 1"));
            auto e = d->openRecordset("T", dbOpenDynaset);
            QVERIFY(e && e->edit());
            QVERIFY(!e->setValue(campo, valore));
            QVERIFY(e->update());
            auto x = d->openRecordset("SELECT " + campo + " FROM T", dbOpenSnapshot);
            QCOMPARE(x->value(0).toString(), campo == "X" ? QStringLiteral("1") : QString::number(1));
        }
    }

    // A record set gives every value as a plain read of the same statement gives it,
    // kind, size and null-ness included (an empty blob reads as a null byte array), before
    // and after rows of it are written or deleted through the set.
    void valoriDelInsieme()
    {
        VO_VALORE(auto d, Database::create(m_dir.filePath("insieme.xdb")));
        QVERIFY(d);
        TableDef t;
        t.name = "V";
        t.fields = {{"ID", dbLong},   {"L", dbLong}, {"R", dbDouble},
                    {"Y", dbBoolean}, {"X", dbMemo}, {"B", dbLongBinary}};
        QVERIFY(d->createTable(t) && d->createIndex("V", {"PrimaryKey", {"ID"}, true, true}));
        // The rows cover non-ASCII text, zero bytes inside a blob (hence the explicit length 2),
        // the lowest int, empty text and blob, a row of nulls, and long values such as a
        // 70,000-byte blob.
        const QList<QVariantList> righe{
            {1, 7, 1.5, true, QString::fromUtf8("\xc3\xa0\xc3\xa9\xe2\x82\xac text"), QByteArray("\0\1", 2)},
            {2, INT_MIN, -0.25, false, QString(""), QByteArray("")},
            {3, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
            {4, 0, 0.0, false, QString(200, u'x'), QByteArray(70'000, 'b')},
            {5, 1, 1e300, true, QString(20'000, QChar(0xFC)), QByteArray(1, '\0')},
        };
        auto rs = d->openRecordset("V", dbOpenTable);
        QVERIFY(rs);
        for (const QVariantList& riga : righe) {
            QVERIFY(rs->addNew());
            // Nulls are skipped rather than written, so row 3 is saved with only its ID set. The
            // position in the list is also the field's position in the table.
            for (int k = 0; k < riga.size(); ++k)
                if (!riga[k].isNull())
                    QVERIFY2(rs->setValue(k, riga[k]), qPrintable(rs->lastError()));
            QVERIFY2(rs->update(), qPrintable(rs->lastError()));
        }
        // G is already 10000000000 for ID 1, beyond 32 bits, so a computed column checks the wider
        // kind too. Rows are compared by position, which is why the order by ID is needed.
        const QString sorgente = "SELECT ID, L, R, Y, X, B, ID * 10000000000 AS G FROM V ORDER BY ID";
        auto insieme = d->openRecordset(sorgente, dbOpenDynaset);
        QVERIFY(insieme);
        // Returns an empty string when all agree, otherwise the first difference, with the set's
        // type named before the plain read's. The plain read is made afresh on each call while the
        // record set stays the same open one, so later calls show whether it kept up with its own
        // changes.
        const auto confronta = [&] {
            QList<QVariantList> attese;
            if (!d->forEachRow(sorgente, {}, [&](const QVariantList& v) {
                    attese << v;
                    return true;
                }))
                return QStringLiteral("the plain read failed: ") + d->lastError();
            if (insieme->recordCount() != attese.size())
                return QStringLiteral("%1 rows against %2").arg(insieme->recordCount()).arg(attese.size());
            insieme->moveFirst();
            for (int r = 0; r < attese.size(); ++r, insieme->moveNext()) {
                for (int k = 0; k < attese[r].size(); ++k) {
                    const QVariant a = attese[r][k];
                    const QVariant v = insieme->value(k);
                    // Two byte arrays compare equal when one is null and the other merely empty,
                    // so their null-ness is compared separately.
                    const bool nulloUguale = a.typeId() != QMetaType::QByteArray
                                             || a.toByteArray().isNull() == v.toByteArray().isNull();
                    if (a.typeId() != v.typeId() || a != v || a.isNull() != v.isNull() || !nulloUguale)
                        return QStringLiteral("row %1 column %2: %3 against %4")
                            .arg(r)
                            .arg(k)
                            .arg(QString::fromLatin1(v.typeName()), QString::fromLatin1(a.typeName()));
                }
            }
            return QString();
        };
        QString diversi = confronta();
        QVERIFY2(diversi.isEmpty(), qPrintable(diversi));
        // A row written through the set, one deleted before the last: the others as read.
        QVERIFY(insieme->moveFirst() && insieme->move(1) && insieme->edit());
        QVERIFY(insieme->setValue("X", QStringLiteral("nuovo")) && insieme->update());
        // Removes ID 4, the fourth of five rows, so ID 5 has to move up to position 3 and still
        // give its own values.
        QVERIFY(insieme->moveFirst() && insieme->move(3) && insieme->deleteRow());
        diversi = confronta();
        QVERIFY2(diversi.isEmpty(), qPrintable(diversi));
        QVERIFY(insieme->moveFirst() && insieme->move(1));
        QCOMPARE(insieme->value("X").toString(), QStringLiteral("nuovo"));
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
        // Everything runs on one thread, so this commit can happen only if the waiting write below
        // lets events run. If it blocked without doing so, the transaction would stay open for the
        // whole wait.
        QTimer::singleShot(300, [&] { QVERIFY(a->commitTrans()); });
        QElapsedTimer t;
        t.start();
        QVERIFY2(b->execute("INSERT INTO T (ID) VALUES (2)"), qPrintable(b->lastError()));
        // The clock starts after the timer is set, so the bound sits below 300 ms; a write that
        // didn't wait would finish far sooner.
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
        // Reads the stamp past the engine, giving -1 when there is none, and then empties the
        // table that holds it. Each call therefore checks and resets: the file is left unstamped
        // for the next opening.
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
        // 'A' was inserted second, so finding it first shows the sort at work and not the
        // insertion order.
        QCOMPARE(rs->value(0).toString(), QStringLiteral("A"));
        // The engine's own _jet_meta table must not show up among the user's tables.
        QCOMPARE(d->tableNames().value(), QStringList{"T"});
        // Closes the engine's connection before the file is opened directly again.
        d.reset();
        QCOMPARE(stamp(), text::kCollationVersion); // stamped again on opening
    }
};

QTEST_MAIN(TestEngineValori)
#include "test_engine_valori.moc"
