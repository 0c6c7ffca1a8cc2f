// The core's trace of skipped steps: silent unless asked for; when asked for, a step
// of a structure merge the target database refuses leaves a line naming the table and
// the engine's reason, and the merge says it was not complete.

#include "core/strutturadb.h"
#include "platform/engine.h"
#include "support/esito_prova.h"
#include "support/traccia.h"

#include <QTemporaryDir>
#include <QTest>

class TestTraccia : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The template has a table PREZZI; the target has a saved query of that name, so
    // the table cannot be made there.
    void saltaPassi()
    {
        static int n = 0;
        ++n;
        const QString modello = m_dir.filePath(QStringLiteral("modello%1.xdb").arg(n));
        const QString dest = m_dir.filePath(QStringLiteral("dest%1.xdb").arg(n));
        {
            VO_VALORE(auto m, db::Database::create(modello));
            VO_VALORE(auto d, db::Database::create(dest));
            QVERIFY(m && d);
            db::TableDef t;
            t.name = QStringLiteral("PREZZI");
            db::FieldDef f;
            f.name = QStringLiteral("IDPREZZO");
            f.type = db::dbLong;
            t.fields = {f};
            QVERIFY(m->createTable(t));
            QVERIFY(d->createQueryDef(QStringLiteral("PREZZI"), QStringLiteral("SELECT 1 AS UNO")));
        }
        bool ogniPasso = true;
        QVERIFY(AggiornaStrutturaDB(modello, dest, false, false, &ogniPasso).ok());
        QVERIFY(!ogniPasso);
    }

private slots:
    void spentaSenzaRichiesta()
    {
        verificaTracciaSpenta([this] { saltaPassi(); });
    }

    void ogniPassoSaltato()
    {
        RaccoltaTraccia traccia;
        RaccoltaTraccia::accendi();
        saltaPassi();
        const QStringList r = traccia.di("vo.core");
        QCOMPARE(r.size(), 1);
        QVERIFY2(r[0].startsWith(QLatin1String("a table not created")) && r[0].contains(QLatin1String("PREZZI"))
                     && r[0].size() > 40,
                 qPrintable(r[0]));
    }
};

QTEST_GUILESS_MAIN(TestTraccia)
#include "test_traccia.moc"
