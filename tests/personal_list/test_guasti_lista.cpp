// The personal list on a catalogue another process holds locked: opening and changing
// the list fail as busy, so the window can say so instead of showing an empty list.

#include "core/modulomain.h"
#include "personal_list/listapersonale.h"
#include "platform/engine.h"
#include "support/blocco.h"
#include "support/fixture.h"

#include <QTemporaryDir>
#include <QtTest>

class TestGuastiLista : public QObject {
    Q_OBJECT
private slots:
    void catalogoOccupato()
    {
        QTemporaryDir dir;
        const QString cartella = buildFixture(dir, 20, false);
        QVERIFY(!cartella.isEmpty());
        const QString percorso = fixtureDatabase(cartella);
        listapers::ListaPersonale lista;
        QVERIFY(lista.apri(percorso));
        QVERIFY(lista.ultimoGuasto().none());
        {
            BloccoEsterno blocco(percorso);
            QVERIFY(blocco.attivo());
            QVERIFY(!lista.selezionaTutti(true));
            QCOMPARE(int(lista.ultimoGuasto().kind), int(db::ErrorKind::Busy));
            listapers::ListaPersonale altra;
            QVERIFY(!altra.apri(percorso));
            QCOMPARE(int(altra.ultimoGuasto().kind), int(db::ErrorKind::Busy));
        }
        QVERIFY(lista.selezionaTutti(true));
        QVERIFY(lista.ultimoGuasto().none());
    }
};

QTEST_MAIN(TestGuastiLista)
#include "test_guasti_lista.moc"
