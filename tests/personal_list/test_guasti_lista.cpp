// The personal list on a catalogue it cannot fully use: another process's lock makes
// opening and changing the list fail as busy, so the window can say so instead of
// showing an empty list; a hostile saved query of the list, or of the key labels, is
// refused within seconds and told, and the program goes on with the earlier sheet whole.

#include "core/modulomain.h"
#include "core/shippedqueries.h"
#include "core/ui/finestre.h"
#include "personal_list/listapersonale.h"
#include "personal_list/margini.h"
#include "personal_list/ui/comparativi.h"
#include "personal_list/ui/etichette.h"
#include "personal_list/ui/listapers.h"
#include "personal_list/ui/margini.h"
#include "platform/engine.h"
#include "platform/engine_misura.h"
#include "platform/shell.h"
#include "support/blocco.h"
#include "support/esito_prova.h"
#include "support/fixture.h"
#include "support/query_ostili.h"
#include "support/scripted_seams.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using seams::Risposta;

namespace {

// The hostile texts in place of `nome`, giving the columns the program's statement on it
// names; PROFILI has some hundred rows in the smallest catalogue.
void righeOstili(const QStringList& colonne)
{
    QTest::addColumn<QueryOstile>("query");
    for (const QueryOstile& q : queryOstili(QStringLiteral("PROFILI"), QStringLiteral("IDPROFILO"), colonne))
        QTest::newRow(qPrintable(q.nome)) << q;
}

bool scriviFile(const QString& percorso, const QByteArray& contenuto)
{
    QFile f(percorso);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(contenuto) == contenuto.size();
}

QByteArray leggiFile(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestGuastiLista : public QObject {
    Q_OBJECT

    // A catalogue of 20 key blanks, two of them in the list, ticked, with the saved
    // query `nome` replaced by `q`; start-up has run on it. A small statement budget
    // keeps the test short; the default one comes back at the test's end.
    bool preparaCatalogo(QTemporaryDir& dir, const QString& nome, const QueryOstile& q)
    {
        const QString cartella = buildFixture(dir, 20, false);
        if (cartella.isEmpty())
            return false;
        {
            VO_VALORE_O(auto d, db::Database::open(fixtureDatabase(cartella)), false);
            if (!d->execute(QStringLiteral("INSERT INTO LISTA (PROFILO, MARCA, IDCATEGORIACAT, CODICE, SELEZIONATO) "
                                           "SELECT TOP 2 PROFILO, MARCA, IDCATEGORIACAT, 'H1', TRUE FROM "
                                           "QCATEGORIECAT WHERE IDCATEGORIACAT = 1 ORDER BY IDPROFILO"))
                || !scriviQueryOstile(*d, nome, q))
                return false;
        }
        if (AvvioDati(cartella) != EsitoAvvio::Continua)
            return false;
        db::setStatementBudget({qint64(16) << 20, 0});
        db::resetStatementWorkPeak();
        return true;
    }

private slots:
    void init() { shell::setPdfReaderOverride(QStringLiteral("/usr/bin/lettore-pdf")); }
    void cleanup()
    {
        finestre::azzera();
        ChiudiDati();
        db::setStatementBudget({});
        shell::setPdfReaderOverride(std::nullopt);
    }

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

    // The list window opened on a hostile QLISTA (the window sorts what it reads): the
    // opening is refused and told, the window shows no page, and once the catalogue's
    // own query is back the next opening shows the list.
    void queryListaOstile_data() { righeOstili({"CATEGORIACAT", "MARCA", "PROFILO"}); }
    void queryListaOstile()
    {
        QFETCH(QueryOstile, query);
        SeamsDiProva s;
        QTemporaryDir dir;
        QVERIFY(preparaCatalogo(dir, QStringLiteral("QLISTA"), query));
        ListaPers w;
        w.show();
        const InizioPasso inizio;
        w.activate();
        controllaRifiuto(s.messaggi.numeri, s.messaggi.testi, query, inizio);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(w.NPagine, 0);
        QCOMPARE(w.NCelle(), 0);

        // The program goes on: with the list's own query back, the list shows.
        QVERIFY(dbCatalogo->deleteQueryDef(QStringLiteral("QLISTA")));
        for (const QuerySpedita& q : QuerySpedite())
            if (q.nome == QLatin1String("QLISTA"))
                QVERIFY(dbCatalogo->createQueryDef(q.nome, q.sql));
        const int messaggi = int(s.messaggi.numeri.size());
        w.activate();
        QCOMPARE(s.messaggi.numeri.size(), messaggi);
        QCOMPARE(w.NPagine, 1);
        QCOMPARE(w.NCelle(), 2);
    }

    // The key labels from the firms' choice on a hostile QBINDELLINI: the run is refused
    // and told, no sheet is opened, and the earlier sheet, deleted by the margins dialog,
    // is back byte for byte.
    void queryBindelliniOstile_data() { righeOstili({"ORDINE", "MARCA", "PROFILO"}); }
    void queryBindelliniOstile()
    {
        QFETCH(QueryOstile, query);
        SeamsDiProva s;
        QTemporaryDir dir;
        QVERIFY(preparaCatalogo(dir, QStringLiteral("QBINDELLINI"), query));
        const QString pdf = listapers::percorsoBindellini();
        const QByteArray precedente("%PDF-1.4 the good labels\n");
        QVERIFY(scriviFile(pdf, precedente));
        etichette::registraFinestreEtichette();
        auto* scelta = qobject_cast<Comparativi*>(finestre::modale(QString::fromLatin1(listapers::Comparativi)));
        auto* margini = qobject_cast<Margini*>(finestre::modale(QString::fromLatin1(etichette::Margini)));
        QVERIFY(scelta && margini && scelta->LComp->count() > 0);
        scelta->LComp->item(0)->setCheckState(Qt::Checked);
        s.modali.azioni.insert(QStringLiteral("Comparativi"), [scelta](QDialog*) { scelta->PAvanti->click(); });
        s.modali.azioni.insert(QStringLiteral("Margini"), [margini](QDialog*) { margini->PStampa->click(); });
        s.modali.azioni.insert(QStringLiteral("GeneraBindellini"), [](QDialog* d) {
            d->show();
            QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 60000);
        });
        s.messaggi.risposta(24, Risposta::Ok);
        const InizioPasso inizio;
        scelta->mostraModale();

        QCOMPARE(s.modali.mostrate, (QStringList{"Comparativi", "Margini", "GeneraBindellini"}));
        controllaRifiuto(s.messaggi.numeri, s.messaggi.testi, query, inizio);
        QCOMPARE(s.messaggi.numeri.first(), 24);
        QVERIFY(s.avviatore.documenti.isEmpty());
        QCOMPARE(leggiFile(pdf), precedente);
        // Nothing else is left beside it: no copy, no half-written sheet.
        QCOMPARE(QDir(QFileInfo(pdf).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Bindellini.PDF"});
    }
};

QTEST_MAIN(TestGuastiLista)
#include "test_guasti_lista.moc"
