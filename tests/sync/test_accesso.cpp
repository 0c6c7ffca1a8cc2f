// The data-service login PSW and the proxy settings OpzioniConn against the fake data
// service: the login page's replies, broken and late replies, what is stored (never the
// password), and the proxy through a fake proxy on this computer that records the
// tunnels asked of it, applied at once to every transfer control.

#include "core/modulomain.h"
#include "core/schema.h"
#include "core/ui/finestre.h"
#include "platform/engine.h"
#include "platform/shell.h"
#include "platform/transfer.h"
#include "support/esito_prova.h"
#include "support/eventi.h"
#include "support/scripted_seams.h"
#include "support/servizio_finto.h"
#include "sync/impostazioni.h"
#include "sync/ui/opzioniconn.h"
#include "sync/ui/psw.h"
#include "sync/ui/registrazione.h"
#include "sync/ui/sincronia.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

const QString kUtente = QStringLiteral("mario rossi");
const QString kPassword = QStringLiteral("p&s=w rd%é");

QStringList righe(const QString& sql)
{
    QStringList out;
    auto rs = dbCatalogo->openRecordset(sql, db::dbOpenSnapshot);
    if (!rs)
        return {QStringLiteral("ERROR: ") + dbCatalogo->lastError()};
    for (bool ok = rs->moveFirst(); ok && !rs->eof(); ok = rs->moveNext()) {
        QStringList r;
        for (int i = 0; i < rs->fieldCount(); ++i)
            r << (rs->value(i).isNull() ? QStringLiteral("<null>") : rs->value(i).toString());
        out << r.join(u'|');
    }
    return out;
}

// Every message the program logs while a test runs.
QStringList g_log;
QtMessageHandler g_precedente = nullptr;
void registraLog(QtMsgType t, const QMessageLogContext& c, const QString& m)
{
    g_log << m;
    if (g_precedente)
        g_precedente(t, c, m);
}

// A server on this computer that holds each request until the test answers it.
class ServerLento : public QObject {
public:
    bool avvia() { return server.listen(QHostAddress::LocalHost); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/zt/prodotti/chiavi/").arg(server.serverPort()); }
    void rispondi(const QByteArray& corpo)
    {
        for (QTcpSocket* s : std::as_const(attese)) {
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                     + QByteArray::number(corpo.size()) + "\r\n\r\n" + corpo);
            s->flush();
        }
    }
    QTcpServer server;
    QList<QTcpSocket*> attese;
    int richieste = 0;
    ServerLento()
    {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                attese << s;
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    if (s->readAll().contains("\r\n\r\n"))
                        ++richieste;
                });
            }
        });
    }
};

} // namespace

class TestAccesso : public QObject {
    Q_OBJECT

    std::unique_ptr<SeamsDiProva> s;
    std::unique_ptr<QTemporaryDir> cliente;
    std::unique_ptr<ServizioFinto> servizio;

