// The login dialog against the fake service (replies "1", "1abc", "0", "", an error
// page, a dropped connection, a stall, redirects it does not follow, a proxy refusing
// or asking for a password of its own), closing it before the reply, what it stores and
// a login the settings row cannot hold; the proxy dialog storing and applying host and
// port at once.

#include "core/modulomain.h"
#include "core/schema.h"
#include "core/ui/finestre.h"
#include "platform/engine.h"
#include "platform/shell.h"
#include "support/esito_prova.h"
#include "support/eventi.h"
#include "support/scripted_seams.h"
#include "support/servizio_finto.h"
#include "sync/impostazioni.h"
#include "sync/ui/opzioniconn.h"
#include "sync/ui/psw.h"
#include "sync/ui/registrazione.h"
#include "sync/ui/sincronia.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using seams::Risposta;

class TestLogin : public QObject {
    Q_OBJECT
    std::unique_ptr<SeamsDiProva> s;
    std::unique_ptr<QTemporaryDir> cartella;
    std::unique_ptr<ServizioFinto> servizio;

    bool prepara()
    {
        cartella = std::make_unique<QTemporaryDir>();
        QDir().mkpath(cartella->filePath("DB"));
        {
            VO_VALORE_O(auto d, db::Database::create(cartella->filePath("DB/CatalogoZT.xdb")), {});
            if (!d || !schema::CreaCatalogo(*d).ok())
                return false;
        }
        servizio->impostaAmbiente();
        return AvvioDati(cartella->path()) == EsitoAvvio::Continua && rsOpzioni;
    }
    PSW* psw() { return qobject_cast<PSW*>(finestre::modale(QString::fromLatin1(finestre::PSW))); }
    QString opzione(const char* campo)
    {
        rsOpzioni->requery();
        const QVariant v = rsOpzioni->value(QString::fromLatin1(campo));
        return v.isNull() ? QString() : v.toString();
    }

private slots:
    void init()
    {
        shell::setPdfReaderOverride(QStringLiteral("/usr/bin/lettore-pdf"));
        s = std::make_unique<SeamsDiProva>();
        servizio = std::make_unique<ServizioFinto>();
        QVERIFY(servizio->avvia());
        registraFinestreSincronia();
        QVERIFY(prepara());
    }
    void cleanup()
    {
        finestre::azzera();
        ChiudiDati();
        servizio.reset();
        s.reset();
        cartella.reset();
        shell::setPdfReaderOverride(std::nullopt);
    }

