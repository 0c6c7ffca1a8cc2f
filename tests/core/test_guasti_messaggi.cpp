// The message told for a fault of the catalogue file follows the fault's recorded kind,
// whatever its words: the same words recorded as two kinds give two messages, and words
// of a fault that no failing step recorded are told as an error of the step.

#include "core/guasti.h"
#include "platform/engine.h"
#include "support/scripted_seams.h"

#include <QTest>

#include <sqlite3.h>

class TestGuastiMessaggi : public QObject {
    Q_OBJECT

private slots:
    void messaggioDalTipo_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("codice");
        QTest::addColumn<int>("testo");
        QTest::addColumn<bool>("delFile");
        QTest::newRow("busy") << int(db::ErrorKind::Busy) << SQLITE_BUSY << 1001 << true;
        QTest::newRow("damaged") << int(db::ErrorKind::Damaged) << SQLITE_CORRUPT << 1002 << true;
        QTest::newRow("read-only") << int(db::ErrorKind::ReadOnly) << SQLITE_READONLY << 1003 << true;
        QTest::newRow("disk full") << int(db::ErrorKind::DiskFull) << SQLITE_FULL << 1003 << true;
        QTest::newRow("i/o") << int(db::ErrorKind::Io) << SQLITE_IOERR << 1006 << true;
        QTest::newRow("constraint") << int(db::ErrorKind::Constraint) << SQLITE_CONSTRAINT << 1006 << false;
        QTest::newRow("other") << int(db::ErrorKind::Other) << SQLITE_ERROR << 1006 << false;
    }
    void messaggioDalTipo()
    {
        QFETCH(int, tipo);
        QFETCH(int, codice);
        QFETCH(int, testo);
        QFETCH(bool, delFile);
        // Words that say another kind than the one recorded, in a language the old
        // guess never read.
        const QString errore = db::recordFault(db::ErrorKind(tipo), codice,
                                               QStringLiteral("database is locked (tipo %1, ma scritto così)").arg(tipo));
        SeamsDiProva s;
        guasti::segnala(QStringLiteral("/x/DB/CatalogoZT.xdb"), errore);
        QCOMPARE(s.messaggi.numeri, QVector<int>{testo});
        QCOMPARE(guasti::eGuastoDelFile(errore), delFile);
        guasti::PrimoGuasto primo;
        QVERIFY(!primo.nota(false, errore));
        QCOMPARE(primo.presente(), delFile);
    }

    void paroleNonRegistrate()
    {
        SeamsDiProva s;
        const QString parole = QStringLiteral("database is locked (words no step recorded)");
        QVERIFY(!guasti::eGuastoDelFile(parole));
        guasti::segnala(QStringLiteral("/x/DB/CatalogoZT.xdb"), parole);
        QCOMPARE(s.messaggi.numeri, QVector<int>{1006});
    }
};

QTEST_MAIN(TestGuastiMessaggi)
#include "test_guasti_messaggi.moc"