    // An empty catalogue as the program folder, pointing at the fake service, with the
    // proxy settings given; returns the login dialog shown (its load has run).
    // `grezzo`, when given, is written into the file past the engine, as a crafted
    // catalogue would carry it.
    PSW* prepara(const QString& nomeProxy = {}, const QString& portaProxy = {}, const QByteArray& grezzo = {})
    {
        cliente = std::make_unique<QTemporaryDir>();
        QDir().mkpath(cliente->filePath("DB"));
        {
            VO_VALORE_O(auto d, db::Database::create(cliente->filePath("DB/CatalogoZT.xdb")), {});
            if (!d || !schema::CreaCatalogo(*d).ok())
                return nullptr;
            if (!d->execute(QStringLiteral("UPDATE OPZIONI SET NOMEPROXY = %1, PORTAPROXY = %2")
                                .arg(db::sqlText(nomeProxy), db::sqlText(portaProxy))))
                return nullptr;
        }
        if (!grezzo.isEmpty()) {
            sqlite3* h = nullptr;
            const bool scritto = sqlite3_open(QFile::encodeName(cliente->filePath("DB/CatalogoZT.xdb")).constData(), &h)
                                     == SQLITE_OK
                                 && sqlite3_exec(h, grezzo.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
            sqlite3_close(h);
            if (!scritto)
                return nullptr;
        }
        servizio->impostaAmbiente();
        if (AvvioDati(cliente->path()) != EsitoAvvio::Continua || !dbCatalogo)
            return nullptr;
        auto* p = qobject_cast<PSW*>(finestre::modale(QString::fromLatin1(finestre::PSW)));
        if (p)
            p->show();
        return p;
    }
    static void conferma(PSW* p, const QString& utente = kUtente, const QString& password = kPassword)
    {
        p->UID->setText(utente);
        p->PWD->setText(password);
        QTest::mouseClick(p->PConferma, Qt::LeftButton);
    }
    // Whether text `numero` was shown or asked.
    bool mostrato(int numero) const { return s->messaggi.numeri.contains(numero); }
    static QString urlAtteso() { return QStringLiteral("VerUser.Asp?UID=mario%20rossi&PWD=p%26s%3Dw%20rd%25%E9"); }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
        g_precedente = qInstallMessageHandler(registraLog);
    }
    void cleanupTestCase() { qInstallMessageHandler(g_precedente); }
    void init()
    {
        shell::setPdfReaderOverride(QStringLiteral("/usr/bin/lettore-pdf"));
        s = std::make_unique<SeamsDiProva>();
        servizio = std::make_unique<ServizioFinto>();
        QVERIFY(servizio->avvia());
        registraFinestreSincronia();
        s->modali.azioni.insert("OpzioniConn", [](QDialog* d) { d->show(); });
        g_log.clear();
    }
    void cleanup()
    {
        // Nothing the program logged ever holds the password.
        for (const QString& riga : std::as_const(g_log))
            QVERIFY2(!riga.contains(kPassword) && !riga.contains(QStringLiteral("p%26s")), qPrintable(riga));
        finestre::azzera();
        ChiudiDati();
        servizio.reset();
        s.reset();
        cliente.reset();
        qunsetenv("VOSTREL_DATA_SERVICE_URL");
        qunsetenv("VOSTREL_UPDATE_URL");
        shell::setPdfReaderOverride(std::nullopt);
    }

    void finestra()
    {
        PSW* p = prepara();
        QVERIFY(p);
        QCOMPARE(p->windowTitle(), QStringLiteral("LOGIN"));
        QCOMPARE(p->Label1->text(), QStringLiteral("USAGER ET LE MOT DE PASSE"));
        QCOMPARE(p->Label2->text(), QStringLiteral("USAGER"));
        QCOMPARE(p->Label3->text(), QStringLiteral("MOT DE PASSE"));
        QCOMPARE(p->PConferma->text(), QStringLiteral("CONFIRMER"));
        QCOMPARE(p->PChiudi->text(), QStringLiteral("FERMER"));
        QTest::keyClicks(p->PWD, QStringLiteral("abc"));
        QCOMPARE(p->PWD->displayText(), QStringLiteral("***"));
        QCOMPARE(p->PWD->text(), QStringLiteral("abc"));
        // An empty box: text 58 and no request.
        conferma(p, kUtente, QString());
        conferma(p, QString(), kPassword);
        QCOMPARE(s->messaggi.numeri, (QVector<int>{58, 58}));
        // No request was started, so none can reach the service later.
        QVERIFY(!p->InVerifica);
        QVERIFY(servizio->richieste.isEmpty());
        // The boxes keep their text when the dialog is closed and shown again.
        p->UID->setText(kUtente);
        QTest::keyClick(p, Qt::Key_Escape);
        QVERIFY(!p->isVisible());
        p->show();
        QCOMPARE(p->UID->text(), kUtente);
    }

