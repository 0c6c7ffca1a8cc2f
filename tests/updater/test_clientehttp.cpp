// The updater's HTTP client against a fake update server on loopback.

#include "support/eventi.h"
#include "support/server_aggiornamento.h"
#include "updater/clientehttp.h"
#include "updater/paginaaggiornamento.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace updater;

namespace {

// A made-up name that needs no lookup, because punta gives the client the loopback address
// separately. The name still matters: it goes into the request text, and the TLS tests issue their
// certificate for it.
const QString kHost = QStringLiteral("aggiornamenti.prova");
const QString kDati = QStringLiteral("software=Vostrel_SPA&relise=1.0.2");

// The header name is a parameter so that a test can send another spelling of it, as testaDivisa
// does with "content-length". The empty line at the end closes the head.
QByteArray ok200(qint64 lunghezza, const QByteArray& nome = "Content-Length")
{
    return "HTTP/1.1 200 OK\r\nServer: finto\r\n" + nome + ": " + QByteArray::number(lunghezza) + "\r\n\r\n";
}

// The last position in Content-Range is inclusive, hence totale - 1, while Content-Length counts
// only the bytes still to come. For da 500 and totale 1000 this gives "bytes 500-999/1000" and a
// length of 500.
QByteArray parziale206(qint64 da, qint64 totale)
{
    return "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + QByteArray::number(da) + "-"
           + QByteArray::number(totale - 1) + "/" + QByteArray::number(totale)
           + "\r\nContent-Length: " + QByteArray::number(totale - da) + "\r\n\r\n";
}

// The tests compare requests byte for byte, so the upper-case scheme, the order of the headers and
// the closing empty line all count. An empty range leaves the Range header out altogether.
QByteArray attesaGet(const QString& pagina, const QByteArray& range = {})
{
    return "GET HTTP://" + kHost.toLatin1() + "/" + pagina.toLatin1() + "?" + kDati.toLatin1() + " HTTP/1.1\r\nHost: "
           + kHost.toLatin1() + "\r\n" + (range.isEmpty() ? QByteArray() : "Range: " + range + "\r\n") + "\r\n";
}

} // namespace

// Each test queues the fake server's replies with accoda, one per expected connection, then points
// the client at it with punta and runs esegui. The client and its folder are new for each test
// function and data row, so counters and files do not carry over.
class TestClienteHttp : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void domandaAggiornamento();
    void fileInUnPezzo();
    void ripresaConRange_data();
    void ripresaConRange();
    void domandaMaiRipresa();
    void testaDivisa();
    void rispostaNonUsabile_data();
    void rispostaNonUsabile();
    void portaChiusa();
    void serverBloccato();
    void tentativiEsauriti();
    void tentativiCondivisi();
    void fileVuoto();
    void tls();
    void tlsNomeSbagliato();
    void proxyConTunnel();
    void proxyInChiaroNominaLaPorta();
    void parti();

private:
    // Runs the client's transfer to its end: "ok", "10" or "19" ("timeout" otherwise).
    QString esegui(int ms = 30000);
    void punta(quint16 porta, const QString& host = kHost);
    QByteArray scaricato() const;

    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<ClienteHttp> c;
};

void TestClienteHttp::init()
{
    // The previous folder is deleted here together with its files. The client that wrote into it
    // is already gone, because cleanup destroyed it after the previous test.
    tmp.reset(new QTemporaryDir);
    QVERIFY(tmp->isValid());
    c.reset(new ClienteHttp);
    c->setCartella(tmp->path());
    // Both limits are well below the 30000 ms that esegui waits, so a single stall is ended by the
    // client itself and shows up as its own result, not as "timeout".
    c->setTempiMassimi(5000, 5000);
    c->richiesta.Metodo = "GET";
    c->richiesta.NomeServer = kHost;
    c->richiesta.Pagina = "files/Dati.zip";
    c->richiesta.NomeFile = "Dati.zip";
    c->richiesta.Dati = kDati;
    // High enough that a test with one broken connection cannot run out. Tests that depend on the
    // count read it back (99 after one resume) or set their own.
    c->richiesta.Tentativi = 100;
}

