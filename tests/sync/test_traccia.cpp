// The trace of skipped steps of the exchange and of the engine under it: silent unless
// asked for, and when asked for, one line in the layer's category for each row of a
// page that was not stored, each deletion that names nothing and each value the engine
// refused, saying what was skipped and why.

#include "core/schema.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "support/esito_prova.h"
#include "support/traccia.h"
#include "sync/importa.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestTraccia : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<db::Database> d;

    // A page of profiles with two rows that cannot be stored (a key that is no number,
    // a key naming no field) and one that can; a deletion naming a field the table
    // lacks; a value the field cannot hold, refused by the engine.
    void saltaPassi()
    {
        QString p = QStringLiteral("0\r\nIDPROFILO=x1|PROFILO=BADKEY|\r\nNOSUCH=4|PROFILO=NOFIELD|\r\n"
                                   "IDPROFILO=20|PROFILO=GOOD|\r\n");
        QCOMPARE(sinc::ImportaRighe(*d, QStringLiteral("PROFILI"), p).value(), 0);
        QVERIFY(d->execute(
            QStringLiteral("INSERT INTO ELIMINATI (TABELLA, NOMECAMPO, ID) VALUES ('PROFILI', 'NOSUCH', 20)")));
        QVERIFY(sinc::ApplicaEliminazioni(*d).ok());
        auto rs = d->openRecordset(QStringLiteral("PROFILI"), db::dbOpenDynaset);
        QVERIFY(rs);
        QVERIFY(rs->addNew());
        QVERIFY(!rs->setValue(QStringLiteral("IDPROFILO"), QStringLiteral("venti")));
        rs->cancelUpdate();
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.filePath(QStringLiteral("DB")));
        files::setProgramFolder(m_dir.path());
        VO_VALORE(d, db::Database::create(m_dir.filePath(QStringLiteral("DB/CatalogoZT.xdb"))));
        QVERIFY(d);
        const db::Esito<void> catalogo = schema::CreaCatalogo(*d);
        QVERIFY2(catalogo.ok(), qPrintable(catalogo.fault().text));
    }
    void cleanup() { d.reset(); }

    void spentaSenzaRichiesta()
    {
        verificaTracciaSpenta([this] { saltaPassi(); });
    }

    void ogniPassoSaltato()
    {
        RaccoltaTraccia traccia;
        RaccoltaTraccia::accendi();
        saltaPassi();
        const QStringList sinc = traccia.di("vo.sync");
        QCOMPARE(sinc.size(), 3);
        QVERIFY2(sinc[0].contains(QLatin1String("no number")) && sinc[0].contains(QLatin1String("x1")),
                 qPrintable(sinc[0]));
        QVERIFY2(sinc[1].contains(QLatin1String("PROFILI")) && sinc[1].contains(QLatin1String("NOSUCH")),
                 qPrintable(sinc[1]));
        QVERIFY2(sinc[2].startsWith(QLatin1String("a deletion skipped")) && sinc[2].contains(QLatin1String("NOSUCH")),
                 qPrintable(sinc[2]));
        const QStringList motore = traccia.di("vo.engine");
        QCOMPARE(motore.size(), 1);
        QVERIFY2(motore[0].contains(QLatin1String("IDPROFILO")), qPrintable(motore[0]));
        // The row that could be stored was stored, and the deletion left it alone.
        auto rs = d->openRecordset(QStringLiteral("SELECT PROFILO FROM PROFILI"), db::dbOpenSnapshot);
        QVERIFY(rs && !rs->eof());
        QCOMPARE(rs->value(0).toString(), QStringLiteral("GOOD"));
    }

    // A value the engine refuses is skipped alone: the trace names the table, the field
    // and the engine's reason, and the row is stored without it.
    void valoreRifiutato()
    {
        RaccoltaTraccia traccia;
        RaccoltaTraccia::accendi();
        QString p = QStringLiteral("0\r\nIDPROFILO=21|PROFILO=P21|IDDITTA=ventuno|\r\n");
        const db::Esito<int> importata = sinc::ImportaRighe(*d, QStringLiteral("PROFILI"), p);
        QVERIFY(importata.ok());
        QCOMPARE(importata.value(), 0);
        const QStringList sinc = traccia.di("vo.sync");
        QCOMPARE(sinc.size(), 1);
        QVERIFY2(sinc[0].contains(QLatin1String("PROFILI")) && sinc[0].contains(QLatin1String("IDDITTA"))
                     && sinc[0].contains(QLatin1String("conversion")),
                 qPrintable(sinc[0]));
        auto rs = d->openRecordset(QStringLiteral("SELECT PROFILO FROM PROFILI WHERE IDPROFILO = 21"),
                                   db::dbOpenSnapshot);
        QVERIFY(rs && !rs->eof());
    }
};

QTEST_GUILESS_MAIN(TestTraccia)
#include "test_traccia.moc"