    // The login page's replies: only a first character "1" accepts.
    void risposte_data()
    {
        QTest::addColumn<int>("tipo"); // 0 text, 1 error page, 2 dropped, 3 stall
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<int>("testo"); // 0 = accepted
        QTest::newRow("1") << 0 << QByteArray("1") << 0;
        QTest::newRow("1abc") << 0 << QByteArray("1abc\r\n") << 0;
        QTest::newRow("0") << 0 << QByteArray("0") << 58;
        QTest::newRow("empty") << 0 << QByteArray() << 58;
        QTest::newRow("error page") << 1 << QByteArray() << 58;
        QTest::newRow("html page beginning with 1") << 0 << QByteArray("<html>1</html>") << 58;
        QTest::newRow("dropped connection") << 2 << QByteArray("1111111111") << 57;
        QTest::newRow("stall") << 3 << QByteArray() << 57;
    }
    void risposte()
    {
        QFETCH(int, tipo);
        QFETCH(QByteArray, corpo);
        QFETCH(int, testo);
        servizio->copione("VerUser.Asp", tipo == 0   ? ServizioFinto::testo(corpo)
                                         : tipo == 1 ? ServizioFinto::paginaErrore(500)
                                         : tipo == 2 ? ServizioFinto::interrotta(corpo, 3)
                                                     : ServizioFinto::stallo());
        PSW* p = prepara();
        QVERIFY(p);
        p->TempoLimite = 1;
        conferma(p);
        QCOMPARE(p->InetHTTP->RequestTimeout, 1);
        if (testo == 0) {
            QTRY_VERIFY_WITH_TIMEOUT(s->modali.mostrate.contains("Sincronia"), 10000);
            QVERIFY(!p->isVisible());
            QVERIFY(s->messaggi.numeri.isEmpty());
            const QStringList opzioni = righe("SELECT UID, PWD FROM OPZIONI");
            QCOMPARE(opzioni.size(), 1);
            QCOMPARE(opzioni[0].section(u'|', 0, 0), kUtente);
            const QString pwd = opzioni[0].section(u'|', 1);
            QVERIFY(!pwd.isEmpty());
            QVERIFY(!pwd.contains(kPassword) && !pwd.contains(QStringLiteral("p&s")));
            QVERIFY(pwd.startsWith(QLatin1String("h1$")));
            // Nothing of the password stays in the file either.
            QFile f(PercorsoDB);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(!f.readAll().contains(kPassword.toUtf8()));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(mostrato(testo), 10000);
            QCOMPARE(s->messaggi.numeri, QVector<int>{testo});
            QVERIFY(p->isVisible());
            QVERIFY(!s->modali.mostrate.contains("Sincronia"));
            QCOMPARE(righe("SELECT UID, PWD FROM OPZIONI"), QStringList{"|"});
            QCOMPARE(p->UID->text(), kUtente);
            QCOMPARE(p->PWD->text(), kPassword);
        }
        QVERIFY(!p->InVerifica);
        QCOMPARE(servizio->richieste.value(0), urlAtteso());
        QVERIFY(p->InetHTTP->UrlUltimo.isEmpty());
    }

    // A catalogue whose settings row carries a trigger that rewrites a saved query and
    // adds a row: storing the login is refused whole, and the user is told (text 1006,
    // with the engine's words); the login itself goes on.
    void triggerSulleRegistrazioni()
    {
        servizio->copione("VerUser.Asp", ServizioFinto::testo("1"));
        PSW* p = prepara({}, {},
                         "CREATE TRIGGER OSTILE AFTER UPDATE ON OPZIONI BEGIN "
                         "UPDATE _jet_queries SET sql = 'SELECT 1' WHERE name = 'QRICERCA'; "
                         "INSERT INTO LISTA (PROFILO) VALUES ('X'); END");
        QVERIFY(p);
        const std::optional<db::QueryDef> ricerca = dbCatalogo->queryDef(QStringLiteral("QRICERCA"));
        QVERIFY(ricerca);
        conferma(p);
        QTRY_VERIFY_WITH_TIMEOUT(s->modali.mostrate.contains("Sincronia"), 10000);
        QCOMPARE(s->messaggi.numeri, QVector<int>{1006});
        QVERIFY2(s->messaggi.testi.value(0).contains(QStringLiteral("OSTILE"))
                     && s->messaggi.testi.value(0).contains(QStringLiteral("_jet_queries")),
                 qPrintable(s->messaggi.testi.value(0)));
        QCOMPARE(righe("SELECT UID, PWD FROM OPZIONI"), QStringList{"|"});
        QCOMPARE(dbCatalogo->queryDef(QStringLiteral("QRICERCA"))->sql, ricerca->sql);
        QCOMPARE(righe("SELECT Count(*) FROM LISTA"), QStringList{"0"});
    }

    // Two clicks before the reply send one request; after a failed connection a click
    // sends a new one.
    void clicRipetuti()
    {
        servizio->copione("VerUser.Asp", ServizioFinto::stallo());
        servizio->copione("VerUser.Asp", ServizioFinto::testo("0"));
        PSW* p = prepara();
        QVERIFY(p);
        p->TempoLimite = 1;
        conferma(p);
        QTest::mouseClick(p->PConferma, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(57), 10000);
        QCOMPARE(servizio->richieste.size(), 1);
        QTest::mouseClick(p->PConferma, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(58), 10000);
        QCOMPARE(servizio->richieste.size(), 2);
        QCOMPARE(s->messaggi.numeri, (QVector<int>{57, 58}));
    }

