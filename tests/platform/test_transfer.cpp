// The transfer control against the fake service on 127.0.0.1: every request ends in
// exactly one state 12 or 11, broken replies fail, Cancel silences a request, the proxy
// is used, and only https or loopback http addresses are requested.

#include "platform/transfer.h"
#include "support/eventi.h"
#include "support/servizio_finto.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>

using transfer::Trasferimento;

namespace {

// A server on 127.0.0.1 that answers each request line ("GET /x HTTP/1.1", or the
// absolute form a proxy receives) with the status and Location header `risposta` gives.
class Rinvio : public QObject {
public:
    struct Risposta {
        int stato = 200;
        QByteArray verso; // Location
    };
    std::function<Risposta(const QByteArray& riga)> risposta;
    QList<QByteArray> richieste; // request lines, in order

    bool avvia()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    m_buffer[s] += s->readAll();
                    if (!m_buffer[s].contains("\r\n\r\n"))
                        return;
                    const QByteArray riga = m_buffer.take(s).split('\r').first();
                    richieste << riga;
                    const Risposta r = risposta(riga);
                    QByteArray out = "HTTP/1.1 " + QByteArray::number(r.stato) + (r.stato == 200 ? " OK" : " Found");
                    out += "\r\nContent-Length: 3\r\nConnection: close\r\n";
                    if (!r.verso.isEmpty())
                        out += "Location: " + r.verso + "\r\n";
                    out += "\r\nok\n";
                    s->write(out);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        return m_server.listen(QHostAddress::LocalHost);
    }
    QByteArray base() const { return "http://127.0.0.1:" + QByteArray::number(m_server.serverPort()); }
    quint16 porta() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffer;
};

} // namespace

class TestTransfer : public QObject {
    Q_OBJECT

    // The end states (11 / 12) reported for one request, waiting at most `ms`.
    static QList<int> fine(Trasferimento& t, QSignalSpy& spia, int ms = 30000)
    {
        auto finali = [&] {
            QList<int> l;
            for (const auto& a : spia)
                if (a.at(0).toInt() == transfer::icError || a.at(0).toInt() == transfer::icResponseCompleted)
                    l << a.at(0).toInt();
            return l;
        };
        (void)QTest::qWaitFor([&] { return !finali().isEmpty(); }, ms); // none: an empty list
        // Nothing more may follow the end: the transfer drops its reply or socket when it
        // ends, so only what was already queued could.
        eseguiEventiInCoda();
        Q_UNUSED(t);
        return finali();
    }

private slots:
    void risposteEGuasti_data()
    {
        QTest::addColumn<int>("guasto");
        QTest::addColumn<int>("atteso");
        QTest::newRow("reply") << 0 << int(transfer::icResponseCompleted);
        QTest::newRow("error page 500") << 1 << int(transfer::icError);
        QTest::newRow("404") << 2 << int(transfer::icError);
        QTest::newRow("dropped mid-body") << 3 << int(transfer::icError);
        QTest::newRow("closed without reply") << 4 << int(transfer::icError);
        QTest::newRow("stall past the time-out") << 5 << int(transfer::icError);
        QTest::newRow("empty body") << 6 << int(transfer::icResponseCompleted);
    }
    void risposteEGuasti()
    {
        QFETCH(int, guasto);
        QFETCH(int, atteso);
        ServizioFinto s;
        QVERIFY(s.avvia());
        QByteArray corpo("1\r\nNOME=Caf\xe9 \x80 5|\r\n");
        switch (guasto) {
        case 0:
            s.copione("x", ServizioFinto::testo(corpo));
            break;
        case 1:
            s.copione("x", ServizioFinto::paginaErrore(500));
            break;
        case 2:
            break; // nothing scripted: 404
        case 3:
            s.copione("x", ServizioFinto::interrotta(corpo, 5));
            break;
        case 4:
            s.copione("x", ServizioFinto::chiusura());
            break;
        case 5:
            s.copione("x", ServizioFinto::stallo());
            break;
        case 6:
            s.copione("x", ServizioFinto::testo(QByteArray()));
            break;
        }
        Trasferimento t;
        t.RequestTimeout = 1;
        QSignalSpy spia(&t, &Trasferimento::StateChanged);
        QVERIFY(t.Execute(s.base() + "x?a=1", "GET"));
        QCOMPARE(fine(t, spia), QList<int>{atteso});
        QVERIFY(!t.StillExecuting());
        if (guasto == 0) {
            QCOMPARE(t.ResponseCode, 200);
            // Read in chunks, as single-byte Windows-1252 text.
            const QString a = t.GetChunkText(4);
            const QString b = t.GetChunkText(500000);
            QCOMPARE(a + b, QStringLiteral("1\r\nNOME=Caf\u00e9 \u20ac 5|\r\n"));
            QVERIFY(t.GetChunk(10).isEmpty());
        } else {
            QVERIFY(t.GetChunk(100).isEmpty());
        }
        QCOMPARE(s.richieste.value(0), QStringLiteral("x?a=1"));
    }

    void annullaNonRiportaNulla()
    {
        ServizioFinto s;
        QVERIFY(s.avvia());
        s.gestore = [](const QString& o) {
            if (o == QLatin1String("lenta"))
                return ServizioFinto::stallo();
            return ServizioFinto::testo(o == QLatin1String("ancora") ? "si\r\n" : "ok\r\n");
        };
        Trasferimento t;
        QSignalSpy spia(&t, &Trasferimento::StateChanged);
        t.Execute(s.base() + "lenta");
        QTRY_COMPARE(s.richieste.size(), 1);
        t.Cancel();
        // A reply complete but not yet delivered is silenced too; a new request works.
        t.Execute(s.base() + "pronta");
        t.Cancel();
        // The last request's end comes after anything the cancelled two could still have
        // reported: one end in all, its own.
        t.Execute(s.base() + "ancora");
        QCOMPARE(fine(t, spia), QList<int>{transfer::icResponseCompleted});
        QCOMPARE(t.GetChunkText(100), QStringLiteral("si\r\n"));
    }