    void risposte_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<int>("testo"); // 0: accepted
        QTest::newRow("1") << 0 << QByteArray("1") << 0;
        QTest::newRow("1abc") << 0 << QByteArray("1abc\r\n") << 0;
        QTest::newRow("0") << 0 << QByteArray("0\r\n") << 58;
        QTest::newRow("empty") << 0 << QByteArray() << 58;
        QTest::newRow("error page") << 1 << QByteArray() << 58; // a reply that does not begin with "1"
        QTest::newRow("dropped") << 2 << QByteArray("1") << 57;
        QTest::newRow("stall") << 3 << QByteArray() << 57;
        // A redirect that is not followed is the connection's fault, not a refused login.
        QTest::newRow("redirect to ftp") << 4 << QByteArray("ftp://127.0.0.1/VerUser.Asp") << 57;
        QTest::newRow("redirect to another host over http") << 4 << QByteArray("http://dati.example/VerUser.Asp") << 57;
    }
    void risposte()
    {
        QFETCH(int, tipo);
        QFETCH(QByteArray, corpo);
        QFETCH(int, testo);
        servizio->copione("VerUser.Asp?", tipo == 0   ? ServizioFinto::testo(corpo)
                                          : tipo == 1 ? ServizioFinto::paginaErrore(500)
                                          : tipo == 2 ? ServizioFinto::interrotta("1234", 1)
                                          : tipo == 4 ? ServizioFinto::rinvio(corpo)
                                                      : ServizioFinto::stallo());
        PSW* p = psw();
        QVERIFY(p);
        p->TempoLimite = 1;
        p->show();
        QCOMPARE(p->PWD->echoMode(), QLineEdit::Password);
        QTest::keyClicks(p->UID, "mario");
        QTest::keyClicks(p->PWD, "s&gr to");
        QTest::mouseClick(p->PConferma, Qt::LeftButton);
        QTest::mouseClick(p->PConferma, Qt::LeftButton); // a second click before the reply sends nothing
        if (testo == 0)
            QTRY_COMPARE_WITH_TIMEOUT(s->modali.mostrate.contains("Sincronia"), true, 10000);
        else
            QTRY_COMPARE_WITH_TIMEOUT(s->messaggi.numeri, QVector<int>{testo}, 10000);
        QVERIFY(!p->InVerifica);
        QCOMPARE(servizio->richieste.size(), 1);
        QCOMPARE(servizio->richieste[0], QStringLiteral("VerUser.Asp?UID=mario&PWD=s%26gr%20to"));
        if (testo == 0) {
            QVERIFY(!p->isVisible());
            QCOMPARE(opzione("UID"), QStringLiteral("mario"));
            const QString pwd = opzione("PWD");
            QVERIFY(!pwd.isEmpty());
            QVERIFY(!pwd.contains("s&gr"));
            QVERIFY(pwd.startsWith("h1$"));
        } else {
            QVERIFY(p->isVisible());
            QCOMPARE(opzione("UID"), QString());
            // After a failure, another click sends a new request.
            servizio->copione("VerUser.Asp?", ServizioFinto::testo("0"));
            QTest::mouseClick(p->PConferma, Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(servizio->richieste.size(), 2, 10000);
        }
    }

    // A proxy that asks for a password of its own (407), refuses the tunnel (403) or
    // cannot be reached: a failed connection (text 57) saying why, the proxy named where
    // it refused, never "login error", and nothing reaches the service.
    void proxyRifiuta_data()
    {
        QTest::addColumn<int>("modo");
        QTest::addColumn<QString>("perche");
        QTest::newRow("407") << int(ProxyFinto::ChiedePassword)
                             << "Le proxy %1 (Options > Connection) demande un mot de passe : le catalogue ne peut pas "
                                "passer par lui.";
        QTest::newRow("403") << int(ProxyFinto::Rifiuta)
                             << "Le proxy %1 (Options > Connection) a refuse la connexion au service.";
        QTest::newRow("not reachable") << -1 << "La connexion au service a echoue : ";
    }
    void proxyRifiuta()
    {
        QFETCH(int, modo);
        QFETCH(QString, perche);
        ProxyFinto proxy;
        QVERIFY(proxy.avvia());
        proxy.modo = ProxyFinto::Modo(std::max(modo, 0));
        PSW* p = psw();
        p->InetHTTP->AccessType = transfer::icNamedProxy;
        p->InetHTTP->Proxy = proxy.indirizzo();
        if (modo < 0) {
            QTcpServer chiuso;
            QVERIFY(chiuso.listen(QHostAddress::LocalHost));
            p->InetHTTP->Proxy = QStringLiteral("127.0.0.1:%1").arg(chiuso.serverPort());
        }
        p->show();
        QTest::keyClicks(p->UID, "mario");
        QTest::keyClicks(p->PWD, "giusta");
        QTest::mouseClick(p->PConferma, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(s->messaggi.numeri, QVector<int>{57}, 10000);
        QVERIFY2(s->messaggi.spiegazioni.value(0).startsWith(modo < 0 ? perche : perche.arg(proxy.indirizzo())),
                 qPrintable(s->messaggi.spiegazioni.value(0)));
        QVERIFY(!p->InVerifica);
        QCOMPARE(proxy.richieste.isEmpty(), modo < 0);
        QVERIFY(servizio->richieste.isEmpty());
        QCOMPARE(opzione("UID"), QString());
    }

    // A login the service accepts but the settings row cannot hold (a user name longer
    // than UID, a protected password longer than PWD) is said, and nothing of it is
    // kept; the synchronisation window opens all the same. Within the field it is kept.
    void loginTroppoLungo_data()
    {
        QTest::addColumn<QString>("utente");
        QTest::addColumn<int>("misuraPwd"); // 0: the field as built
        QTest::addColumn<QString>("testo");
        QTest::newRow("51-character user name")
            << QString(51, u'u') << 0
            << QStringLiteral("La valeur de USAGER depasse 50 caracteres : elle n'est pas enregistree.");
        QTest::newRow("password field of 50") << QStringLiteral("mario") << 50
                                              << QStringLiteral("La valeur de MOT DE PASSE depasse 50 caracteres : "
                                                                "elle n'est pas enregistree.");
        QTest::newRow("50-character user name") << QString(50, u'u') << 0 << QString();
    }
    void loginTroppoLungo()
    {
        QFETCH(QString, utente);
        QFETCH(int, misuraPwd);
        QFETCH(QString, testo);
        if (misuraPwd > 0) {
            // An older catalogue's narrower field.
            finestre::azzera();
            ChiudiDati();
            {
                VO_VALORE(auto d, db::Database::open(cartella->filePath("DB/CatalogoZT.xdb")));
                QVERIFY(d);
                QVERIFY(d->deleteField(QStringLiteral("OPZIONI"), QStringLiteral("PWD")));
                db::FieldDef pwd;
                pwd.name = QStringLiteral("PWD");
                pwd.size = misuraPwd;
                QVERIFY(d->appendField(QStringLiteral("OPZIONI"), pwd));
            }
            registraFinestreSincronia();
            QVERIFY(AvvioDati(cartella->path()) == EsitoAvvio::Continua);
        }
        servizio->copione("VerUser.Asp?", ServizioFinto::testo("1"));
        PSW* p = psw();
        p->show();
        QTest::keyClicks(p->UID, utente);
        QTest::keyClicks(p->PWD, "segreta");
        QTest::mouseClick(p->PConferma, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(s->modali.mostrate.contains("Sincronia"), true, 10000);
        QVERIFY(!p->isVisible());
        if (testo.isEmpty()) {
            QVERIFY(s->messaggi.numeri.isEmpty());
            QCOMPARE(opzione("UID"), utente);
            QVERIFY(opzione("PWD").startsWith("h1$"));
        } else {
            QCOMPARE(s->messaggi.numeri, QVector<int>{1010});
            QCOMPARE(s->messaggi.testi, QStringList{testo});
            QCOMPARE(opzione("UID"), QString());
            QCOMPARE(opzione("PWD"), QString());
        }
    }

    void campiVuoti()
    {
        PSW* p = psw();
        p->show();
        QTest::keyClicks(p->UID, "mario");
        QTest::mouseClick(p->PConferma, Qt::LeftButton);
        QCOMPARE(s->messaggi.numeri, QVector<int>{58});
        // No request was started, so none can reach the service later.
        QVERIFY(!p->InetHTTP->StillExecuting());
        QVERIFY(servizio->richieste.isEmpty());
    }

    // Closed before the reply: a late acceptance stores nothing and opens nothing.
    void chiusaPrimaDellaRisposta()
    {
        servizio->copione("VerUser.Asp?", ServizioFinto::stallo());
        PSW* p = psw();
        p->show();
        QTest::keyClicks(p->UID, "mario");
        QTest::keyClicks(p->PWD, "x");
        QTest::mouseClick(p->PConferma, Qt::LeftButton);
        QTRY_COMPARE(servizio->richieste.size(), 1);
        QTest::mouseClick(p->PChiudi, Qt::LeftButton);
        QVERIFY(!p->isVisible());
        QVERIFY(!p->InetHTTP->StillExecuting());
        eseguiEventiInCoda(); // the request is dropped: only what was queued could follow
        QVERIFY(s->modali.mostrate.isEmpty());
        QCOMPARE(opzione("UID"), QString());
    }

    // The proxy dialog stores host and port and applies them at once.
    void proxy()
    {
        auto* o = qobject_cast<OpzioniConn*>(finestre::modale(QString::fromLatin1(finestre::OpzioniConn)));
        QVERIFY(o);
        auto* sinc = qobject_cast<Sincronia*>(finestre::modale(QString::fromLatin1(finestre::Sincronia)));
        o->show();
        QVERIFY(!o->PApplica->isEnabled());
        QTest::keyClicks(o->NomeProxy, "127.0.0.1");
        QTest::keyClicks(o->PortaProxy, QString::number(servizio->porta()));
        QVERIFY(o->PApplica->isEnabled());
        QTest::mouseClick(o->PApplica, Qt::LeftButton);
        QVERIFY(!o->PApplica->isEnabled());
        QCOMPARE(opzione("NOMEPROXY"), QStringLiteral("127.0.0.1"));
        QCOMPARE(opzione("PORTAPROXY"), QString::number(servizio->porta()));
        const QString atteso = QStringLiteral("127.0.0.1:%1").arg(servizio->porta());
        QCOMPARE(psw()->InetHTTP->Proxy, atteso);
        QCOMPARE(psw()->InetHTTP->AccessType, int(transfer::icNamedProxy));
        QCOMPARE(sinc->sincronizzazione()->InetFtp->Proxy, atteso);
        // The request goes through the proxy: a tunnel to the service.
        ProxyFinto tunnel;
        QVERIFY(tunnel.avvia());
        psw()->InetHTTP->Proxy = tunnel.indirizzo();
        servizio->gestore = [](const QString&) { return ServizioFinto::testo("1"); };
        PSW* p = psw();
        p->show();
        QTest::keyClicks(p->UID, "u");
        QTest::keyClicks(p->PWD, "p");
        QTest::mouseClick(p->PConferma, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(servizio->richieste.size(), 1, 10000);
        QCOMPARE(servizio->richieste[0], QStringLiteral("VerUser.Asp?UID=u&PWD=p"));
        QCOMPARE(tunnel.richieste, QStringList{QStringLiteral("CONNECT 127.0.0.1:%1 HTTP/1.1").arg(servizio->porta())});
        // Host alone, then emptied: the port is dropped and the access is direct again.
        o->hide();
        o->show();
        QCOMPARE(o->NomeProxy->text(), QStringLiteral("127.0.0.1"));
        o->PortaProxy->clear();
        QTest::mouseClick(o->PApplica, Qt::LeftButton);
        QCOMPARE(sinc::proxyMemorizzato(), QStringLiteral("127.0.0.1"));
        o->NomeProxy->clear();
        QTest::keyClicks(o->PortaProxy, "8080");
        QTest::mouseClick(o->PApplica, Qt::LeftButton);
        QCOMPARE(opzione("NOMEPROXY"), QString());
        QCOMPARE(opzione("PORTAPROXY"), QString());
        QCOMPARE(sinc->sincronizzazione()->InetHTTP->AccessType, int(transfer::icDirect));
        QCOMPARE(s->messaggi.numeri, (QVector<int>{40, 40, 40}));
    }

    // A host or port longer than its settings field is refused with a message: nothing
    // is stored or applied, no restart is announced, and the change can be made again.
    void proxyTroppoLungo_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("porta");
        QTest::addColumn<QString>("testo");
        QTest::newRow("300-character host") << QString(300, u'h') << QStringLiteral("8080")
                                            << QStringLiteral("La valeur de NUMERO DU PROXY depasse 255 caracteres : "
                                                              "elle n'est pas enregistree.");
        QTest::newRow("51-character port") << QStringLiteral("proxy.example") << QString(51, u'9')
                                           << QStringLiteral("La valeur de NUMERO DU PORT depasse 50 caracteres : "
                                                             "elle n'est pas enregistree.");
    }
    void proxyTroppoLungo()
    {
        QFETCH(QString, nome);
        QFETCH(QString, porta);
        QFETCH(QString, testo);
        auto* o = qobject_cast<OpzioniConn*>(finestre::modale(QString::fromLatin1(finestre::OpzioniConn)));
        QVERIFY(o);
        o->show();
        o->NomeProxy->setText(nome);
        o->PortaProxy->setText(porta);
        QTest::mouseClick(o->PApplica, Qt::LeftButton);
        QCOMPARE(s->messaggi.numeri, QVector<int>{1010});
        QCOMPARE(s->messaggi.testi, QStringList{testo});
        QCOMPARE(opzione("NOMEPROXY"), QString());
        QCOMPARE(opzione("PORTAPROXY"), QString());
        QCOMPARE(psw()->InetHTTP->AccessType, int(transfer::icDirect));
        QVERIFY(o->PApplica->isEnabled());
        // Within its field the same host is stored.
        o->NomeProxy->setText(nome.left(255));
        o->PortaProxy->setText(porta.left(50));
        QTest::mouseClick(o->PApplica, Qt::LeftButton);
        QCOMPARE(s->messaggi.numeri, (QVector<int>{1010, 40}));
        QCOMPARE(opzione("NOMEPROXY"), nome.left(255));
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"
