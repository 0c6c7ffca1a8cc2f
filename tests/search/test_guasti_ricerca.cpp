// The key search on a catalogue it cannot fully use: another process's lock is said as
// such (never "no product"), one brand too long for the work table is cut to the
// field's size instead of losing its whole category, and a hostile saved query of the
// vehicle makes is refused within seconds and told instead of leaving the list empty.

#include "catalogo_prova.h"
#include "core/ui/finestre.h"
#include "platform/engine_attesa.h"
#include "platform/engine_text.h"
#include "search/ui/componenti.h"
#include "search/ui/ricerca.h"
#include "search/ui/ricercastampa.h"
#include "support/blocco.h"
#include "support/esito_prova.h"
#include "support/fixture.h"
#include "support/query_ostili.h"
#include "support/scripted_seams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

class TestGuastiRicerca : public QObject {
    Q_OBJECT

    // The window `F` on a catalogue whose QAUTO is `query`: the user opens it on its
    // first category, the car keys, whose makes are read from QAUTO.
    template <class F> void queryAuto(const QueryOstile& query)
    {
        SeamsDiProva s;
        QTemporaryDir dir;
        const QString cartella = buildFixture(dir, 20, false);
        QVERIFY(!cartella.isEmpty());
        QString propria;
        {
            VO_VALORE(auto d, db::Database::open(fixtureDatabase(cartella)));
            propria = d->queryDef(QStringLiteral("QAUTO"))->sql;
            QVERIFY(scriviQueryOstile(*d, QStringLiteral("QAUTO"), query));
        }
        QCOMPARE(AvvioDati(cartella), EsitoAvvio::Continua);
        // Smaller than the program's budget, so that the test is short.
        db::setStatementBudget({qint64(16) << 20, 0});
        const auto predefinito = qScopeGuard([] { db::setStatementBudget({}); });
        db::resetStatementWorkPeak();
        F r;
        r.show();
        const InizioPasso inizio;
        r.activate();
        controllaRifiuto(s.messaggi.numeri, s.messaggi.testi, query, inizio);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(r.CCategorie->currentData(), QVariant(2));
        // Nothing but the entry for every make.
        QCOMPARE(r.CMarcheAuto->count(), 1);

        // Picked again, the car keys are refused again and told again; with the
        // catalogue's own query back, the next pick lists the makes, unsaid.
        emit r.CCategorie->activated(r.CCategorie->currentIndex());
        QCOMPARE(s.messaggi.numeri.size(), 2);
        QCOMPARE(s.messaggi.numeri.last(), query.numero);
        QVERIFY(dbCatalogo->deleteQueryDef(QStringLiteral("QAUTO")));
        QVERIFY(dbCatalogo->createQueryDef(QStringLiteral("QAUTO"), propria));
        emit r.CCategorie->activated(r.CCategorie->currentIndex());
        QCOMPARE(s.messaggi.numeri.size(), 2);
        QVERIFY(r.CMarcheAuto->count() > 1);
        r.deactivate();
    }

private slots:
    void cleanup()
    {
        finestre::azzera();
        ChiudiDati();
    }

    // The key search and the print selection on a hostile QAUTO: opening on the car
    // keys is refused within seconds and told, the make list holds only its first entry,
    // and the windows go on.
    void queryAutoOstile_data()
    {
        QTest::addColumn<bool>("stampa");
        QTest::addColumn<QueryOstile>("query");
        const QVector<QueryOstile> casi = queryOstili(QStringLiteral("PROFILI"), QStringLiteral("IDPROFILO"),
                                                      {QStringLiteral("MARCAAUTO"), QStringLiteral("IDCATEGORIACAT")},
                                                      {{QStringLiteral("IDCATEGORIACAT"), QStringLiteral("2")}});
        for (const bool stampa : {false, true})
            for (const QueryOstile& q : casi)
                QTest::addRow("%s, %s", stampa ? "print selection" : "search", qPrintable(q.nome)) << stampa << q;
    }
    void queryAutoOstile()
    {
        QFETCH(bool, stampa);
        QFETCH(QueryOstile, query);
        if (stampa)
            queryAuto<RicercaStampa>(query);
        else
            queryAuto<Ricerca>(query);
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