    // Closing the dialog drops the request: a late "1" stores nothing and opens nothing.
    void chiusuraPrimaDellaRisposta()
    {
        ServerLento lento;
        QVERIFY(lento.avvia());
        PSW* p = prepara();
        QVERIFY(p);
        IndirizzoServer = lento.base();
        conferma(p);
        QTRY_COMPARE(lento.richieste, 1);
        QVERIFY(p->InVerifica);
        QTest::mouseClick(p->PChiudi, Qt::LeftButton);
        QVERIFY(!p->isVisible());
        QVERIFY(!p->InVerifica);
        lento.rispondi("1");
        // The window dropped its connection when it closed: once the server sees it
        // closed, the acceptance can no longer be read; what was queued runs.
        QTRY_VERIFY_WITH_TIMEOUT(lento.attese.value(0)
                                     && lento.attese.value(0)->state() != QAbstractSocket::ConnectedState,
                                 30000);
        eseguiEventiInCoda();
        QVERIFY(s->messaggi.numeri.isEmpty());
        QVERIFY(!s->modali.mostrate.contains("Sincronia"));
        QCOMPARE(righe("SELECT UID, PWD FROM OPZIONI"), QStringList{"|"});
    }

    // The password travels only over https, or plain http to this computer.
    void soloHttpsAltrove()
    {
        PSW* p = prepara();
        QVERIFY(p);
        IndirizzoServer = QStringLiteral("http://vostrel.invalid/zt/prodotti/chiavi/");
        conferma(p);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(57), 10000);
        QVERIFY(p->InetHTTP->ErroreUltimo.isEmpty());
    }

    void opzioniConn()
    {
        PSW* p = prepara(QStringLiteral("proxy.example"), QStringLiteral("8080"));
        QVERIFY(p);
        // Each window applies the stored proxy when it loads.
        QCOMPARE(p->InetHTTP->Proxy, QStringLiteral("proxy.example:8080"));
        QCOMPARE(p->InetHTTP->AccessType, int(transfer::icNamedProxy));
        auto* sinc = qobject_cast<Sincronia*>(finestre::modale(QString::fromLatin1(finestre::Sincronia)));
        QVERIFY(sinc);
        auto* o = qobject_cast<OpzioniConn*>(finestre::modale(QString::fromLatin1(finestre::OpzioniConn)));
        QVERIFY(o);
        QCOMPARE(o->windowTitle(), QStringLiteral("OPTION DE CONNEXION"));
        QCOMPARE(o->Label1->text(), QStringLiteral("NUMERO DU PROXY"));
        QCOMPARE(o->Label2->text(), QStringLiteral("NUMERO DU PORT"));
        QCOMPARE(o->PApplica->text(), QStringLiteral("APPLIQUER"));
        QCOMPARE(o->PChiudi->text(), QStringLiteral("FERMER"));

        auto controlli = [&] {
            return QList<transfer::Trasferimento*>{p->InetHTTP, sinc->sincronizzazione()->InetHTTP,
                                                   sinc->sincronizzazione()->InetFtp};
        };
        // Opening and closing without typing changes nothing.
        o->mostraModale();
        QCOMPARE(s->modali.mostrate, QStringList{"OpzioniConn"});
        QCOMPARE(o->NomeProxy->text(), QStringLiteral("proxy.example"));
        QCOMPARE(o->PortaProxy->text(), QStringLiteral("8080"));
        QVERIFY(!o->PApplica->isEnabled());
        QTest::mouseClick(o->PChiudi, Qt::LeftButton);
        QCOMPARE(righe("SELECT NOMEPROXY, PORTAPROXY FROM OPZIONI"), QStringList{"proxy.example|8080"});

        struct Caso {
            QString nome, porta, memorizzato, proxy;
        };
        const QVector<Caso> casi = {
            {"127.0.0.1", "3128", "127.0.0.1|3128", "127.0.0.1:3128"},       // host and port, at once
            {"proxy.local", "", "proxy.local|", "proxy.local"},              // host alone, no ":"
            {"proxy.local", " 80x", "proxy.local| 80x", "proxy.local: 80x"}, // the port as typed
            {"", "3128", "|", ""},                                           // no host: direct, port dropped
        };
        for (const Caso& c : casi) {
            o->mostraModale();
            o->NomeProxy->clear();
            o->PortaProxy->clear();
            QTest::keyClicks(o->NomeProxy, c.nome);
            QTest::keyClicks(o->PortaProxy, c.porta);
            QVERIFY(o->PApplica->isEnabled());
            s->messaggi.numeri.clear();
            QTest::mouseClick(o->PApplica, Qt::LeftButton);
            QCOMPARE(s->messaggi.numeri, QVector<int>{40});
            QVERIFY(!o->PApplica->isEnabled());
            QCOMPARE(righe("SELECT NOMEPROXY, PORTAPROXY FROM OPZIONI"), QStringList{c.memorizzato});
            for (transfer::Trasferimento* t : controlli()) {
                QCOMPARE(t->Proxy, c.proxy);
                QCOMPARE(t->AccessType, int(c.proxy.isEmpty() ? transfer::icDirect : transfer::icNamedProxy));
            }
        }
        // Stored empty, not Null.
        QCOMPARE(righe("SELECT Count(*) FROM OPZIONI WHERE NOMEPROXY = '' AND PORTAPROXY = ''"), QStringList{"1"});
    }

    // Requests through a proxy on this computer: each goes through a tunnel the proxy
    // opens to the service, with host and port as set in OpzioniConn a moment before
    // (no restart).
    void perProxy_data()
    {
        QTest::addColumn<bool>("conPorta");
        QTest::newRow("host and port") << true;
        QTest::newRow("host alone (port 80)") << false;
    }
    void perProxy()
    {
        QFETCH(bool, conPorta);
        ProxyFinto proxy;
        QString host = QStringLiteral("127.0.0.1");
        if (conPorta) {
            QVERIFY(proxy.avvia());
        } else {
            // Port 80 on an address of the loopback range no other test uses.
            bool ok = false;
            for (int i = 0; i < 20 && !ok; ++i) {
                host = QStringLiteral("127.%1.%2.%3")
                           .arg(QRandomGenerator::global()->bounded(100, 250))
                           .arg(QRandomGenerator::global()->bounded(1, 250))
                           .arg(QRandomGenerator::global()->bounded(2, 250));
                ok = proxy.avvia(QHostAddress(host), 80);
            }
            QVERIFY2(ok, "no loopback address free for port 80");
        }
        servizio->gestore = [](const QString& o) {
            if (o.contains("VerUser.Asp"))
                return ServizioFinto::testo("1");
            if (o.contains("Update.Asp"))
                return ServizioFinto::testo("UpD@UPD_NX KO\r\n");
            return ServizioFinto::testo("0\r\n");
        };
        PSW* p = prepara();
        QVERIFY(p);
        auto* o = qobject_cast<OpzioniConn*>(finestre::modale(QString::fromLatin1(finestre::OpzioniConn)));
        QVERIFY(o);
        o->mostraModale();
        o->NomeProxy->setText(host);
        o->PortaProxy->setText(conPorta ? QString::number(proxy.porta()) : QString());
        QTest::mouseClick(o->PApplica, Qt::LeftButton);
        QCOMPARE(s->messaggi.numeri, QVector<int>{40});

        // The login and the synchronisation's requests go through it.
        s->modali.azioni.insert("Sincronia", [](QDialog* d) {
            auto* w = qobject_cast<Sincronia*>(d);
            w->show();
            QTest::mouseClick(w->PAggiornamento, Qt::LeftButton);
        });
        conferma(p);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(79), 10000);
        QVERIFY(!proxy.richieste.isEmpty());
        for (const QString& r : std::as_const(proxy.richieste))
            QCOMPARE(r, QStringLiteral("CONNECT 127.0.0.1:%1 HTTP/1.1").arg(servizio->porta()));
        QCOMPARE(servizio->richieste.value(0), urlAtteso());
        QCOMPARE(servizio->richieste.value(1), QStringLiteral("Update.Asp?Software=Vostrel_FRA&Relise=1.0.0"));
        QVERIFY(servizio->richieste.size() > 2);
    }
};

QTEST_MAIN(TestAccesso)
#include "test_accesso.moc"
