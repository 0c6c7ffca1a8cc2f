// The personal list's trace of skipped steps: silent unless asked for; when asked for,
// the competitors' firms it cannot read leave a line naming the database and the
// reason, whether the file holds no catalogue or cannot be opened at all.

#include "personal_list/comparativi.h"
#include "platform/engine.h"
#include "support/traccia.h"

#include <QTemporaryDir>
#include <QTest>

class TestTraccia : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    void saltaPassi()
    {
        const QString vuoto = m_dir.filePath(QStringLiteral("vuoto.xdb"));
        if (!QFile::exists(vuoto))
            QVERIFY(db::Database::create(vuoto).ok());
        bool letto = true;
        QVERIFY(listapers::leggiDitteComparativi(vuoto, &letto).isEmpty());
        QVERIFY(!letto);
        QVERIFY(listapers::leggiDitteComparativi(m_dir.filePath(QStringLiteral("manca.xdb")), &letto).isEmpty());
        QVERIFY(!letto);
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
        const QStringList r = traccia.di("vo.personal_list");
        QCOMPARE(r.size(), 2);
        QVERIFY2(r[0].contains(QLatin1String("vuoto.xdb")) && r[0].contains(QLatin1String("no such table")),
                 qPrintable(r[0]));
        QVERIFY2(r[1].contains(QLatin1String("manca.xdb")) && r[1].contains(QLatin1String("cannot be opened")),
                 qPrintable(r[1]));
    }
};

QTEST_GUILESS_MAIN(TestTraccia)
#include "test_traccia.moc"
