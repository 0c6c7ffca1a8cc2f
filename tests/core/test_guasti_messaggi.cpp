// The message told for a fault of the catalogue file follows the fault's kind, whatever
// its words: a fault wrapped in more words keeps its message, the same words as two kinds
// give two messages, and words alone are told as an error of the step.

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
        QTest::newRow("too large") << int(db::ErrorKind::TooLarge) << 0 << 1032 << true;
    }
    void messaggioDalTipo()
    {
        QFETCH(int, tipo);
        QFETCH(int, codice);
        QFETCH(int, testo);
        QFETCH(bool, delFile);
        // Words that say another kind than the fault's, in a language the old guess never
        // read; and the same fault wrapped in more words by a layer above the engine.
        const db::Fault guasto{db::ErrorKind(tipo), codice,
                               QStringLiteral("database is locked (tipo %1, ma scritto così)").arg(tipo)};
        const db::Fault avvolto = guasto.wrapped(QStringLiteral("table X: ") + guasto.text);
        QCOMPARE(int(avvolto.kind), tipo);
        QCOMPARE(avvolto.code, codice);
        for (const db::Fault& f : {guasto, avvolto}) {
            SeamsDiProva s;
            guasti::segnala(QStringLiteral("/x/DB/CatalogoZT.xdb"), f);
            QCOMPARE(s.messaggi.numeri, QVector<int>{testo});
            QCOMPARE(guasti::eGuastoDelFile(f), delFile);
            guasti::PrimoGuasto primo;
            QVERIFY(!primo.nota(false, f));
            QCOMPARE(primo.presente(), delFile);
            if (delFile)
                QCOMPARE(primo.guasto().text, f.text);
        }
    }

    // The same words as two faults of different kinds stay two faults: each keeps its
    // own kind however often the words come again, in whatever order.
    void stesseParoleTipiDiversi()
    {
        const QString parole = QStringLiteral("disk I/O error");
        const db::Fault occupato{db::ErrorKind::Busy, SQLITE_BUSY, parole};
        const db::Fault riga{db::ErrorKind::Constraint, SQLITE_CONSTRAINT, parole};
        SeamsDiProva s;
        guasti::segnala(QStringLiteral("/x/DB/CatalogoZT.xdb"), occupato);
        guasti::segnala(QStringLiteral("/x/DB/CatalogoZT.xdb"), riga);
        guasti::segnala(QStringLiteral("/x/DB/CatalogoZT.xdb"), occupato);
        QCOMPARE(s.messaggi.numeri, (QVector<int>{1001, 1006, 1001}));
        guasti::PrimoGuasto primo;
        primo.nota(false, riga);
        QVERIFY(!primo.presente());
        primo.nota(false, occupato);
        QCOMPARE(int(primo.guasto().kind), int(db::ErrorKind::Busy));
    }

    // The cause beside the file's name: a fault of the file says it by its code, whatever
    // its words (here an opening that names the file again, and words of another
    // cause); a fault of a step, or one without a code, by its words.
    void causaDalCodice_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("codice");
        QTest::addColumn<QString>("causa");
        QTest::newRow("damaged") << int(db::ErrorKind::Damaged) << SQLITE_NOTADB << "file is not a database";
        QTest::newRow("disk full") << int(db::ErrorKind::DiskFull) << SQLITE_FULL << "database or disk is full";
        QTest::newRow("i/o, extended code") << int(db::ErrorKind::Io) << SQLITE_IOERR_READ << "disk I/O error";
        QTest::newRow("step") << int(db::ErrorKind::Constraint) << SQLITE_CONSTRAINT << "parole del passo";
        QTest::newRow("no code") << int(db::ErrorKind::ReadOnly) << 0 << "parole del passo";
    }
    void causaDalCodice()
    {
        QFETCH(int, tipo);
        QFETCH(int, codice);
        QFETCH(QString, causa);
        const db::Fault guasto = db::Fault{db::ErrorKind(tipo), codice, QStringLiteral("parole del passo")}.wrapped(
            QStringLiteral("Cannot open database '/x/DB/CatalogoZT.xdb': parole del passo"));
        SeamsDiProva s;
        guasti::segnala(QStringLiteral("/x/DB/CatalogoZT.xdb"), guasto);
        QCOMPARE(s.messaggi.testi.size(), 1);
        const QString testo = s.messaggi.testi[0];
        QVERIFY2(testo.contains(causa), qPrintable(testo));
        QCOMPARE(testo.count(QStringLiteral("CatalogoZT.xdb")), causa == QLatin1String("parole del passo") ? 2 : 1);
    }

    // Words alone (no failing step found a kind for them) are an error of the step.
    void soloParole()
    {
        SeamsDiProva s;
        const db::Fault parole = db::Fault::said(QStringLiteral("database is locked (words alone)"));
        QCOMPARE(int(parole.kind), int(db::ErrorKind::Other));
        QVERIFY(!guasti::eGuastoDelFile(parole));
        guasti::segnala(QStringLiteral("/x/DB/CatalogoZT.xdb"), parole);
        QCOMPARE(s.messaggi.numeri, QVector<int>{1006});
        QVERIFY(db::Fault::said(QString()).none());
    }
};

QTEST_MAIN(TestGuastiMessaggi)
#include "test_guasti_messaggi.moc"
