#pragma once
// A fake data service and update page for tests and for trying the synchronisation by
// hand: a small HTTP server on 127.0.0.1 that plays a script of requests and replies.
//
//   ServizioFinto s;
//   s.avvia();                                   // listens on 127.0.0.1, a free port
//   qputenv("VOSTREL_DATA_SERVICE_URL", s.base().toUtf8());
//   s.copione("Update.Asp?", ServizioFinto::testo("UpD@UPD_NX KO\r\n"));
//   s.copione("AggClient.asp?verifica=1&tabella=PROFILI", ServizioFinto::testo("3\r\n"));
//   s.copione("", ServizioFinto::interrotta("1\r\nIDPROFILO=1|", 100));  // any request
//
// Each scripted entry answers the next request whose target (path and query, without
// the base path) starts with its prefix; entries are played in order. A request that
// the script does not expect goes to the catalogue (when one is loaded) or gets 404,
// and is counted in `inattese`.
//
// Replies can be broken on purpose: an HTML error page with its status, a connection
// dropped in the middle of the body, a stall (headers never sent), an empty body, a reply
// without Content-Length whose end is the connection's close (as HTTP/1.0 servers and
// some proxies send it; closed early, nothing tells it is cut), a body sent in chunks
// (Transfer-Encoding: chunked), whole or closed before its last chunk, a body trickling in
// at a steady rate.
//
// As a web server does, it compresses a text reply with gzip (Content-Encoding: gzip,
// its Content-Length that of the compressed bytes) when the request's Accept-Encoding
// admits gzip, or always when `gzipSempre` is set (a server that ignores what the client
// asks). A compressed reply is flushed at the end of every line, so a reply cut on
// purpose still ends where the plain one would: after its last whole line.
//
// The catalogue: the rows of every table registered in a source database's TABELLE,
// served as the data service serves them (counts, pages of `righePerPagina` rows,
// changed since the stamp the client sends).

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QQueue>
#include <QStringList>
#include <QVector>

#include <functional>

class QHostAddress;
class QTcpServer;
class QTcpSocket;

class ServizioFinto : public QObject {

public:
    struct Risposta {
        enum Tipo { Normale, Interrotta, Stallo, Chiusura, SenzaLunghezza, Goccia, APezzi };
        Tipo tipo = Normale;
        int stato = 200;
        QByteArray corpo;
        int inviati = -1;   // Interrotta, SenzaLunghezza, APezzi: bytes of the body sent before
                            // the connection closes (SenzaLunghezza, APezzi: -1 = all of it);
                            // compressed, the bytes that carry the body's lines up to the
                            // last CR LF within that many bytes of it
        int intervallo = 0; // Goccia: milliseconds between two sends
        int perVolta = 1;   // Goccia: bytes of each send
        QByteArray tipoContenuto = "text/plain";
        QByteArray verso; // a redirect's Location, when set
    };
    static Risposta testo(const QByteArray& corpo, int stato = 200);
    static Risposta paginaErrore(int stato = 500);
    static Risposta interrotta(const QByteArray& corpo, int inviati);
    static Risposta stallo();
    static Risposta chiusura();
    // No Content-Length: the body ends where the server closes the connection, after
    // `inviati` bytes of it (-1: all).
    static Risposta senzaLunghezza(const QByteArray& corpo, int inviati = -1);
    // The whole body announced, then sent `perVolta` bytes every `intervallo` milliseconds.
    static Risposta goccia(const QByteArray& corpo, int intervallo, int perVolta = 1);
    // Transfer-Encoding: chunked, in chunks of at most 1000 bytes: the connection closes
    // after `inviati` bytes of the body, before the last chunk; -1: the whole body and the
    // last chunk.
    static Risposta aPezzi(const QByteArray& corpo, int inviati = -1);
    // A redirect to `verso` (302 Found).
    static Risposta rinvio(const QByteArray& verso);

    explicit ServizioFinto(QObject* parent = nullptr);
    ~ServizioFinto() override;