void TestClienteHttp::cleanup() { c.reset(); }

// The host given here is the name the server's certificate is checked against, not the one in the
// request, which comes from richiesta.NomeServer. tlsNomeSbagliato relies on that to change one
// without the other.
void TestClienteHttp::punta(quint16 porta, const QString& host)
{
    Destinazione d;
    d.indirizzo = "127.0.0.1";
    d.porta = QString::number(porta);
    d.nomeHost = host;
    c->setDestinazione(d);
}

QString TestClienteHttp::esegui(int ms)
{
    // Both spies must exist before Connetti, or a signal emitted during that call would be lost
    // and the run would be reported as "timeout".
    QSignalSpy fatto(c.get(), &ClienteHttp::completato);
    QSignalSpy fallito(c.get(), &ClienteHttp::fallito);
    c->Connetti();
    (void)QTest::qWaitFor([&] { return !fatto.isEmpty() || !fallito.isEmpty(); }, ms); // none: "timeout"
    // Nothing more may follow the end: the transfer drops its reply or socket when it
    // ends, so only what was already queued could.
    eseguiEventiInCoda();
    // A success followed by a failure, or the same signal sent twice, gives a text that no test
    // expects, so a transfer that ends more than once fails the test.
    if (fatto.size() + fallito.size() > 1)
        return "twice";
    if (!fatto.isEmpty())
        return "ok";
    if (!fallito.isEmpty())
        return fallito.first().first().toString();
    return "timeout";
}

