// The transfer control against the fake service on 127.0.0.1: every request ends in
// exactly one state 12 or 11 with why it failed, broken replies fail (cut short of their
// length, chunks not ended), silence fails, a reply trickling in for longer than the
// silence limit arrives whole, a reply ended by the close is told as such, every request
// asks for its reply uncompressed and one compressed all the same is judged by the bytes
// sent, redirects are followed a bounded number of times and never in a loop, Cancel
// silences a request, the proxy is used through a tunnel and its own refusals are said
// as the proxy's, only https or loopback http addresses are requested, and no error text
// holds an address's query.

#include "platform/transfer.h"
#include "support/eventi.h"
#include "support/servizio_finto.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <functional>

using transfer::Causa;
using transfer::Trasferimento;

Q_DECLARE_METATYPE(transfer::Causa)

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
    // `causa`: why it failed (the server's own answer, silence, the connection);
    // `chiusura`: whether a complete reply was ended by the connection's close.
    void risposteEGuasti_data()
    {
        QTest::addColumn<int>("guasto");
        QTest::addColumn<int>("atteso");
        QTest::addColumn<Causa>("causa");
        QTest::addColumn<bool>("chiusura");
        QTest::addColumn<bool>("gzip"); // the service compresses whatever the request asks
        const int ok = transfer::icResponseCompleted, ko = transfer::icError;
        QTest::newRow("reply") << 0 << ok << Causa::Nessuna << false << false;
        QTest::newRow("error page 500") << 1 << ko << Causa::Servizio << false << false;
        QTest::newRow("404") << 2 << ko << Causa::Servizio << false << false;
        QTest::newRow("dropped mid-body") << 3 << ko << Causa::Connessione << false << false;
        QTest::newRow("closed without reply") << 4 << ko << Causa::Connessione << false << false;
        QTest::newRow("stall past the time-out") << 5 << ko << Causa::Tempo << false << false;
        QTest::newRow("empty body") << 6 << ok << Causa::Nessuna << false << false;
        QTest::newRow("no Content-Length, ended by the close") << 7 << ok << Causa::Nessuna << true << false;
        QTest::newRow("trickling for longer than the silence limit") << 8 << ok << Causa::Nessuna << false << false;
        QTest::newRow("410") << 9 << ko << Causa::Servizio << false << false;
        QTest::newRow("chunked") << 10 << ok << Causa::Nessuna << false << false;
        QTest::newRow("chunked, closed before the last chunk") << 11 << ko << Causa::Connessione << false << false;
        // Compressed though asked not to: whole by the bytes sent, the stream to its end;
        // a cut falls after a whole line, where the decompressed text looks whole.
        QTest::newRow("gzip anyway") << 0 << ok << Causa::Nessuna << false << true;
        QTest::newRow("gzip anyway, cut short of its length") << 3 << ko << Causa::Connessione << false << true;
        QTest::newRow("gzip anyway, ended by the close") << 7 << ok << Causa::Nessuna << false << true;
        QTest::newRow("gzip anyway, closed after a whole line") << 12 << ko << Causa::Incompleta << false << true;
        QTest::newRow("gzip anyway, chunked") << 10 << ok << Causa::Nessuna << false << true;
        QTest::newRow("gzip anyway, chunks not ended") << 11 << ko << Causa::Connessione << false << true;
    }
    void risposteEGuasti()
    {
        QFETCH(int, guasto);
        QFETCH(int, atteso);
        QFETCH(Causa, causa);
        QFETCH(bool, chiusura);
        QFETCH(bool, gzip);
        ServizioFinto s;
        QVERIFY(s.avvia());
        s.gzipSempre = gzip;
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
            // Qt asks once more on a new connection when one closes without a reply.
            s.copione("x", ServizioFinto::chiusura());
            s.copione("x", ServizioFinto::chiusura());
            break;
        case 5:
            s.copione("x", ServizioFinto::stallo());
            break;
        case 6:
            s.copione("x", ServizioFinto::testo(QByteArray()));
            break;
        case 7:
            s.copione("x", ServizioFinto::senzaLunghezza(corpo));
            break;
        case 8:
            // 200 bytes every 20 ms for about 2 s: the silence time-out (1 s) never runs
            // out, and nothing else limits a request that keeps receiving.
            corpo = QByteArray(20000, 'g');
            s.copione("x", ServizioFinto::goccia(corpo, 20, 200));
            break;
        case 9:
            s.copione("x", ServizioFinto::testo("gone\r\n", 410));
            break;
        case 10:
            corpo = QByteArray(2500, 'c') + "\r\n";
            s.copione("x", ServizioFinto::aPezzi(corpo));
            break;
        case 11:
            s.copione("x", ServizioFinto::aPezzi(QByteArray(2500, 'c'), 2000));
            break;
        case 12:
            s.copione("x", ServizioFinto::senzaLunghezza(corpo, 5));
            break;
        }
        Trasferimento t;
        t.RequestTimeout = 1;
        QSignalSpy spia(&t, &Trasferimento::StateChanged);
        QVERIFY(t.Execute(s.base() + "x?UID=u&PWD=segreta", "GET"));
        QCOMPARE(fine(t, spia), QList<int>{atteso});
        QVERIFY(!t.StillExecuting());
        QCOMPARE(int(t.CausaErrore), int(causa));
        QCOMPARE(t.FinePerChiusura, chiusura);
        QVERIFY2(!t.ErroreUltimo.contains(QLatin1String("segreta")), qPrintable(t.ErroreUltimo));
        if (guasto == 8 || guasto == 10) {
            QCOMPARE(t.GetChunk(500000), corpo);
        } else if (guasto == 0 || guasto == 7) {
            QCOMPARE(t.ResponseCode, 200);
            // Read in chunks, as single-byte Windows-1252 text.
            const QString a = t.GetChunkText(4);
            const QString b = t.GetChunkText(500000);
            QCOMPARE(a + b, QStringLiteral("1\r\nNOME=Caf\u00e9 \u20ac 5|\r\n"));
            QVERIFY(t.GetChunk(10).isEmpty());
        } else {
            QVERIFY(t.GetChunk(100).isEmpty());
        }
        QCOMPARE(s.richieste.value(0), QStringLiteral("x?UID=u&PWD=segreta"));
        QCOMPARE(s.codificheAccettate.value(0), QStringLiteral("identity"));
    }

    // The fake service compresses as a web server does, for a client that accepts gzip
    // (as Qt asks by default); never for one that asks for the reply as it is.
    void servizioComprime()
    {
        QVERIFY(ServizioFinto::accettaGzip("gzip, deflate"));
        QVERIFY(ServizioFinto::accettaGzip("deflate, *"));
        QVERIFY(ServizioFinto::accettaGzip("*;q=0, gzip;q=0.5"));
        QVERIFY(!ServizioFinto::accettaGzip("identity"));
        QVERIFY(!ServizioFinto::accettaGzip("gzip;q=0, *"));
        QVERIFY(!ServizioFinto::accettaGzip(""));
        ServizioFinto s;
        QVERIFY(s.avvia());
        const QByteArray corpo = QByteArray("0\r\n") + QByteArray("IDDITTA=1|DITTA=D|\r\n").repeated(50);
        s.gestore = [&corpo](const QString&) { return ServizioFinto::testo(corpo); };
        QNetworkAccessManager qt;
        QNetworkReply* r = qt.get(QNetworkRequest(QUrl(s.base() + "x")));
        QTRY_VERIFY(r->isFinished());
        QCOMPARE(r->error(), QNetworkReply::NoError);
        QCOMPARE(r->rawHeader("Content-Encoding"), QByteArray("gzip"));
        QCOMPARE(r->readAll(), corpo);
        delete r;
        Trasferimento t;
        QSignalSpy spia(&t, &Trasferimento::StateChanged);
        t.Execute(s.base() + "y");
        QCOMPARE(fine(t, spia), QList<int>{transfer::icResponseCompleted});
        QCOMPARE(t.GetChunk(100000), corpo);
        QCOMPARE(s.codificheAccettate, (QStringList{s.codificheAccettate.value(0), "identity"}));
        QVERIFY(s.codificheAccettate.value(0).contains("gzip"));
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
        for (const char* u : {"http://dati.example/zt/VerUser.Asp?UID=u&PWD=segreta", "http://10.0.0.1/",
                              "ftp://127.0.0.1/x", "file:///etc/passwd", "not a url?PWD=segreta",
                              "http://127.0.0.1.example.com/", "http://utente:segreta@dati.example/"}) {
            QVERIFY2(!transfer::indirizzoAmmesso(QUrl(u)), u);
            Trasferimento t;
            QSignalSpy spia(&t, &Trasferimento::StateChanged);
            QVERIFY(!t.Execute(QString::fromLatin1(u)));
            QCOMPARE(fine(t, spia), QList<int>{transfer::icError});
            QCOMPARE(int(t.CausaErrore), int(Causa::Connessione));
            // The error names the address, never its query or its login.
            QVERIFY2(!t.ErroreUltimo.contains(QLatin1String("segreta")), qPrintable(t.ErroreUltimo));
        }
    }

    // A redirect is followed only where the first address's rule admits: to this
    // computer over plain http it is followed; to another host over plain http, to
    // another scheme (ftp) or without an address it is not, and fails as the connection
    // (never as the server's error page), before anything, the login in its address
    // included, leaves. The requests go through a proxy, so that a request to another
    // host would reach it instead of the network.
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
            if (riga.contains("/verso-ftp"))
                return {302, "ftp://127.0.0.1/VerUser.Asp?UID=utente&PWD=segreta"};
            if (riga.contains("/verso-nessuno"))
                return {302, {}};
            // A loop of two addresses; a chain of `n` redirects, each to the next address.
            if (riga.contains("/giro-a"))
                return {302, s.base() + "/giro-b?PWD=segreta"};
            if (riga.contains("/giro-b"))
                return {302, "/giro-a?PWD=segreta"};
            static const QRegularExpression catena(QStringLiteral("/catena-(\\d+)-(\\d+)"));
            if (const auto m = catena.match(QString::fromLatin1(riga));
                m.hasMatch() && m.captured(2).toInt() < m.captured(1).toInt())
                return {302, s.base() + "/catena-" + m.captured(1).toLatin1() + '-'
                                 + QByteArray::number(m.captured(2).toInt() + 1)};
            return {200, {}};
        };
        // Redirects in a row reach their end (Qt's own following lost its way after a
        // few); a loop fails when it comes back, more than the limit fails, both said as
        // redirects without end, never as an HTTP status.
        struct Giro {
            const char* via;
            int atteso;
            int richieste;
        };
        for (const Giro& giro :
             {Giro{"/catena-7-0", transfer::icResponseCompleted, 8}, Giro{"/giro-a?PWD=segreta", transfer::icError, 2},
              Giro{"/catena-30-0", transfer::icError, 21}}) {
            s.richieste.clear();
            Trasferimento t;
            QSignalSpy spia(&t, &Trasferimento::StateChanged);
            QVERIFY(t.Execute(QString::fromLatin1(s.base() + giro.via)));
            QCOMPARE(fine(t, spia), QList<int>{giro.atteso});
            QCOMPARE(s.richieste.size(), giro.richieste);
            if (giro.atteso == transfer::icError) {
                QCOMPARE(int(t.CausaErrore), int(Causa::Rinvii));
                QVERIFY2(!t.ErroreUltimo.contains(QLatin1String("segreta")), qPrintable(t.ErroreUltimo));
                QVERIFY2(t.ErroreUltimo.contains(QLatin1String("/giro-a")) || t.ErroreUltimo.contains("/catena-30-21"),
                         qPrintable(t.ErroreUltimo));
            } else {
                QCOMPARE(t.GetChunkText(100), QStringLiteral("ok\n"));
            }
        }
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
        ProxyFinto proxy;
        QVERIFY(proxy.avvia());
        Trasferimento t;
        t.AccessType = transfer::icNamedProxy;
        t.Proxy = proxy.indirizzo();
        QSignalSpy spia(&t, &Trasferimento::StateChanged);
        for (const char* via : {"/verso-fuori", "/verso-ftp", "/verso-nessuno"}) {
            s.richieste.clear();
            spia.clear();
            QVERIFY(t.Execute(QString::fromLatin1(s.base() + via + "?UID=utente&PWD=segreta")));
            QCOMPARE(fine(t, spia), QList<int>{transfer::icError});
            QVERIFY2(t.CausaErrore == Causa::Connessione, via);
            QVERIFY2(!t.ErroreUltimo.contains(QLatin1String("segreta")), qPrintable(t.ErroreUltimo));
            QCOMPARE(s.richieste.size(), 1);
        }
        // A request sent after the refusals, through the same proxy, arrives behind
        // anything the refused ones could have let out: once it has arrived, the refused
        // addresses have had every chance to reach the proxy.
        spia.clear();
        s.richieste.clear();
        QVERIFY(t.Execute(QString::fromLatin1(s.base() + "/sonda")));
        QCOMPARE(fine(t, spia), QList<int>{transfer::icResponseCompleted});
        QCOMPARE(s.richieste.size(), 1);
        QVERIFY(s.richieste[0].contains("/sonda"));
        QVERIFY2(!proxy.richieste.join(u' ').contains(QLatin1String("dati.example")),
                 qPrintable(proxy.richieste.join(u' ')));
    }

    // Through a named proxy every request is a tunnel (CONNECT), plain http to this
    // computer too; the proxy's own refusals (asking for a password, refusing the tunnel)
    // are said as the proxy's and a proxy that cannot be reached as the connection, never
    // as the service's answer, and their texts hold no query.
    void proxy_data()
    {
        QTest::addColumn<int>("modo");
        QTest::addColumn<int>("atteso");
        QTest::addColumn<Causa>("causa");
        QTest::newRow("tunnel") << int(ProxyFinto::Tunnel) << int(transfer::icResponseCompleted) << Causa::Nessuna;
        QTest::newRow("407, a password of its own")
            << int(ProxyFinto::ChiedePassword) << int(transfer::icError) << Causa::ProxyPassword;
        QTest::newRow("403, refused") << int(ProxyFinto::Rifiuta) << int(transfer::icError) << Causa::ProxyRifiuta;
        QTest::newRow("not reachable") << -1 << int(transfer::icError) << Causa::Connessione;
    }
    void proxy()
    {
        QFETCH(int, modo);
        QFETCH(int, atteso);
        QFETCH(Causa, causa);
        ServizioFinto servizio;
        QVERIFY(servizio.avvia());
        servizio.gestore = [](const QString&) { return ServizioFinto::testo("via proxy\r\n"); };
        ProxyFinto proxy;
        QVERIFY(proxy.avvia());
        proxy.modo = ProxyFinto::Modo(std::max(modo, 0));
        QString indirizzo = proxy.indirizzo();
        if (modo < 0) {
            // A port nothing listens on any more.
            QTcpServer chiuso;
            QVERIFY(chiuso.listen(QHostAddress::LocalHost));
            indirizzo = QStringLiteral("127.0.0.1:%1").arg(chiuso.serverPort());
        }
        Trasferimento t;
        t.AccessType = transfer::icNamedProxy;
        t.Proxy = indirizzo;
        QSignalSpy spia(&t, &Trasferimento::StateChanged);
        t.Execute(servizio.base() + "VerUser.Asp?UID=u&PWD=segreta");
        QCOMPARE(fine(t, spia), QList<int>{atteso});
        QCOMPARE(int(t.CausaErrore), int(causa));
        QVERIFY2(!t.ErroreUltimo.contains(QLatin1String("segreta")), qPrintable(t.ErroreUltimo));
        if (modo < 0) {
            QVERIFY(proxy.richieste.isEmpty());
            return;
        }
        QVERIFY(!proxy.richieste.isEmpty());
        QCOMPARE(proxy.richieste.value(0), QStringLiteral("CONNECT 127.0.0.1:%1 HTTP/1.1").arg(servizio.porta()));
        if (atteso == transfer::icResponseCompleted) {
            QCOMPARE(t.GetChunkText(100), QStringLiteral("via proxy\r\n"));
            QCOMPARE(servizio.richieste, QStringList{"VerUser.Asp?UID=u&PWD=segreta"});
        } else {
            QVERIFY(servizio.richieste.isEmpty());
        }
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