    // Listens on 127.0.0.1 (port 0: any free port).
    bool avvia(quint16 porta = 0);
    quint16 porta() const;
    // The data service's base address and the update host's root on this server.
    QString base() const;
    QString radiceAggiornamenti() const;
    // Sets VOSTREL_DATA_SERVICE_URL and VOSTREL_UPDATE_URL to this server.
    void impostaAmbiente() const;

    void copione(const QString& prefisso, const Risposta& r);
    // Answers for requests the script does not hold (after the catalogue).
    std::function<Risposta(const QString& obiettivo)> gestore;
    // Called as each request arrives, before it is answered (to change the world
    // between a request and its reply).
    std::function<void(const QString& obiettivo)> allArrivo;
    // Called with every reply before it is sent, whoever made it (to break a reply of
    // the catalogue: cut it, send it without Content-Length...).
    std::function<void(const QString& obiettivo, Risposta& r)> ritocca;

    // --- The catalogue ---
    // Loads the rows of every table registered in the TABELLE of `percorsoDb`.
    bool caricaCatalogo(const QString& percorsoDb, QString* err = nullptr);
    // Rows of one table: each a text "NAME=value|NAME=value|" (no CR LF) and its stamp.
    struct Riga {
        double datamod = 0;
        QByteArray testo;
    };
    QMap<QString, QVector<Riga>> tabelle; // by upper-case table name
    int righePerPagina = 500;
    QHash<QString, int> righePerPaginaTabella; // by upper-case table name, instead of the above
    // When set, a page also ends before it would outgrow this many bytes, as the real
    // service keeps its pages within what the client reads of a reply.
    int bytePerPagina = 0;
    bool aggiornamentoDisponibile = false; // the update page's answer for the catalogue

    QStringList richieste;          // every request target, in order
    QStringList codificheAccettate; // the Accept-Encoding of every request, in order ("" when none)
    int inattese = 0;
    // Compresses every text reply, whatever the client accepts.
    bool gzipSempre = false;

    // Whether an Accept-Encoding value admits gzip (by name or as "*", with a q above 0).
    static bool accettaGzip(const QByteArray& valore);

    // Rows of a table newer than a stamp sent by the client ("2.31481481481481E-05").
    QVector<Riga> righeDopo(const QString& tabella, const QString& datamod) const;

private:
    void nuovaConnessione();
    void leggi(QTcpSocket* s);
    void rispondi(QTcpSocket* s, const QString& obiettivo, bool gzip);
    Risposta dalCatalogo(const QString& obiettivo, bool* trovata) const;

    // The rows after a stamp, kept while the table is unchanged: a table's pages all
    // ask with the same stamp.
    mutable QHash<QString, QVector<Riga>> m_dopo;
    QTcpServer* m_server = nullptr;
    QQueue<QPair<QString, Risposta>> m_copione;
    QHash<QTcpSocket*, QByteArray> m_buffer;
};

// A fake HTTP proxy on 127.0.0.1, as the transfer control meets one: every request comes
// as CONNECT host:port, a tunnel. It tunnels to this computer only (another host gets
// 403, as a proxy's own refusal), or refuses every request as a proxy does: 407 asking
// for a password, or 403. Its refusals are the proxy's own HTML pages.
class ProxyFinto : public QObject {
public:
    enum Modo { Tunnel, ChiedePassword, Rifiuta };

    explicit ProxyFinto(QObject* parent = nullptr);
    ~ProxyFinto() override;
    // Listens on 127.0.0.1 (any free port), or on the loopback address and port given.
    bool avvia();
    bool avvia(const QHostAddress& indirizzo, quint16 porta);
    quint16 porta() const;
    // "127.0.0.1:port", as OPZIONI keeps a proxy.
    QString indirizzo() const;

    Modo modo = Tunnel;
    QStringList richieste; // the request lines, in order ("CONNECT 127.0.0.1:8080 HTTP/1.1")

private:
    void leggi(QTcpSocket* s);
    QTcpServer* m_server = nullptr;
    QHash<QTcpSocket*, QByteArray> m_buffer;
};
