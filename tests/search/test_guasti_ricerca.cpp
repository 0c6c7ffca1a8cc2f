// The key search on a catalogue it cannot fully use: another process's lock is said as
// such (never "no product"), and one brand too long for the work table is cut to the
// field's size instead of losing its whole category.

#include "catalogo_prova.h"
#include "core/ui/finestre.h"
#include "platform/engine_attesa.h"
#include "platform/engine_text.h"
#include "search/ui/componenti.h"
#include "search/ui/ricerca.h"
#include "support/blocco.h"
#include "support/esito_prova.h"
#include "support/scripted_seams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <sqlite3.h>

class TestGuastiRicerca : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        finestre::azzera();
        ChiudiDati();
    }

    void catalogoOccupato()
    {
        SeamsDiProva s;
        CatalogoProva cat;
        cat.categoria(3, QStringLiteral("cadenas"), 1);
        cat.pubblica(QStringLiteral("K1"), QStringLiteral("ALFA"), 3, 10);
        Ricerca r;
        r.show();
        r.activate();
        BloccoEsterno blocco(PercorsoDB);
        QVERIFY(blocco.attivo());
        const int attese = db::otherProgramLockWaitsRunOut();
        QTest::mouseClick(r.PRicerca, Qt::LeftButton);
        QVERIFY2(db::otherProgramLockWaitsRunOut() - attese == 1, "one wait for the lock, not one per statement");
        QCOMPARE(s.messaggi.numeri, QVector<int>{1001});
        QVERIFY(s.messaggi.testi.value(0).contains(QStringLiteral("CatalogoZT.xdb")));
        QCOMPARE(r.righeRisultato, 0);

        // The lock gone, the same search finds the profile.
        blocco.rilascia();
        s.messaggi.numeri.clear();
        QTest::mouseClick(r.PRicerca, Qt::LeftButton);
        QVERIFY(s.messaggi.numeri.isEmpty());
        QCOMPARE(r.righeRisultato, 1);

        // Ticking every result while the file is held: said, and no tick shown that the
        // work table does not hold.
        QCheckBox* spunta = r.FThumb->CheckL[0];
        QVERIFY(spunta && spunta->isEnabled() && !spunta->isChecked());
        BloccoEsterno ancora(PercorsoDB);
        QVERIFY(ancora.attivo());
        QTest::mouseClick(r.PTutti, Qt::LeftButton);
        QCOMPARE(s.messaggi.numeri, QVector<int>{1001});
        QVERIFY(!spunta->isChecked());
        ancora.rilascia();
        s.messaggi.numeri.clear();
        QTest::mouseClick(r.PTutti, Qt::LeftButton);
        QVERIFY(s.messaggi.numeri.isEmpty());
        QVERIFY(spunta->isChecked());
    }

    void marcaTroppoLunga_data()
    {
        QTest::addColumn<QString>("comparativo");
        QTest::newRow("criteria") << QString();
        QTest::newRow("partial competitor code") << QStringLiteral("c");
    }

    void marcaTroppoLunga()
    {
        QFETCH(QString, comparativo);
        SeamsDiProva s;
        CatalogoProva cat;
        cat.categoria(3, QStringLiteral("cadenas"), 1);
        cat.pubblica(QStringLiteral("K1"), QStringLiteral("ALFA"), 3, 10);
        cat.pubblica(QStringLiteral("K2"), QStringLiteral("BETA"), 3, 11);
        cat.pubblica(QStringLiteral("K3"), QStringLiteral("GAMMA"), 3, 12);
        for (const char* k : {"K1", "K2", "K3"})
            cat.comparativo(QString::fromLatin1(k), QStringLiteral("RIVALE"), QStringLiteral("C") + QLatin1String(k));
        // A brand longer than its field, written past the engine's checks as a damaged
        // or foreign copy of the catalogue could hold it.
        const QString lunga = QStringLiteral("B").repeated(80);
        {
            sqlite3* h = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(PercorsoDB).constData(), &h), SQLITE_OK);
            QVERIFY(db::text::registerOn(h));
            QCOMPARE(sqlite3_exec(h, "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr), SQLITE_OK);
            const QByteArray sql = "UPDATE MARCHE SET MARCA = '" + lunga.toLatin1() + "' WHERE MARCA = 'BETA'";
            QCOMPARE(sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(h);
        }
        Ricerca r;
        r.show();
        r.activate();
        if (!comparativo.isEmpty())
            r.criteri.impostaComparativo(comparativo);
        QTest::mouseClick(r.PRicerca, Qt::LeftButton);
        QVERIFY2(!s.messaggi.numeri.contains(73), "the category's other rows are still found");
        QCOMPARE(r.righeRisultato, 3);
        VO_VALORE(auto d, db::Database::open(PercorsoDB));
        QVERIFY(d);
        auto rs = d->openRecordset(QStringLiteral("SELECT MARCA FROM RISRICERCA ORDER BY PROFILO"), db::dbOpenSnapshot);
        QVERIFY(rs);
        QStringList marche;
        for (; !rs->eof(); rs->moveNext())
            marche << rs->value(0).toString();
        QCOMPARE(marche, (QStringList{QStringLiteral("ALFA"), lunga.left(50), QStringLiteral("GAMMA")}));
    }
};

QTEST_MAIN(TestGuastiRicerca)
#include "test_guasti_ricerca.moc"
