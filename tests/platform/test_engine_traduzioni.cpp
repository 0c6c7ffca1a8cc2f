// The engine reuses a record set's translation while the saved queries it read stay
// the same: a saved query changed, created or removed through any connection is seen
// by the next record set at once.

#include "platform/engine.h"
#include "support/esito_prova.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace db;

namespace {

QString primo(Database& d, const QString& sql)
{
    auto rs = d.openRecordset(sql, dbOpenSnapshot);
    if (!rs)
        return QStringLiteral("ERROR");
    return rs->eof() ? QStringLiteral("EOF") : rs->value(0).toString();
}

} // namespace

class TestEngineTraduzioni : public QObject {
    Q_OBJECT
private slots:
    void queryCambiate()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("t.xdb"));
        VO_VALORE(auto a, Database::create(file));
        QVERIFY(a);
        QVERIFY(a->createTable({QStringLiteral("T"), 0, {{QStringLiteral("X"), dbLong}}, {}}));
        QVERIFY(a->createTable({QStringLiteral("W"), 0, {{QStringLiteral("X"), dbLong}}, {}}));
        QVERIFY(a->execute(QStringLiteral("INSERT INTO T ( X ) VALUES ( 1 )")));
        QVERIFY(a->execute(QStringLiteral("INSERT INTO W ( X ) VALUES ( 7 )")));
        QVERIFY(a->createQueryDef(QStringLiteral("Q"), QStringLiteral("SELECT X FROM T")));
        QVERIFY(a->createQueryDef(QStringLiteral("R"), QStringLiteral("SELECT X FROM Q")));
        const QString sql = QStringLiteral("SELECT X FROM R");
        QCOMPARE(primo(*a, sql), QString("1"));
        QCOMPARE(primo(*a, sql), QString("1"));

        // Another connection changes the nested query.
        VO_VALORE(auto b, Database::open(file));
        QVERIFY(b);
        QVERIFY(b->deleteQueryDef(QStringLiteral("Q")));
        QVERIFY(b->createQueryDef(QStringLiteral("Q"), QStringLiteral("SELECT X + 1 AS X FROM T")));
        QCOMPARE(primo(*a, sql), QString("2"));

        // The same connection removes it: the name is a query no more.
        QVERIFY(a->deleteQueryDef(QStringLiteral("Q")));
        QCOMPARE(primo(*a, sql), QString("ERROR"));
        // A query appearing again under a name looked up before is used.
        QVERIFY(b->createQueryDef(QStringLiteral("Q"), QStringLiteral("SELECT X FROM W")));
        QCOMPARE(primo(*a, sql), QString("7"));
    }
};

QTEST_MAIN(TestEngineTraduzioni)
#include "test_engine_traduzioni.moc"
