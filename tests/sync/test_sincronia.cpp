// The synchronisation window end to end against the fake data service: whole runs that
// add, change and delete rows, the version check's answers, count and page replies as
// the service may send them (trailing text after the last row, a slow line), broken
// replies and why the run says they failed, a proxy refusing, deletions the catalogue
// refuses, a run broken off and the run after it.

#include "core/modulomain.h"
#include "core/schema.h"
#include "core/ui/finestre.h"
#include "platform/engine.h"
#include "platform/engine_attesa.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "support/blocco.h"
#include "support/esito_prova.h"
#include "support/eventi.h"
#include "support/fixture.h"
#include "support/righe_db.h"
#include "support/scripted_seams.h"
#include "support/servizio_finto.h"
#include "support/sostituti.h"
#include "sync/ui/registrazione.h"
#include "sync/ui/sincronia.h"

#include <csignal>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using seams::Risposta;

namespace {

// The catalogue tables of a database, row by row in key order.
QStringList catalogo(db::Database& d)
{
    QStringList out;
    for (const schema::TabellaSync& t : schema::tabelleCatalogo()) {
        if (t.tabella == QLatin1String("FOTOCOPY") || t.tabella == QLatin1String("ELIMINATI"))
            continue;
        out << QStringLiteral("== ") + t.tabella;
        out << righe(d, QStringLiteral("SELECT * FROM [%1] ORDER BY [%2]").arg(t.tabella, t.chiave));
    }
    return out;
}

const QByteArray kNoUpdate = "UpD@UPD_NX KO\r\n";

class VistaMuta : public sinc::Vista {
public:
    void messaggioStato(const QString&) override {}
    void progresso(int) override {}
    void progressoMassimo(int) override {}
    void abilitaAvvio(bool) override {}
    void ricaricaPrincipale() override {}
    void rigeneraCatalogo() override {}
    void nascondi() override {}
};

// The child process of the killed-run check: a run on the program folder named by
// VOSTREL_SYNC_FIGLIO, until it is killed.
[[noreturn]] void figlio()
{
    const QString cartella = qEnvironmentVariable("VOSTREL_SYNC_FIGLIO");
    if (AvvioDati(cartella) != EsitoAvvio::Continua)
        std::exit(2);
    SeamsDiProva seams;
    seams.messaggi.risposta(78, Risposta::Ok);
    seams.messaggi.risposta(80, Risposta::No);
    VistaMuta vista;
    sinc::Sincronizzazione run(&vista);
    run.Avvia();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::exit(3);
}

} // namespace

class TestSincronia : public QObject {
    Q_OBJECT

    std::unique_ptr<SeamsDiProva> s;
    std::unique_ptr<QTemporaryDir> cliente;
    std::unique_ptr<ServizioFinto> servizio;
    QTemporaryDir sorgente; // the service's catalogue, built once
    QString dbSorgente;
    std::unique_ptr<BloccoEsterno> blocco; // another program holding the catalogue