    void indirizziRifiutati()
    {
        QVERIFY(transfer::indirizzoAmmesso(QUrl("https://dati.example/zt/")));
        QVERIFY(transfer::indirizzoAmmesso(QUrl("http://127.0.0.1:8080/x")));
        QVERIFY(transfer::indirizzoAmmesso(QUrl("http://[::1]/x")));
        QVERIFY(transfer::indirizzoAmmesso(QUrl("http://localhost/x")));
        for (const char* u : {"http://dati.example/zt/", "http://10.0.0.1/", "ftp://127.0.0.1/x", "file:///etc/passwd",
                              "not a url", "http://127.0.0.1.example.com/"}) {
            QVERIFY2(!transfer::indirizzoAmmesso(QUrl(u)), u);
            Trasferimento t;
            QSignalSpy spia(&t, &Trasferimento::StateChanged);
            QVERIFY(!t.Execute(QString::fromLatin1(u)));
            QCOMPARE(fine(t, spia), QList<int>{transfer::icError});
        }
    }

    // A redirect is followed only where the first address's rule admits: to this
    // computer over plain http it is followed; to another host over plain http it is
    // refused (state 11) before anything, the login in its address included, leaves.
    // The server plays the proxy too, so that a request to another host would reach
    // it instead of the network.
    void rinvii()
    {
        Rinvio s;
        QVERIFY(s.avvia());
        s.risposta = [&s](const QByteArray& riga) -> Rinvio::Risposta {
            if (riga.contains("/verso-qui"))
                return {302, s.base() + "/arrivo"};
            if (riga.contains("/verso-localhost"))
                return {302, "http://localhost:" + QByteArray::number(s.porta()) + "/arrivo"};
            if (riga.contains("/verso-fuori"))
                return {302, "http://dati.example/VerUser.Asp?UID=utente&PWD=segreta"};
            return {200, {}};
        };
        for (const char* via : {"/verso-qui", "/verso-localhost"}) {
            s.richieste.clear();
            Trasferimento t;
            QSignalSpy spia(&t, &Trasferimento::StateChanged);
            QVERIFY(t.Execute(QString::fromLatin1(s.base() + via + "?UID=utente&PWD=segreta")));
            QCOMPARE(fine(t, spia), QList<int>{transfer::icResponseCompleted});
            QCOMPARE(t.GetChunkText(100), QStringLiteral("ok\n"));
            QCOMPARE(s.richieste.size(), 2);
            QVERIFY(s.richieste[1].contains("/arrivo"));
        }
        s.richieste.clear();
        Trasferimento t;
        t.AccessType = transfer::icNamedProxy;
        t.Proxy = QStringLiteral("127.0.0.1:%1").arg(s.porta());
        QSignalSpy spia(&t, &Trasferimento::StateChanged);
        QVERIFY(t.Execute(QString::fromLatin1(s.base() + "/verso-fuori?UID=utente&PWD=segreta")));
        QCOMPARE(fine(t, spia), QList<int>{transfer::icError});
        QVERIFY2(t.ErroreUltimo.contains(QLatin1String("dati.example")), qPrintable(t.ErroreUltimo));
        QVERIFY(!t.ErroreUltimo.contains(QLatin1String("segreta")));
        // A request sent after the refusal, through the same proxy, arrives behind
        // anything the refused one could have let out: once it has arrived, the refused
        // address has had every chance to reach the server.
        spia.clear();
        QVERIFY(t.Execute(QString::fromLatin1(s.base() + "/sonda")));
        QCOMPARE(fine(t, spia), QList<int>{transfer::icResponseCompleted});
        QCOMPARE(s.richieste.size(), 2);
        QVERIFY(s.richieste[1].contains("/sonda"));
        QVERIFY(!s.richieste.join().contains("dati.example"));
    }

    void proxyNominato()
    {
        // The fake plays the proxy: the request arrives there in the absolute form.
        ServizioFinto proxy;
        QVERIFY(proxy.avvia());
        proxy.gestore = [](const QString&) { return ServizioFinto::testo("via proxy\r\n"); };
        Trasferimento t;
        t.AccessType = transfer::icNamedProxy;
        t.Proxy = QStringLiteral("127.0.0.1:%1").arg(proxy.porta());
        QSignalSpy spia(&t, &Trasferimento::StateChanged);
        t.Execute(QStringLiteral("http://127.0.0.1:9/zt/pagina?x=1"));
        QCOMPARE(fine(t, spia), QList<int>{transfer::icResponseCompleted});
        QCOMPARE(t.GetChunkText(100), QStringLiteral("via proxy\r\n"));
        QVERIFY2(proxy.richieste.value(0).contains(QLatin1String("127.0.0.1:9/zt/pagina?x=1")),
                 qPrintable(proxy.richieste.join(',')));
    }

    void windows1252()
    {
        QByteArray tutti;
        for (int i = 0; i < 256; ++i)
            tutti += char(i);
        const QString t = transfer::daWindows1252(tutti);
        QCOMPARE(t.size(), 256);
        QCOMPARE(t.at(0x80), QChar(0x20AC));
        QCOMPARE(t.at(0xE9), QChar(0xE9));
        QCOMPARE(transfer::aWindows1252(t), tutti);
        QCOMPARE(transfer::aWindows1252(QStringLiteral("\u4e2d")), QByteArray("?"));
    }
};

QTEST_MAIN(TestTransfer)
#include "test_transfer.moc"