// Looks for the file named in the request at the time of the call, so a test that changes NomeFile
// reads the new file. "<missing>" keeps an absent file apart from an empty one, which fileVuoto
// needs.
QByteArray TestClienteHttp::scaricato() const
{
    QFile f(tmp->filePath(c->richiesta.NomeFile));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void TestClienteHttp::domandaAggiornamento()
{
    ServerAggiornamento s;
    const QByteArray manifesto = "UpD@UPD_NX OK\r\nresto del manifesto\r\n";
    s.accoda({ok200(manifesto.size()), manifesto});
    punta(s.porta());
    c->richiesta.Metodo = "POST";
    c->richiesta.Pagina = "Update.asp";
    c->richiesta.NomeFile = "Update.txt";
    // The same fields as kDati with "Submit=Invia&" in front. As a POST they travel in the body,
    // not in the address: 13 + 33 characters make the Content-Length of 46 expected below.
    c->richiesta.Dati = DatiModulo("Vostrel_SPA", "1.0.2");
    c->richiesta.SenzaRipresa = true;
    QSignalSpy connesso(c.get(), &ClienteHttp::connesso);
    QSignalSpy occupato(c.get(), &ClienteHttp::occupatoCambiato);
    QSignalSpy avanzamento(c.get(), &ClienteHttp::avanzamento);
    QCOMPARE(esegui(), QString("ok"));
    QCOMPARE(s.richieste(), QList<QByteArray>{"POST HTTP://aggiornamenti.prova/Update.asp HTTP/1.1\r\n"
                                              "Host: aggiornamenti.prova\r\n"
                                              "Content-Type: application/x-www-form-urlencoded\r\n"
                                              "Content-Length: 46\r\n"
                                              "\r\n"
                                              "Submit=Invia&software=Vostrel_SPA&relise=1.0.2"});
    QCOMPARE(scaricato(), manifesto);
    QCOMPARE(connesso.size(), 1);
    // Exactly two changes, busy and then free, so whoever follows this signal is not left in the
    // busy state after the end.
    QCOMPARE(occupato.size(), 2);
    QCOMPARE(occupato.at(0).first().toBool(), true);
    QCOMPARE(occupato.at(1).first().toBool(), false);
    QVERIFY(!c->Occupato() && !c->InRicezione());
    QCOMPARE(avanzamento.size(), 0); // no progress for the question
    QCOMPARE(c->ByteAttesi, manifesto.size());
    QCOMPARE(c->ByteRicevuti, manifesto.size());
}

void TestClienteHttp::fileInUnPezzo()
{
    ServerAggiornamento s;
    const qint64 n = 3 * 1000 * 1000 + 17;
    RispostaFinta r{ok200(n)};
    // The server produces the body by itself from a repeatable pattern, and generati(0, n) yields
    // the same bytes for the comparison below.
    r.corpoGenerato = n;
    s.accoda(r);
    punta(s.porta());
    c->richiesta.MostraAvanzamento = true;
    c->IndiceFile = 1;
    c->ByteScaricati = 999; // the first file's 200 starts the count again
    // A short interval lets ticks fall within a fast loopback transfer. How many there are depends
    // on timing, so the test asks only for two: one at zero and one at the full size.
    c->setIntervalloAvanzamento(5);
    QSignalSpy avanzamento(c.get(), &ClienteHttp::avanzamento);
    QCOMPARE(esegui(), QString("ok"));
    QCOMPARE(s.richieste(), QList<QByteArray>{attesaGet("files/Dati.zip")});
    QCOMPARE(scaricato(), ServerAggiornamento::generati(0, n));
    QCOMPARE(c->DimensioneTotale, n);
    QCOMPARE(c->ByteScaricati, n);
    QVERIFY(avanzamento.size() >= 2);
    QCOMPARE(avanzamento.first().at(0).toLongLong(), 0);
    QCOMPARE(avanzamento.last().at(0).toLongLong(), n); // one last tick at the end
    QCOMPARE(avanzamento.last().at(1).toLongLong(), n);
}

void TestClienteHttp::ripresaConRange_data()
{
    QTest::addColumn<bool>("ricomincia"); // the server answers the range with a whole 200
    QTest::newRow("206 continues") << false;
    QTest::newRow("200 starts again") << true;
}

void TestClienteHttp::ripresaConRange()
{
    QFETCH(bool, ricomincia);
    ServerAggiornamento s;
    const QByteArray file = ServerAggiornamento::generati(0, 1000);
    RispostaFinta prima{ok200(1000), file};
    // The head promises 1000 bytes but the connection closes after 500, which the client must take
    // as a break and not as the end of the file.
    prima.chiudiDopo = 500;
    s.accoda(prima);
    // After a 206 the new bytes are appended at 500. After a 200 the whole file comes again, so
    // what was written before must be dropped, or the result would be 1500 bytes long.
    if (ricomincia)
        s.accoda({ok200(1000), file});
    else
        s.accoda({parziale206(500, 1000), file.mid(500)});
    punta(s.porta());
    QCOMPARE(esegui(), QString("ok"));
    // The range ends at the total size, 1000, although the last byte is number 999. HTTP lets a
    // server cut an end beyond the file back to its last byte, so the 206 answers with 500-999.
    QCOMPARE(s.richieste(),
             (QList<QByteArray>{attesaGet("files/Dati.zip"), attesaGet("files/Dati.zip", "bytes=500-1000")}));
    QCOMPARE(scaricato(), file);
    // One resume costs one attempt, whichever way the server answers it.
    QCOMPARE(c->richiesta.Tentativi, 99);
}

void TestClienteHttp::domandaMaiRipresa()
{
    ServerAggiornamento s;
    const QByteArray manifesto = "UpD@UPD_NX OK\r\n" + QByteArray(2000, 'm');
    RispostaFinta rotta{ok200(manifesto.size()), "parte scritta prima della rottura"};
    rotta.corpo = manifesto;
    // Breaks off after 700 of the 2015 bytes. Since the question is asked again whole, these 700
    // must be overwritten by the second reply, not kept in front of it.
    rotta.chiudiDopo = 700;
    s.accoda(rotta);
    s.accoda({ok200(manifesto.size()), manifesto});
    punta(s.porta());
    c->richiesta.Metodo = "POST";
    c->richiesta.Pagina = "Update.asp";
    c->richiesta.NomeFile = "Update.txt";
    c->richiesta.SenzaRipresa = true;
    QCOMPARE(esegui(), QString("ok"));
    const QList<QByteArray> r = s.richieste();
    QCOMPARE(r.size(), 2);
    QCOMPARE(r[1], r[0]); // asked again whole, without a range
    QVERIFY(!r[1].contains("Range"));
    QCOMPARE(scaricato(), manifesto);
}

void TestClienteHttp::testaDivisa()
{
    ServerAggiornamento s;
    // A body that looks like a reply is still body.
    const QByteArray corpo = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nabcde";
    // Header names are case-insensitive in HTTP, so the lower-case spelling must still give the
    // length.
    RispostaFinta r{ok200(corpo.size(), "content-length"), corpo};
    // The head arrives in three pieces, so the client has to collect them up to the empty line
    // before it reads the status or the length.
    r.pezziTesta = 3;
    s.accoda(r);
    punta(s.porta());
    QCOMPARE(esegui(), QString("ok"));
    QCOMPARE(scaricato(), corpo);
}

void TestClienteHttp::rispostaNonUsabile_data()
{
    QTest::addColumn<QByteArray>("testa");
    QTest::addColumn<QByteArray>("corpo");
    QTest::newRow("404") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\n")
                         << QByteArray("not found");
    QTest::newRow("407") << QByteArray("HTTP/1.0 407 Proxy Authentication Required\r\n\r\n") << QByteArray();
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << QByteArray();
    // No range was asked for and no earlier 200 started the file, so there is nothing this part
    // could continue.
    QTest::newRow("206 without a 200") << parziale206(0, 10) << QByteArray("0123456789");
    // Without a length, a close after "abc" cannot be told from a broken transfer, so it does not
    // count as success.
    QTest::newRow("200 without length, then close") << QByteArray("HTTP/1.1 200 OK\r\n\r\n") << QByteArray("abc");
    QTest::newRow("close before the header") << QByteArray() << QByteArray();
    QTest::newRow("header never ends") << QByteArray(70000, 'h') << QByteArray();
}

void TestClienteHttp::rispostaNonUsabile()
{
    QFETCH(QByteArray, testa);
    QFETCH(QByteArray, corpo);
    ServerAggiornamento s;
    RispostaFinta r{testa, corpo};
    r.chiudiDopo = corpo.size();
    // The row with an empty head stands for a server that accepts the connection and closes it
    // without sending anything.
    r.chiudiSubito = testa.isEmpty();
    s.accoda(r);
    punta(s.porta());
    // Counters left by a complete earlier file must not make this one look complete.
    c->ByteAttesi = c->ByteRicevuti = 10;
    QCOMPARE(esegui(), QString("10"));
    // Despite the 100 attempts allowed by init, there is no second connection: attempts are for a
    // body that was broken off, not for a reply that cannot be used.
    QCOMPARE(s.connessioni(), 1);
    // The row that begins with a 200 is left out, because its file may already have been started
    // when the transfer fails.
    if (!testa.startsWith("HTTP/1.1 200"))
        QCOMPARE(scaricato(), QByteArray("<missing>"));
    QVERIFY(!c->Occupato());
}

void TestClienteHttp::portaChiusa()
{
    // Listening on port 0 makes the system pick a free port. Once the listener is closed, nobody
    // answers there and the connection is refused.
    QTcpServer chiuso;
    QVERIFY(chiuso.listen(QHostAddress::LocalHost, 0));
    const quint16 porta = chiuso.serverPort();
    chiuso.close();
    punta(porta);
    QCOMPARE(esegui(), QString("10"));
    Destinazione d;
    d.indirizzo = "127.0.0.1";
    // A port that is not a number must end through the same failure signal and code as a refused
    // connection.
    d.porta = "non una porta";
    c->setDestinazione(d);
    QCOMPARE(esegui(), QString("10"));
}

void TestClienteHttp::serverBloccato()
{
    // Shorter limits than those of init, since both halves of this test have to wait for one to
    // run out.
    c->setTempiMassimi(2000, 300);
    {
        // Silent before the header: nothing to resume.
        ServerAggiornamento s;
        RispostaFinta r;
        r.blocca = true;
        s.accoda(r);
        punta(s.porta());
        // Given up on by the client's own limit (esegui waits far longer), on the one
        // connection.
        QCOMPARE(esegui(), QString("10"));
        QCOMPARE(s.connessioni(), 1);
    }
    {
        // Silent in the middle of the body: resumed on a new connection.
        ServerAggiornamento s;
        const QByteArray file = ServerAggiornamento::generati(0, 2000);
        RispostaFinta r{ok200(2000), file};
        r.chiudiDopo = 1200;
        // Together with chiudiDopo this stops the body at byte 1200 but keeps the connection open,
        // so only the client's own limit can reveal the break.
        r.blocca = true;
        s.accoda(r);
        s.accoda({parziale206(1200, 2000), file.mid(1200)});
        punta(s.porta());
        QCOMPARE(esegui(), QString("ok"));
        QCOMPARE(s.richieste().last(), attesaGet("files/Dati.zip", "bytes=1200-2000"));
        QCOMPARE(scaricato(), file);
    }
}

void TestClienteHttp::tentativiEsauriti()
{
    ServerAggiornamento s;
    const QByteArray file = ServerAggiornamento::generati(0, 1000);
    RispostaFinta r{ok200(1000), file};
    r.chiudiDopo = 100;
    s.accoda(r);
    // The first reply gives bytes 0-99 and these two give 100-199 and 200-299, each promising the
    // rest of the file but closing after 100 bytes.
    for (int i = 1; i <= 2; ++i) {
        RispostaFinta p{parziale206(100 * i, 1000), file.mid(100 * i)};
        p.chiudiDopo = 100;
        s.accoda(p);
    }
    punta(s.porta());
    // Two attempts allow three connections: the first break leaves 1, the second leaves 0, and the
    // third finds none left and fails with "19", not with the "10" of an unusable reply.
    c->richiesta.Tentativi = 2;
    QCOMPARE(esegui(), QString("19"));
    QCOMPARE(s.connessioni(), 3);
    QCOMPARE(c->richiesta.Tentativi, 0);
    QCOMPARE(c->ByteRicevuti, 300);
    // The counters outlive the failure, so a caller can still prepare a range that goes on from
    // the 300 bytes already received.
    c->preparaRipresa();
    QCOMPARE(c->richiesta.Intervallo, QString("bytes=300-1000"));
}

void TestClienteHttp::tentativiCondivisi()
{
    ServerAggiornamento s;
    const QByteArray a = ServerAggiornamento::generati(0, 800);
    RispostaFinta r{ok200(800), a};
    r.chiudiDopo = 300;
    s.accoda(r);
    s.accoda({parziale206(300, 800), a.mid(300)});
    s.accoda({ok200(4), "BBBB"});
    punta(s.porta());
    c->richiesta.Tentativi = 5;
    QCOMPARE(esegui(), QString("ok"));
    // The single break took one attempt, 5 to 4. The second file below runs without a break and
    // must leave 4, which shows that a new transfer does not refill the count.
    QCOMPARE(c->richiesta.Tentativi, 4);
    // The next file of the same download: the count goes on; the range starts empty.
    c->richiesta.Pagina = "files/B.bin";
    c->richiesta.NomeFile = "B.bin";
    c->richiesta.Intervallo.clear();
    QCOMPARE(esegui(), QString("ok"));
    QCOMPARE(c->richiesta.Tentativi, 4);
    QCOMPARE(scaricato(), QByteArray("BBBB"));
    QCOMPARE(s.richieste().last(), attesaGet("files/B.bin"));
}

void TestClienteHttp::fileVuoto()
{
    ServerAggiornamento s;
    RispostaFinta r{ok200(0)};
    r.blocca = true; // the server keeps the connection: the length alone ends the transfer
    s.accoda(r);
    punta(s.porta());
    QCOMPARE(esegui(), QString("ok"));
    // An empty file must have been created. Had the client written none, scaricato would return
    // "<missing>".
    QCOMPARE(scaricato(), QByteArray());
}

void TestClienteHttp::tls()
{
    const CertificatoProva cert = creaCertificato(kHost);
    QVERIFY(cert.valido());
    ServerAggiornamento s(ServerAggiornamento::Modo::Tls, cert);
    const qint64 n = 200000;
    RispostaFinta prima{ok200(n)};
    prima.corpoGenerato = n;
    prima.chiudiDopo = 70000;
    s.accoda(prima);
    RispostaFinta resto{parziale206(70000, n)};
    resto.corpoGenerato = n - 70000;
    // Starts the generated pattern at offset 70000, so that the two parts joined equal generati(0,
    // n).
    resto.daByte = 70000;
    s.accoda(resto);
    punta(s.porta());
    c->setTrasporto(ClienteHttp::Trasporto::Tls);
    // The test certificate is accepted only because it is added here; tlsNomeSbagliato shows it
    // refused when the list is empty.
    c->setCertificatiAggiuntivi({cert.certificato});
    QCOMPARE(esegui(), QString("ok"));
    QCOMPARE(s.richieste(),
             (QList<QByteArray>{attesaGet("files/Dati.zip"), attesaGet("files/Dati.zip", "bytes=70000-200000")}));
    QCOMPARE(scaricato(), ServerAggiornamento::generati(0, n));
}

void TestClienteHttp::tlsNomeSbagliato()
{
    const CertificatoProva cert = creaCertificato(kHost);
    QVERIFY(cert.valido());
    ServerAggiornamento s(ServerAggiornamento::Modo::Tls, cert);
    // Replies are ready for both connections, so a client that wrongly accepted the certificate
    // would end with "ok" and not merely stall.
    s.accoda({ok200(3), "abc"});
    s.accoda({ok200(3), "abc"});
    c->setTrasporto(ClienteHttp::Trasporto::Tls);
    // The certificate names another host.
    punta(s.porta(), "altro.prova");
    c->setCertificatiAggiuntivi({cert.certificato});
    QCOMPARE(esegui(), QString("10"));
    // A certificate nobody vouches for.
    punta(s.porta());
    c->setCertificatiAggiuntivi({});
    QCOMPARE(esegui(), QString("10"));
    // The refusal must come during the handshake: not even the request may reach a server whose
    // identity was not confirmed.
    QCOMPARE(s.richieste(), QList<QByteArray>{});
}

void TestClienteHttp::proxyConTunnel()
{
    const CertificatoProva cert = creaCertificato(kHost);
    QVERIFY(cert.valido());
    ServerAggiornamento s(ServerAggiornamento::Modo::ProxyTls, cert);
    s.accoda({ok200(6), "tunnel"});
    Destinazione d;
    d.indirizzo = "127.0.0.1";
    d.porta = QString::number(s.porta());
    // indirizzo and porta now name the proxy, while nomeHost and portaServer name the real server.
    // The tunnel is expected without a call to setTrasporto, unlike in tls.
    d.tramiteProxy = true;
    d.nomeHost = kHost;
    d.portaServer = "8443";
    c->setDestinazione(d);
    c->setCertificatiAggiuntivi({cert.certificato});
    QCOMPARE(esegui(), QString("ok"));
    QCOMPARE(s.tunnel(), QList<QByteArray>{"CONNECT aggiornamenti.prova:8443 HTTP/1.1\r\n"
                                           "Host: aggiornamenti.prova:8443\r\n\r\n"});
    // Inside the tunnel the request is the same as on a direct connection. Port 8443 appears only
    // in the CONNECT.
    QCOMPARE(s.richieste(), QList<QByteArray>{attesaGet("files/Dati.zip")});
    QCOMPARE(scaricato(), QByteArray("tunnel"));
}

void TestClienteHttp::proxyInChiaroNominaLaPorta()
{
    // A plain proxy on loopback for a server on loopback: the request names the
    // server's port, which the proxy could not know otherwise; HTTP's own port is left
    // unsaid, and a direct connection is sent as always.
    const QByteArray atteso = "GET HTTP://127.0.0.1:8080/files/Dati.zip?" + kDati.toLatin1()
                              + " HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n";
    for (const QString& porta : {QString("8080"), QString("80")}) {
        // Each round has its own proxy on a new port, so the destination must be set again on the
        // client, which is shared by both rounds.
        ServerAggiornamento proxy;
        proxy.accoda({ok200(3), "abc"});
        Destinazione d;
        d.indirizzo = "127.0.0.1";
        d.porta = QString::number(proxy.porta());
        d.tramiteProxy = true;
        d.nomeHost = "127.0.0.1";
        d.portaServer = porta;
        c->setDestinazione(d);
        c->richiesta.NomeServer = "127.0.0.1";
        QCOMPARE(esegui(), QString("ok"));
        // For port 80 the replace removes ":8080" from both the address and the Host line.
        // value(0) gives an empty array if no request arrived, so the comparison fails without an
        // out-of-range access.
        QCOMPARE(proxy.richieste().value(0), porta == "80" ? QByteArray(atteso).replace(":8080", "") : atteso);
    }
}

void TestClienteHttp::parti()
{
    QCOMPARE(CreaRichiesta("GET", "h", "a b/c.zip", "bytes=1-2", "x=1"),
             QByteArray("GET HTTP://h/a b/c.zip?x=1 HTTP/1.1\r\nHost: h\r\nRange: bytes=1-2\r\n\r\n"));
    // The name matches in any case and the blanks before the number are skipped.
    QCOMPARE(LeggiIntestazione("HTTP/1.1 200 OK\r\nCONTENT-LENGTH:   1234\r\n\r\n"), 1234);
    // The whole header name must match, not just its ending. A header that is not found gives 0.
    QCOMPARE(LeggiIntestazione("HTTP/1.1 200 OK\r\nX-Content-Length: 5\r\n\r\n"), 0);
    QCOMPARE(LeggiIntestazione("HTTP/1.1 200 OK\r\n\r\n"), 0);
    const TestaRisposta t = leggiTesta("HTTP/1.0 206 Partial\r\ncontent-range: bytes 500-999/1000\r\n\r\n");
    QVERIFY(t.valida);
    QCOMPARE(t.stato, 206);
    // The start of the range is optional; -1 stands in for a missing one, as it can never be a
    // real position.
    QCOMPARE(t.inizioIntervallo.value_or(-1), 500);
    QVERIFY(!leggiTesta("HTTP/2 200\r\n\r\n").valida);
    QCOMPARE(DidascaliaAvanzamento(120, 480), QString("120 / 480"));
    QCOMPARE(PercentualeAvanzamento(120, 480), 25);
    // Exact halves go to the even whole number: 100 / 8 is 12.5 and becomes 12, while 300 / 8 is
    // 37.5 and becomes 38.
    QCOMPARE(PercentualeAvanzamento(1, 8), 12); // 12.5 to the even neighbour
    QCOMPARE(PercentualeAvanzamento(3, 8), 38); // 37.5
    // A total of 0, when the size is not known yet or the file is empty, gives 0 and avoids the
    // division.
    QCOMPARE(PercentualeAvanzamento(5, 0), 0);
}

// Runs the tests under a QCoreApplication, which provides the event loop that sockets and timers
// need without requiring a display.
QTEST_GUILESS_MAIN(TestClienteHttp)
#include "test_clientehttp.moc"