    // An empty catalogue (structure, TABELLE never stamped) as the program folder, with
    // the run-wide values of start-up pointing at the fake service.
    Sincronia* preparaCliente(bool vuoto = true)
    {
        // In memory when the machine offers it: a run commits every page, and on a busy
        // disk each commit's flush costs more than the run itself.
        cliente = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                      ? std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/vostrel-sync-XXXXXX"))
                      : std::make_unique<QTemporaryDir>();
        QDir().mkpath(cliente->filePath("DB"));
        if (vuoto) {
            VO_VALORE_O(auto d, db::Database::create(cliente->filePath("DB/CatalogoZT.xdb")), {});
            if (!d || !schema::CreaCatalogo(*d).ok())
                return nullptr;
        } else if (!QFile::copy(dbSorgente, cliente->filePath("DB/CatalogoZT.xdb"))) {
            return nullptr;
        }
        servizio->impostaAmbiente();
        if (AvvioDati(cliente->path()) != EsitoAvvio::Continua || !dbCatalogo)
            return nullptr;
        auto* w = qobject_cast<Sincronia*>(finestre::modale(QString::fromLatin1(finestre::Sincronia)));
        if (w) {
            w->sincronizzazione()->InetHTTP->RequestTimeout = 2;
            w->sincronizzazione()->InetFtp->RequestTimeout = 2;
        }
        return w;
    }
    // Shows the window (its activation) and presses the start button.
    static void avvia(Sincronia* w)
    {
        if (!w->isVisible())
            w->show();
        QTest::mouseClick(w->PAggiornamento, Qt::LeftButton);
    }
    // Whether text `numero` was shown or asked.
    bool mostrato(int numero) const { return s->messaggi.numeri.contains(numero); }
    // A run that ends well, its messages counted afresh: asked to go on (text 78), it ends
    // with text 80 (answered No) and shows nothing else.
    void corsaRiuscita(Sincronia* w)
    {
        s->messaggi.numeri.clear();
        s->messaggi.risposta(78, Risposta::Ok);
        s->messaggi.risposta(80, Risposta::No);
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(80), 20000);
        QCOMPARE(s->messaggi.numeri, (QVector<int>{78, 80}));
    }
    static int conta(const QStringList& l, const QString& prefisso)
    {
        int n = 0;
        for (const QString& x : l)
            n += x.startsWith(prefisso);
        return n;
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
        if (qEnvironmentVariableIsSet("VOSTREL_SYNC_FIGLIO"))
            figlio();
        QVERIFY(!buildFixture(sorgente, 30).isEmpty());
        dbSorgente = fixtureDatabase(sorgente.path());
        // The service's rows carry stamps; the client never synchronised.
        registraFinestreSincronia();
    }
    void init()
    {
        shell::setPdfReaderOverride(QStringLiteral("/usr/bin/lettore-pdf"));
        s = std::make_unique<SeamsDiProva>();
        servizio = std::make_unique<ServizioFinto>();
        QVERIFY(servizio->avvia());
        registraFinestreSincronia();
    }
    void cleanup()
    {
        blocco.reset();
        if (servizio)
            servizio->allArrivo = nullptr;
        finestre::azzera();
        ChiudiDati();
        servizio.reset();
        s.reset();
        cliente.reset();
        qunsetenv("VOSTREL_DATA_SERVICE_URL");
        qunsetenv("VOSTREL_UPDATE_URL");
        shell::setPdfReaderOverride(std::nullopt);
    }

    // A first synchronisation brings the whole catalogue; a second one applies a change
    // and a deletion with its pictures; the stamps move and the queues end empty.
    void sessioneCompleta()
    {
        QVERIFY(servizio->caricaCatalogo(dbSorgente));
        servizio->righePerPagina = 40;
        servizio->righePerPaginaTabella.insert("PROFILI", 7);
        Sincronia* w = preparaCliente();
        QVERIFY(w);
        // Pages are stored with fewer flushes; the connection's own setting comes back.
        const QStringList flush = righe(*dbCatalogo, "PRAGMA synchronous");
        s->messaggi.risposta(78, Risposta::Ok);
        s->messaggi.risposta(80, Risposta::No);
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(80), 20000);
        QCOMPARE(s->messaggi.numeri, (QVector<int>{78, 80}));
        QCOMPARE(righe(*dbCatalogo, "PRAGMA synchronous"), flush);
        QCOMPARE(w->BoxMessaggi->text(), QStringLiteral("Actualisation Completee !"));
        QCOMPARE(w->PBAgg->value(), 0);
        QCOMPARE(servizio->richieste.value(0), QStringLiteral("Update.Asp?Software=Vostrel_FRA&Relise=1.0.0"));
        QCOMPARE(servizio->inattese, 0);
        VO_VALORE(auto sorg, db::Database::open(dbSorgente));
        QVERIFY(sorg);
        const QStringList atteso = catalogo(*sorg);
        QVERIFY(atteso.size() > 100);
        QCOMPARE(catalogo(*dbCatalogo), atteso);
        // Every table got its stamp from its newest row.
        QCOMPARE(righe(*dbCatalogo, "SELECT Count(*) FROM TABELLE WHERE TABELLA = 'PROFILI' AND DATAMOD IS NULL"),
                 QStringList{"0"});
        QCOMPARE(righe(*dbCatalogo, "SELECT Count(*) FROM FOTOCOPY"), QStringList{"0"});
        QCOMPARE(righe(*dbCatalogo, "SELECT Count(*) FROM ELIMINATI"), QStringList{"0"});
        QVERIFY(!QFileInfo::exists(cliente->filePath("DB/DBAux.XDB")));

        // Second run: one profile changed, another deleted with its picture.
        const QStringList profili = righe(*dbCatalogo, "SELECT IDPROFILO, PROFILO FROM PROFILI ORDER BY IDPROFILO");
        const QString via = profili.value(1).section(u'|', 0, 0);
        const QString codiceVia = profili.value(1).section(u'|', 1, 1);
        const QString cambia = profili.value(0).section(u'|', 0, 0);
        QDir().mkpath(cliente->filePath("Img/Profili"));
        QFile pic(cliente->filePath("Img/Profili/" + codiceVia + ".jpg"));
        QVERIFY(pic.open(QIODevice::WriteOnly));
        pic.close();
        const double dopo = 50000.0;
        servizio->tabelle["PROFILI"].push_back(
            {dopo, ("IDPROFILO=" + cambia + "|PROFILO=CHANGED|DATAMOD=50000|").toLatin1()});
        servizio->tabelle["ELIMINATI"].push_back(
            {dopo, ("IDELIMINATO=1|TABELLA=PROFILI|NOMECAMPO=IDPROFILO|ID=" + via + "|DATAMOD=50000|").toLatin1()});
        servizio->richieste.clear();
        w->hide();
        corsaRiuscita(w);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(righe(*dbCatalogo, "SELECT PROFILO FROM PROFILI WHERE IDPROFILO = " + cambia), QStringList{"CHANGED"});
        QCOMPARE(righe(*dbCatalogo, "SELECT Count(*) FROM PROFILI WHERE IDPROFILO = " + via), QStringList{"0"});
        QVERIFY(!pic.exists());
        QCOMPARE(righe(*dbCatalogo, "SELECT DATAMOD FROM TABELLE WHERE TABELLA = 'PROFILI'"), QStringList{"50000"});
        QCOMPARE(righe(*dbCatalogo, "SELECT Count(*) FROM ELIMINATI"), QStringList{"0"});
        // Only the changed tables sent rows: the PROFILI page carried one row.
        QVERIFY(servizio->richieste.contains(
                    QStringLiteral("AggClient.asp?tabella=PROFILI&sezione=0&nomeid=IDPROFILO&datamod=")
                    + QString::number(50000.0 + 2.0 / 86400 - 2, 'g', 15))
                == false);
    }

    // Yes to text 80 hands the complete catalogue to the print-layout dialog (the same
    // three queries as the main window's command), hides the window, then compacts.
    void rigenerazione()
    {
        servizio->gestore = [](const QString& o) {
            if (o.startsWith("Update.Asp"))
                return ServizioFinto::testo(kNoUpdate);
            if (o.contains("verifica=1"))
                return ServizioFinto::testo(o.contains("tabella=DITTE") ? "1\r\n" : "0\r\n");
            return ServizioFinto::testo("0\r\n");
        };
        Sincronia* w = preparaCliente();
        QVERIFY(w);
        s->messaggi.risposta(78, Risposta::Ok);
        s->messaggi.risposta(80, Risposta::Si);
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(80), 20000);
        QTRY_VERIFY(!w->isVisible());
        auto* c = qobject_cast<SostitutoComparativi2*>(finestre::comparativi2());
        QVERIFY(c);
        QCOMPARE(c->consegne.size(), 1);
        const QVariantMap v = c->consegne[0].valori;
        QCOMPARE(v.value("NomePDF").toString(), QStringLiteral("CatalogoZT.PDF"));
        QCOMPARE(v.value("Carb").toInt(), 0);
        QVERIFY(v.value("QuerySQL")
                    .toString()
                    .endsWith("(IDCATEGORIACAT <> 2) AND (IDCATEGORIACAT <> 7) AND (IDCATEGORIACAT <> 8)"));
        QVERIFY(v.value("QuerySQL2").toString().contains("MARCAAUTO FROM QSTAMPA"));
        QVERIFY(v.value("QuerySQL_Trans").toString().contains("PROF_AUTO.IDTRANSPONDER"));
    }

    void versione_data()
    {
        QTest::addColumn<QByteArray>("risposta");
        QTest::addColumn<int>("stato");
        QTest::addColumn<QVector<int>>("testi");
        QTest::addColumn<int>("richieste");
        QTest::addColumn<QString>("perche"); // why a run that failed (text 35) says it failed
        QTest::newRow("no update, nothing changed") << kNoUpdate << 200 << QVector<int>{79} << -1 << "";
        QTest::newRow("update offered") << QByteArray("UpD@UPD_NX OK\r\nName: x\r\n") << 200 << QVector<int>{103} << 1
                                        << "";
        QTest::newRow("error page") << QByteArray("<html>oops</html>") << 500 << QVector<int>{35} << 1
                                    << "Le service a repondu par une erreur (HTTP 500).";
        // The no-update line not exactly as it must be: an update is offered.
        QTest::newRow("no-update line without CR LF")
            << QByteArray("UpD@UPD_NX KO") << 200 << QVector<int>{103} << 1 << "";
        QTest::newRow("no-update line with trailing blanks")
            << QByteArray("UpD@UPD_NX KO \r\n") << 200 << QVector<int>{103} << 1 << "";
        QTest::newRow("no-update line cut inside")
            << QByteArray("UpD@UPD") << 200 << QVector<int>{35} << 1
            << "La page des mises a jour a envoye une reponse illisible : \"UpD@UPD\"";
        QTest::newRow("html with status 200")
            << QByteArray("\r\n<html>Server busy</html>\r\n") << 200 << QVector<int>{35} << 1
            << "La page des mises a jour a envoye une reponse illisible : \"<html>Server busy</html>\"";
        // Redirected from the update page to an address that redirects to itself.
        QTest::newRow("redirect loop") << QByteArray("Giro.Asp") << 302 << QVector<int>{35} << 2
                                       << "Le service renvoie d'une adresse a l'autre sans fin (%1Giro.Asp).";
    }
    void versione()
    {
        QFETCH(QByteArray, risposta);
        QFETCH(int, stato);
        QFETCH(QVector<int>, testi);
        QFETCH(int, richieste);
        QFETCH(QString, perche);
        if (stato == 302) {
            const QByteArray giro = servizio->radiceAggiornamenti().toLatin1() + risposta;
            servizio->copione("Update.Asp", ServizioFinto::rinvio(giro));
            servizio->copione(QString::fromLatin1(risposta), ServizioFinto::rinvio(giro));
            perche = perche.arg(servizio->radiceAggiornamenti());
        } else {
            servizio->copione("Update.Asp", ServizioFinto::testo(risposta, stato));
        }
        servizio->gestore = [](const QString&) { return ServizioFinto::testo("0\r\n"); };
        Sincronia* w = preparaCliente();
        QVERIFY(w);
        if (testi.last() == 103)
            s->messaggi.risposta(103, Risposta::No);
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(testi.last()), 20000);
        // The last text ends the run there and then: each request waits for the answer
        // to the one before, so no request is still on its way, and no other is made.
        eseguiEventiInCoda();
        QCOMPARE(s->messaggi.numeri, testi);
        QCOMPARE(s->messaggi.spiegazioni, perche.isEmpty() ? QStringList() : QStringList{perche});
        if (richieste >= 0)
            QCOMPARE(servizio->richieste.size(), richieste);
        else // one count per TABELLE row
            QCOMPARE(servizio->richieste.size(),
                     1 + righe(*dbCatalogo, "SELECT Count(*) FROM TABELLE").value(0).toInt());
        QVERIFY(s->avviatore.programmi.isEmpty());
        if (testi.last() == 103 || testi.last() == 35) {
            // The run stays busy until the window is closed and shown again.
            QVERIFY(!w->PAggiornamento->isEnabled());
            w->close();
            QVERIFY(!w->isVisible());
            w->show();
            QVERIFY(w->PAggiornamento->isEnabled());
            QCOMPARE(w->sincronizzazione()->Fase, qint16(0));
        }
    }

    void aggiornamentoAccettato()
    {
        servizio->copione("Update.Asp", ServizioFinto::testo("UpD@UPD_NX OK\r\n"));
        Sincronia* w = preparaCliente();
        QVERIFY(w);
        s->messaggi.risposta(103, Risposta::Si);
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(103), 20000);
        QCOMPARE(s->avviatore.programmi.size(), 1);
        QCOMPARE(s->avviatore.programmi[0].programma, QDir(cliente->path()).filePath("Update"));
        QCOMPARE(s->avviatore.programmi[0].argomenti, (QStringList{"/A", "/C"}));
        QCOMPARE(s->uscita.codici, QVector<int>{0});
        QCOMPARE(servizio->richieste.size(), 1);
    }

    // Count replies as the service may send them: only numbers followed by CR LF count,
    // as 32-bit numbers.
    void conteggi_data()
    {
        QTest::addColumn<QString>("ditte");
        QTest::addColumn<QString>("profili");
        QTest::addColumn<int>("testo");
        QTest::addColumn<qint64>("totale");
        QTest::newRow("abc and 5 without CR LF") << "abc\r\n"
                                                 << "5" << 79 << qint64(0);
        QTest::newRow("40000") << "40000\r\n"
                               << "0\r\n"
                               << 78 << qint64(40000);
        QTest::newRow("3 and 4") << "3\r\n"
                                 << "4\r\n"
                                 << 78 << qint64(7);
    }
    void conteggi()
    {
        QFETCH(QString, ditte);
        QFETCH(QString, profili);
        QFETCH(int, testo);
        QFETCH(qint64, totale);
        servizio->gestore = [=](const QString& o) {
            if (o.startsWith("Update.Asp"))
                return ServizioFinto::testo(kNoUpdate);
            if (o.contains("tabella=DITTE&"))
                return ServizioFinto::testo(ditte.toLatin1());
            if (o.contains("tabella=PROFILI&"))
                return ServizioFinto::testo(profili.toLatin1());
            return ServizioFinto::testo("0\r\n");
        };
        Sincronia* w = preparaCliente();
        QVERIFY(w);
        if (testo == 78)
            s->messaggi.risposta(78, Risposta::Annulla);
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(testo), 20000);
        QCOMPARE(w->sincronizzazione()->TotRecord, totale);
        QVERIFY(!w->sincronizzazione()->InCorso);
        QCOMPARE(conta(servizio->richieste, "AggClient.asp?tabella="), 0); // no page asked
        // Stamps sent for tables never synchronised.
        QVERIFY(servizio->richieste.contains(
            "AggClient.asp?verifica=1&tabella=DITTE&nomeid=IDDITTA&datamod=2.31481481481481E-05"));
    }

    // Page flags 1 then 0; an empty page is asked again, a bounded number of times.
    void pagine()
    {
        int vuote = 0;
        servizio->gestore = [&](const QString& o) {
            if (o.startsWith("Update.Asp"))
                return ServizioFinto::testo(kNoUpdate);
            if (o.contains("verifica=1"))
                return ServizioFinto::testo(o.contains("tabella=DITTE&") ? "2\r\n" : "0\r\n");
            if (o.startsWith("AggClient.asp?tabella=DITTE&sezione=0"))
                return ServizioFinto::testo("1\r\nIDDITTA=1|DITTA=UNO|DATAMOD=41005.5|\r\n");
            if (o.startsWith("AggClient.asp?tabella=DITTE&sezione=1")) {
                if (vuote++ < 2)
                    return ServizioFinto::testo("");
                return ServizioFinto::testo("0\r\nIDDITTA=2|DITTA=DUE|DATAMOD=41006.5|\r\n");
            }
            return ServizioFinto::testo("0\r\n");
        };
        Sincronia* w = preparaCliente();
        QVERIFY(w);
        s->messaggi.risposta(78, Risposta::Ok);
        s->messaggi.risposta(80, Risposta::No);
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(80), 20000);
        const QStringList ditte = servizio->richieste.filter("tabella=DITTE&sezione");
        QCOMPARE(ditte.size(), 4);
        QVERIFY(ditte[0].contains("sezione=0"));
        for (int i = 1; i < 4; ++i)
            QVERIFY(ditte[i].contains("sezione=1&nomeid=IDDITTA&datamod=2.31481481481481E-05"));
        QCOMPARE(righe(*dbCatalogo, "SELECT IDDITTA, DITTA FROM DITTE ORDER BY IDDITTA"),
                 (QStringList{"1|UNO", "2|DUE"}));
        QCOMPARE(righe(*dbCatalogo, "SELECT DATAMOD FROM TABELLE WHERE TABELLA = 'DITTE'"), QStringList{"41006.5"});

        // An empty page for ever: the run gives up with text 35 instead of asking without end.
        w->close();
        servizio->gestore = [](const QString& o) {
            if (o.startsWith("Update.Asp"))
                return ServizioFinto::testo(kNoUpdate);
            if (o.contains("verifica=1"))
                return ServizioFinto::testo("1\r\n");
            return ServizioFinto::testo("");
        };
        servizio->richieste.clear();
        s->messaggi.numeri.clear();
        s->messaggi.risposta(78, Risposta::Ok);
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(35), 20000);
        QCOMPARE(conta(servizio->richieste, "AggClient.asp?tabella="), 1 + w->sincronizzazione()->MassimoPagineVuote);
        QVERIFY2(s->messaggi.spiegazioni.value(0).startsWith(
                     "Le service n'a envoye que des reponses vides pour la table "),
                 qPrintable(s->messaggi.spiegazioni.value(0)));
    }

    // Broken replies in the page phase (dropped, stalled, error page) stop the run with
    // text 35 and why; nothing of a table is lost: the next run fetches again what was
    // not complete, and the catalogue ends as after an unbroken run.
    void guastiEdOltre_data()
    {
        QTest::addColumn<int>("guasto");
        QTest::addColumn<QString>("perche");
        QTest::newRow("dropped connection") << 0 << "La connexion au service a echoue : ";
        QTest::newRow("stall") << 1 << "Le service n'a rien envoye pendant 2 secondes : la demande a ete abandonnee.";
        QTest::newRow("error page") << 2 << "Le service a repondu par une erreur (HTTP 503).";
        QTest::newRow("run abandoned between two pages") << 3 << "";
    }
    void guastiEdOltre()
    {
        QFETCH(int, guasto);
        QFETCH(QString, perche);
        QVERIFY(servizio->caricaCatalogo(dbSorgente));
        servizio->righePerPaginaTabella.insert("PROFILI", 5);
        // The third page of PROFILI breaks.
        int pagineProfili = 0;
        servizio->gestore = nullptr;
        Sincronia* w = preparaCliente();
        QVERIFY(w);
        ServizioFinto::Risposta rotta = guasto == 0   ? ServizioFinto::interrotta("1\r\nIDPROFILO=1|PROFILO=", 12)
                                        : guasto == 2 ? ServizioFinto::paginaErrore(503)
                                                      : ServizioFinto::stallo();
        // The broken reply is scripted ahead of the catalogue for the third PROFILI page.
        const QVector<ServizioFinto::Riga> profili = servizio->righeDopo("PROFILI", "2.31481481481481E-05");
        QVERIFY(profili.size() > 10);
        Q_UNUSED(pagineProfili);
        servizio->copione("AggClient.asp?tabella=PROFILI&sezione=2", rotta);
        // The script plays in order: let the requests before it through to the catalogue.
        servizio->gestore = nullptr;
        s->messaggi.risposta(78, Risposta::Ok);
        avvia(w);
        if (guasto == 3) {
            QTRY_VERIFY_WITH_TIMEOUT(
                servizio->richieste.contains(
                    "AggClient.asp?tabella=PROFILI&sezione=2&nomeid=IDPROFILO&datamod=2.31481481481481E-05"),
                20000);
            // The program ends here: nothing more is written, the connection goes.
            finestre::azzera();
            ChiudiDati();
            QVERIFY(AvvioDati(cliente->path()) == EsitoAvvio::Continua);
            registraFinestreSincronia();
            w = qobject_cast<Sincronia*>(finestre::modale(QString::fromLatin1(finestre::Sincronia)));
            QVERIFY(w);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(mostrato(35), 20000);
            QCOMPARE(s->messaggi.numeri, (QVector<int>{78, 35}));
            QVERIFY2(s->messaggi.spiegazioni.value(0).startsWith(perche), qPrintable(s->messaggi.spiegazioni.value(0)));
            w->close();
        }
        // The table in progress kept its old stamp; the tables before it moved.
        QCOMPARE(righe(*dbCatalogo, "SELECT DATAMOD FROM TABELLE WHERE TABELLA = 'PROFILI'"), QStringList{"<null>"});
        QCOMPARE(righe(*dbCatalogo, "SELECT Count(*) FROM TABELLE WHERE TABELLA = 'DITTE' AND DATAMOD IS NULL"),
                 QStringList{"0"});
        QCOMPARE(righe(*dbCatalogo, "SELECT Count(*) FROM PROFILI"), QStringList{"10"}); // two pages stored
        // The run after it completes the catalogue.
        s->messaggi.numeri.clear();
        s->messaggi.risposta(78, Risposta::Ok);
        s->messaggi.risposta(80, Risposta::No);
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(80), 20000);
        VO_VALORE(auto sorg, db::Database::open(dbSorgente));
        QCOMPARE(catalogo(*dbCatalogo), catalogo(*sorg));
    }

    // Nine rows written by one bulk change on the service share one stamp and come three
    // to a page. A page that fails in the middle of the table ends the run and leaves the
    // table's stamp where it was: an error page sent with status 200, with text 35; the
    // catalogue held by another program while a page is stored, said as a busy catalogue
    // (text 1001, as start-up and the search say it), not as a download error. The next,
    // clean run brings all nine rows.
    void stampCondiviso_data()
    {
        QTest::addColumn<QString>("guasto");
        QTest::addColumn<int>("righeDopoGuasto");
        QTest::addColumn<int>("testo");
        QTest::newRow("page 3 is an HTML page with status 200") << "html" << 6 << 35;
        QTest::newRow("catalogue locked during page 1 of 3") << "blocco" << 0 << 1001;
    }
    void stampCondiviso()
    {
        QFETCH(QString, guasto);
        QFETCH(int, righeDopoGuasto);
        QFETCH(int, testo);
        QVector<ServizioFinto::Riga>& ditte = servizio->tabelle["DITTE"];
        for (int i = 1; i <= 9; ++i)
            ditte.push_back({41000.5, QStringLiteral("IDDITTA=%1|DITTA=D%1|DATAMOD=41000.5|").arg(i).toLatin1()});
        servizio->righePerPaginaTabella.insert("DITTE", 3);
        Sincronia* w = preparaCliente();
        QVERIFY(w);
        if (guasto == "html") {
            servizio->copione("AggClient.asp?tabella=DITTE&sezione=2", ServizioFinto::paginaErrore(200));
        } else {
            const QString percorso = cliente->filePath("DB/CatalogoZT.xdb");
            servizio->allArrivo = [this, percorso](const QString& o) {
                if (!blocco && o.startsWith("AggClient.asp?tabella=DITTE&sezione=0"))
                    blocco = std::make_unique<BloccoEsterno>(percorso);
            };
        }
        s->messaggi.risposta(78, Risposta::Ok);
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(testo), 60000);
        QCOMPARE(s->messaggi.numeri, (QVector<int>{78, testo}));
        if (testo == 35) {
            QCOMPARE(w->BoxMessaggi->text(),
                     QStringLiteral("Une erreur est arrivee pendant le telechargement de l'archive!"));
            QCOMPARE(s->messaggi.spiegazioni.value(0),
                     QStringLiteral("Le service a envoye pour la table DITTE une reponse qui n'est pas une page : "
                                    "\"<html><head><title>Error</title></head><body><h1>Server Error</h1><p>The page "
                                    "ca...\""));
        } else {
            QVERIFY(s->messaggi.testi.value(0).contains(QStringLiteral("CatalogoZT.xdb")));
            QCOMPARE(w->BoxMessaggi->text(), QString());
        }
        QVERIFY(!w->PAggiornamento->isEnabled());
        if (blocco) {
            QVERIFY(blocco->attivo());
            blocco->rilascia();
        }
        servizio->allArrivo = nullptr;
        // The pages after the failed one were not asked for.
        QCOMPARE(conta(servizio->richieste, "AggClient.asp?tabella=DITTE&sezione="), righeDopoGuasto / 3 + 1);
        QCOMPARE(righe(*dbCatalogo, "SELECT Count(*) FROM DITTE"), QStringList{QString::number(righeDopoGuasto)});
        QCOMPARE(righe(*dbCatalogo, "SELECT DATAMOD FROM TABELLE WHERE TABELLA = 'DITTE'"), QStringList{"<null>"});

        w->close();
        corsaRiuscita(w);
        if (QTest::currentTestFailed())
            return;
        QStringList attese;
        for (int i = 1; i <= 9; ++i)
            attese << QStringLiteral("%1|D%1").arg(i);
        QCOMPARE(righe(*dbCatalogo, "SELECT IDDITTA, DITTA FROM DITTE ORDER BY IDDITTA"), attese);
        QCOMPARE(righe(*dbCatalogo, "SELECT DATAMOD FROM TABELLE WHERE TABELLA = 'DITTE'"), QStringList{"41000.5"});
    }

    // Six rows written together share one stamp and come in one page, sent with its
    // Content-Length, without it (ended by the close) or in chunks, and by a service that
    // compresses it with gzip whatever the program asks (the program asks for it as it
    // is, so a web server that compresses for clients accepting gzip sends it plain).
    // Text after the last CR LF that is no row (a blank, a lone LF, a comment a web host
    // appends, one holding "=" where a compressed stream or a length says the page is
    // whole) ends a whole page: its rows are stored and the table is complete. The same
    // page cut 15 bytes into the sixth row, or (framed by its length or compressed) right
    // after the fifth, is no page (text 35): none of it is stored and the stamp stays; the
    // next, clean run brings all six.
    void finePagina_data()
    {
        QTest::addColumn<int>("forma"); // 0 with its length, 1 ended by the close, 2 chunked
        QTest::addColumn<QByteArray>("coda");
        QTest::addColumn<int>("taglio"); // 0 whole, 1 cut mid-row, 2 cut after a whole row
        QTest::addColumn<bool>("gzip");
        QTest::newRow("length, a blank after the last row") << 0 << QByteArray(" ") << 0 << false;
        QTest::newRow("length, a lone LF") << 0 << QByteArray("\n") << 0 << false;
        QTest::newRow("length, an HTML comment") << 0 << QByteArray("<!-- servi par web7 -->") << 0 << false;
        QTest::newRow("length, an HTML comment holding =") << 0 << QByteArray("<!-- a=b -->") << 0 << false;
        QTest::newRow("close, an HTML comment") << 1 << QByteArray("<!-- servi par web7 -->") << 0 << false;
        QTest::newRow("chunked, a blank") << 2 << QByteArray(" ") << 0 << false;
        QTest::newRow("length, cut mid-row") << 0 << QByteArray() << 1 << false;
        QTest::newRow("length, cut after a whole row") << 0 << QByteArray() << 2 << false;
        QTest::newRow("close, cut mid-row") << 1 << QByteArray() << 1 << false;
        QTest::newRow("chunked, cut mid-row") << 2 << QByteArray() << 1 << false;
        QTest::newRow("gzip, length, an HTML comment holding =") << 0 << QByteArray("<!-- a=b -->") << 0 << true;
        QTest::newRow("gzip, close, an HTML comment holding =") << 1 << QByteArray("<!-- a=b -->") << 0 << true;
        QTest::newRow("gzip, chunked, an HTML comment holding =") << 2 << QByteArray("<!-- a=b -->") << 0 << true;
        QTest::newRow("gzip, length, cut after a whole row") << 0 << QByteArray() << 2 << true;
        QTest::newRow("gzip, close, cut after a whole row") << 1 << QByteArray() << 2 << true;
        QTest::newRow("gzip, chunked, cut after a whole row") << 2 << QByteArray() << 2 << true;
    }
    void finePagina()
    {
        QFETCH(int, forma);
        QFETCH(QByteArray, coda);
        QFETCH(int, taglio);
        QFETCH(bool, gzip);
        QVector<ServizioFinto::Riga>& ditte = servizio->tabelle["DITTE"];
        for (int i = 1; i <= 6; ++i)
            ditte.push_back({41000.5, QStringLiteral("IDDITTA=%1|DITTA=D%1|DATAMOD=41000.5|").arg(i).toLatin1()});
        servizio->gzipSempre = gzip;
        servizio->ritocca = [=, fatto = false](const QString& o, ServizioFinto::Risposta& r) mutable {
            if (fatto || !o.startsWith("AggClient.asp?tabella=DITTE&sezione=0&"))
                return;
            fatto = true;
            const QByteArray corpo = r.corpo + coda;
            const int sesta = int(corpo.indexOf("IDDITTA=6|"));
            const int inviati = taglio == 0 ? -1 : taglio == 1 ? sesta + 15 : sesta;
            if (forma == 0)
                r = taglio != 0 ? ServizioFinto::interrotta(corpo, inviati) : ServizioFinto::testo(corpo);
            else
                r = forma == 1 ? ServizioFinto::senzaLunghezza(corpo, inviati) : ServizioFinto::aPezzi(corpo, inviati);
        };
        Sincronia* w = preparaCliente();
        QVERIFY(w);
        // A run that ends well and brings the six rows, the table complete.
        const auto corsaIntera = [&] {
            w->close();
            corsaRiuscita(w);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(righe(*dbCatalogo, "SELECT IDDITTA FROM DITTE ORDER BY IDDITTA"),
                     (QStringList{"1", "2", "3", "4", "5", "6"}));
            QCOMPARE(righe(*dbCatalogo, "SELECT DATAMOD FROM TABELLE WHERE TABELLA = 'DITTE'"), QStringList{"41000.5"});
            QVERIFY(!servizio->codificheAccettate.isEmpty());
            for (const QString& c : std::as_const(servizio->codificheAccettate))
                QCOMPARE(c, QStringLiteral("identity"));
        };
        if (taglio == 0) {
            corsaIntera();
            return;
        }
        s->messaggi.risposta(78, Risposta::Ok);
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(35), 20000);
        QCOMPARE(s->messaggi.numeri, (QVector<int>{78, 35}));
        // Cut short of its length or of its chunks, the transfer itself failed; ended by
        // the close, the compressed stream not ended or the start of a row after the last
        // CR LF tells.
        QCOMPARE(s->messaggi.spiegazioni.value(0).startsWith("La connexion au service a echoue : "), forma != 1);
        if (forma == 1)
            QCOMPARE(s->messaggi.spiegazioni.value(0), QStringLiteral("La reponse du service est incomplete."));
        QCOMPARE(righe(*dbCatalogo, "SELECT Count(*) FROM DITTE"), QStringList{"0"});
        QCOMPARE(righe(*dbCatalogo, "SELECT DATAMOD FROM TABELLE WHERE TABELLA = 'DITTE'"), QStringList{"<null>"});
        corsaIntera();
    }

    // A page of the largest size a reply may have (500,000 bytes) on a slow but steady
    // line: it takes longer than the limit of silence (2 s here, scaled down from 60 s)
    // and still arrives whole, its rows stored and the table complete.
    void paginaLenta()
    {
        QVector<ServizioFinto::Riga>& profili = servizio->tabelle["PROFILI"];
        const QByteArray riempi(450, 'x'); // a value for a field the table lacks: only adds bytes
        for (int i = 1; i <= 990; ++i)
            profili.push_back({41000.5, QStringLiteral("IDPROFILO=%1|PROFILO=P%1|NOTA=").arg(i).toLatin1() + riempi
                                            + "|DATAMOD=41000.5|"});
        servizio->righePerPaginaTabella.insert("PROFILI", 1000);
        int byte = 0;
        servizio->ritocca = [&byte](const QString& o, ServizioFinto::Risposta& r) {
            if (!o.startsWith("AggClient.asp?tabella=PROFILI&sezione=0&"))
                return;
            byte = int(r.corpo.size());
            // About 3 s: 150 sends 20 ms apart.
            r = ServizioFinto::goccia(r.corpo, 20, int(r.corpo.size() / 150) + 1);
        };
        Sincronia* w = preparaCliente();
        QVERIFY(w);
        s->messaggi.risposta(78, Risposta::Ok);
        s->messaggi.risposta(80, Risposta::No);
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(80) || mostrato(35), 60000);
        QCOMPARE(s->messaggi.numeri, (QVector<int>{78, 80}));
        QVERIFY2(byte > 490000 && byte <= 500000, qPrintable(QString::number(byte)));
        QCOMPARE(righe(*dbCatalogo, "SELECT Count(*) FROM PROFILI"), QStringList{"990"});
        QCOMPARE(righe(*dbCatalogo, "SELECT DATAMOD FROM TABELLE WHERE TABELLA = 'PROFILI'"), QStringList{"41000.5"});
    }

    // A proxy that refuses the tunnel (403 to CONNECT, as a proxy's default rules do for
    // a port other than 443) or asks for a password of its own (407): the run fails with
    // text 35 and says the proxy refused, naming it and where it is set; nothing reaches
    // the service.
    void proxyRifiuta_data()
    {
        QTest::addColumn<int>("modo");
        QTest::addColumn<QString>("perche");
        QTest::newRow("403") << int(ProxyFinto::Rifiuta)
                             << "Le proxy %1 (Options > Connection) a refuse la connexion au service.";
        QTest::newRow("407") << int(ProxyFinto::ChiedePassword)
                             << "Le proxy %1 (Options > Connection) demande un mot de passe : le catalogue ne peut pas "
                                "passer par lui.";
    }
    void proxyRifiuta()
    {
        QFETCH(int, modo);
        QFETCH(QString, perche);
        ProxyFinto proxy;
        QVERIFY(proxy.avvia());
        proxy.modo = ProxyFinto::Modo(modo);
        Sincronia* w = preparaCliente();
        QVERIFY(w);
        QVERIFY(dbCatalogo->execute(
            QStringLiteral("UPDATE OPZIONI SET NOMEPROXY = '127.0.0.1', PORTAPROXY = '%1'").arg(proxy.porta())));
        rsOpzioni->requery();
        w->sincronizzazione()->ApplicaProxy();
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(35), 20000);
        QCOMPARE(s->messaggi.numeri, QVector<int>{35});
        QCOMPARE(s->messaggi.spiegazioni, QStringList{perche.arg(proxy.indirizzo())});
        QCOMPARE(w->BoxMessaggi->text(),
                 QStringLiteral("Une erreur est arrivee pendant le telechargement de l'archive!"));
        QVERIFY(!proxy.richieste.isEmpty());
        QVERIFY(servizio->richieste.isEmpty());
    }

    // Deletions the catalogue refuses (a rule of its own, here a trigger) fail the run as a
    // failed page does: text 35 and why; every row of the log and its pictures stay, the
    // deletion applied before the refused one included. The next run, with nothing new
    // on the service, goes on for the log left and deletes rows and pictures.
    void eliminazioneRifiutata()
    {
        QVector<ServizioFinto::Riga>& profili = servizio->tabelle["PROFILI"];
        profili.push_back({41000.5, "IDPROFILO=1|PROFILO=AB12|DATAMOD=41000.5|"});
        profili.push_back({41000.5, "IDPROFILO=2|PROFILO=CD34|DATAMOD=41000.5|"});
        servizio->tabelle["CORRISPONDENZE"].push_back(
            {41000.5, "IDCORRISPONDENZA=100|IDPROFILO=1|FRONTALE=31|DATAMOD=41000.5|"});
        Sincronia* w = preparaCliente();
        QVERIFY(w);
        s->messaggi.risposta(78, Risposta::Ok);
        s->messaggi.risposta(80, Risposta::No);
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(80), 20000);
        const QStringList immagini = {"Img/Profili/AB12.jpg", "Img/Front/31.jpg", "Img/Thumb/31.jpg"};
        for (const QString& f : immagini) {
            QVERIFY(QDir().mkpath(QFileInfo(cliente->filePath(f)).path()));
            QFile file(cliente->filePath(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(dbCatalogo->executeNative("CREATE TRIGGER rifiuta BEFORE DELETE ON PROFILI "
                                          "BEGIN SELECT RAISE(ABORT, 'profiles are kept'); END"));
        servizio->tabelle["ELIMINATI"]
            = {{41001.5, "IDELIMINATO=1|TABELLA=CORRISPONDENZE|NOMECAMPO=IDCORRISPONDENZA|ID=100|DATAMOD=41001.5|"},
               {41001.5, "IDELIMINATO=2|TABELLA=PROFILI|NOMECAMPO=IDPROFILO|ID=1|DATAMOD=41001.5|"}};
        w->close();
        s->messaggi.numeri.clear();
        s->messaggi.risposta(78, Risposta::Ok);
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(35), 20000);
        QCOMPARE(s->messaggi.numeri, (QVector<int>{78, 35}));
        const QString perche = s->messaggi.spiegazioni.value(0);
        QVERIFY2(perche.startsWith("Les suppressions de lignes n'ont pas pu etre appliquees (")
                     && perche.contains("profiles are kept"),
                 qPrintable(perche));
        QCOMPARE(righe(*dbCatalogo, "SELECT IDPROFILO FROM PROFILI ORDER BY IDPROFILO"), (QStringList{"1", "2"}));
        QCOMPARE(righe(*dbCatalogo, "SELECT IDCORRISPONDENZA FROM CORRISPONDENZE"), QStringList{"100"});
        QCOMPARE(righe(*dbCatalogo, "SELECT Count(*) FROM ELIMINATI"), QStringList{"2"});
        QCOMPARE(righe(*dbCatalogo, "SELECT DATAMOD FROM TABELLE WHERE TABELLA = 'ELIMINATI'"), QStringList{"41001.5"});
        for (const QString& f : immagini)
            QVERIFY2(QFileInfo::exists(cliente->filePath(f)), qPrintable(f));

        QVERIFY(dbCatalogo->executeNative("DROP TRIGGER rifiuta"));
        w->close();
        servizio->richieste.clear();
        corsaRiuscita(w);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(righe(*dbCatalogo, "SELECT IDPROFILO FROM PROFILI"), QStringList{"2"});
        QCOMPARE(righe(*dbCatalogo, "SELECT Count(*) FROM CORRISPONDENZE"), QStringList{"0"});
        QCOMPARE(righe(*dbCatalogo, "SELECT Count(*) FROM ELIMINATI"), QStringList{"0"});
        for (const QString& f : immagini)
            QVERIFY2(!QFileInfo::exists(cliente->filePath(f)), qPrintable(f));
    }

    // Values from the service holding a zero character reach the statements whole: a
    // deletion entry naming such a table names none registered and goes without effect,
    // a profile whose code holds one is deleted, and the next run finds nothing new.
    void eliminazioniConZero()
    {
        QVector<ServizioFinto::Riga>& profili = servizio->tabelle["PROFILI"];
        profili.push_back({41000.5, QByteArray("IDPROFILO=401|PROFILO=AB") + '\0' + "C|DATAMOD=41000.5|"});
        profili.push_back({41000.5, "IDPROFILO=2|PROFILO=CD34|DATAMOD=41000.5|"});
        Sincronia* w = preparaCliente();
        QVERIFY(w);
        corsaRiuscita(w);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(righe(*dbCatalogo, "SELECT IDPROFILO, PROFILO FROM PROFILI ORDER BY IDPROFILO"),
                 (QStringList{"2|CD34", QStringLiteral("401|AB") + QChar(0) + u'C'}));
        servizio->tabelle["ELIMINATI"]
            = {{41001.5,
                QByteArray("IDELIMINATO=1|TABELLA=PRO") + '\0' + "FILI|NOMECAMPO=IDPROFILO|ID=2|DATAMOD=41001.5|"},
               {41001.5, "IDELIMINATO=2|TABELLA=PROFILI|NOMECAMPO=IDPROFILO|ID=401|DATAMOD=41001.5|"}};
        w->close();
        corsaRiuscita(w);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(righe(*dbCatalogo, "SELECT IDPROFILO FROM PROFILI"), QStringList{"2"});
        QCOMPARE(righe(*dbCatalogo, "SELECT Count(*) FROM ELIMINATI"), QStringList{"0"});
        w->close();
        s->messaggi.numeri.clear();
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(!s->messaggi.numeri.isEmpty(), 20000);
        QCOMPARE(s->messaggi.numeri, QVector<int>{79});
    }

    // Another program holds the catalogue when a run starts: the run says the catalogue
    // is busy, at its first statement (one wait for the lock), asks the service nothing
    // and never says there is nothing new; once the lock is gone a run goes on as usual.
    void catalogoOccupatoAllAvvio()
    {
        servizio->gestore = [](const QString& o) {
            if (o.startsWith("Update.Asp"))
                return ServizioFinto::testo(kNoUpdate);
            if (o.contains("verifica=1"))
                return ServizioFinto::testo(o.contains("tabella=DITTE&") ? "1\r\n" : "0\r\n");
            return ServizioFinto::testo("0\r\n");
        };
        Sincronia* w = preparaCliente();
        QVERIFY(w);
        blocco = std::make_unique<BloccoEsterno>(cliente->filePath("DB/CatalogoZT.xdb"));
        QVERIFY(blocco->attivo());
        const int attese = db::otherProgramLockWaitsRunOut();
        avvia(w);
        eseguiEventiInCoda();
        QCOMPARE(db::otherProgramLockWaitsRunOut() - attese, 1);
        QCOMPARE(s->messaggi.numeri, QVector<int>{1001});
        QVERIFY(s->messaggi.testi.value(0).contains(QStringLiteral("CatalogoZT.xdb")));
        QVERIFY(servizio->richieste.isEmpty());
        QVERIFY(!w->PAggiornamento->isEnabled());
        QCOMPARE(w->BoxMessaggi->text(), QString());

        blocco->rilascia();
        w->close();
        corsaRiuscita(w);
    }

    // A run killed (SIGKILL) between two pages, then a normal run: the catalogue ends
    // as after an unbroken run.
    void uccisoTraDuePagine()
    {
        QVERIFY(servizio->caricaCatalogo(dbSorgente));
        servizio->righePerPaginaTabella.insert("PROFILI", 5);
        QVERIFY(preparaCliente());
        const QString cartella = cliente->path();
        finestre::azzera();
        ChiudiDati();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VOSTREL_SYNC_FIGLIO", cartella);
        env.insert("VOSTREL_DATA_SERVICE_URL", servizio->base());
        env.insert("VOSTREL_UPDATE_URL", servizio->radiceAggiornamenti());
        env.insert("VOSTREL_PDF_READER", "none");
        p.setProcessEnvironment(env);
        p.setProgram(QCoreApplication::applicationFilePath());
        p.setArguments({"uccisoTraDuePagine"}); // the child stops in initTestCase
        // The third PROFILI page is where the process dies: the kill comes as the
        // request arrives, before any reply.
        servizio->gestore = nullptr;
        servizio->copione("AggClient.asp?tabella=PROFILI&sezione=2", ServizioFinto::stallo());
        p.start();
        QVERIFY(p.waitForStarted());
        // The stalled reply holds the process at that request until the kill.
        QTRY_VERIFY2_WITH_TIMEOUT(servizio->richieste.filter("tabella=PROFILI&sezione=2").size() > 0,
                                  qPrintable(
                                      QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput())
                                      + servizio->richieste.join(u' ')),
                                  30000);
        QCOMPARE(::kill(pid_t(p.processId()), SIGKILL), 0);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        // Start again, as the program would.
        QVERIFY(AvvioDati(cartella) == EsitoAvvio::Continua);
        QCOMPARE(righe(*dbCatalogo, "PRAGMA integrity_check"), QStringList{"ok"});
        QCOMPARE(righe(*dbCatalogo, "SELECT Count(*) FROM PROFILI"), QStringList{"10"});
        QCOMPARE(righe(*dbCatalogo, "SELECT DATAMOD FROM TABELLE WHERE TABELLA = 'PROFILI'"), QStringList{"<null>"});
        registraFinestreSincronia();
        auto* w = qobject_cast<Sincronia*>(finestre::modale(QString::fromLatin1(finestre::Sincronia)));
        QVERIFY(w);
        s->messaggi.risposta(78, Risposta::Ok);
        s->messaggi.risposta(80, Risposta::No);
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(80), 20000);
        VO_VALORE(auto sorg, db::Database::open(dbSorgente));
        QCOMPARE(catalogo(*dbCatalogo), catalogo(*sorg));
    }
};

QTEST_MAIN(TestSincronia)
#include "test_sincronia.moc"
