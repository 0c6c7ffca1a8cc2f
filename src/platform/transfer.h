#pragma once
// The transfer control: HTTP GET requests that return at once and report their end
// through a state change, over QNetworkAccessManager.
//
//   transfer::Trasferimento t;
//   QObject::connect(&t, &transfer::Trasferimento::StateChanged, [&](int stato) {
//       if (stato == transfer::icResponseCompleted) use(t.GetChunkText(500000));
//       else if (stato == transfer::icError) complain();
//   });
//   t.Execute(url);            // returns at once
//
// Every request ends in exactly one StateChanged: 12 when the whole reply has arrived
// with a 2xx status, 11 when it failed (no connection, a dropped connection, a non-2xx
// status, a time-out, a refused address). Cancel() stops the request in progress and
// nothing is reported for it afterwards, not even a reply already complete but not yet
// delivered. A new Execute() cancels the request in progress the same way.
//
// One time limit: silence (RequestTimeout, no byte for that long). A request that keeps
// receiving is never cut, however slow the line: a dead connection is one that stays
// silent.
//
// Addresses: https (with the certificate checked) to any host; plain http only to the
// loopback host (127.0.0.1, ::1, localhost). Any other address is refused with state 11,
// and so is a redirect to one: a redirect is followed only to an address this rule admits,
// at most MassimoRinvii in a row, and never back to an address of the same request (a
// loop fails at once, with Causa::Rinvii).
//
// Through a named proxy every request goes through a tunnel (CONNECT), plain http to this
// computer as https always does, so that the proxy's own answers (asking for a password,
// refusing the tunnel) are never taken for the service's: they fail as the proxy's.
//
// No error text (ErroreUltimo) carries an address's query or user part: a login's
// address holds its password.
//
// Every request asks for the reply as it is (Accept-Encoding: identity), so that whether
// it is whole is judged by the bytes the server sent: their Content-Length, their chunks,
// or the connection's close. A server that compresses all the same (gzip, deflate) is
// judged by those bytes too, and its reply decompressed here; a compressed stream that
// does not reach its own end, or cannot be read, fails the request.
//
// The reply is read whole; GetChunk hands out up to `size` bytes of it per call, from
// where the previous call stopped, as bytes or as single-byte text (Windows-1252).

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QNetworkProxy>
#include <QNetworkReply>

class QNetworkAccessManager;

class QTimer;

namespace transfer {

// StateChanged values the program acts on; every other state is only informative.
enum Stato : int {
    icNone = 0,
    icConnecting = 4,
    icRequesting = 6,
    icReceivingResponse = 8,
    icError = 11,
    icResponseCompleted = 12,
};

// AccessType values.
enum Accesso : int {
    icUseDefault = 0, // the desktop's proxy settings
    icDirect = 1,     // no proxy
    icNamedProxy = 2, // the proxy named in Proxy ("host:port" or "host")
};

// GetChunk data types.
enum TipoDati : int { icString = 0, icByteArray = 1 };

// Why the last request failed.
enum class Causa {
    Nessuna,       // it did not fail
    Tempo,         // nothing arrived for RequestTimeout seconds
    ProxyRifiuta,  // the named proxy refused the tunnel (403 to CONNECT)
    ProxyPassword, // the named proxy asked for a password of its own (407)
    Servizio,      // the server's own answer: an error status (4xx, 5xx), ResponseCode
    Incompleta,    // a compressed reply whose data end before their own end or are damaged
    Rinvii,        // redirects without end (a loop, or more than MassimoRinvii): ErroreUltimo
                   // names the address that came again
    Connessione,   // anything else: no connection, one dropped or cut, a redirect refused,
                   // a reply too long, an address refused (ErroreUltimo says it)
};

// Single-byte text in the Windows-1252 code page (the data service's replies).
QString daWindows1252(const QByteArray& dati);
QByteArray aWindows1252(const QString& testo); // unmappable characters become '?'

// True when `url` may be requested: https anywhere, http only to loopback.
bool indirizzoAmmesso(const QUrl& url);

class Trasferimento : public QObject {
    Q_OBJECT
public:
    explicit Trasferimento(QObject* parent = nullptr);
    ~Trasferimento() override;

    // Proxy settings, read when a request starts.
    QString Proxy;
    int AccessType = icDirect;
    // Seconds without any byte arriving (from Execute, or from the last byte) after which
    // a request fails (state 11). 0 takes the default of 60 seconds: a request never
    // waits without end.
    int RequestTimeout = 60;
    // Largest reply accepted; a longer one fails (state 11) instead of filling memory.
    qint64 MassimaRisposta = 64 * 1024 * 1024;
    // Redirects followed for one request; one more fails it.
    int MassimoRinvii = 20;

    // Starts an HTTP GET of `url` and returns at once. `operazione` must be "GET" or
    // empty. Returns false only when the request cannot even be described (the state 11
    // is still reported, from the event loop).
    bool Execute(const QString& url, const QString& operazione = QString());
    // Up to `size` bytes of the completed reply, from where the last call stopped.
    QByteArray GetChunk(qint64 size);
    QString GetChunkText(qint64 size) { return daWindows1252(GetChunk(size)); }
    // Stops the request in progress; nothing is reported for it afterwards.
    void Cancel();
    // True while a request is in progress.
    bool StillExecuting() const { return m_risposta != nullptr; }

    // Of the last request: its HTTP status (0 when none arrived), why it failed (in words
    // and as a kind), and the URL.
    int ResponseCode = 0;
    QString ErroreUltimo;
    Causa CausaErrore = Causa::Nessuna;
    QUrl UrlUltimo;
    // Where the last redirect of the last request pointed (empty when none came).
    QUrl UrlRinvio;
    // True when the last reply was complete and its end was the connection's close (no
    // Content-Length, not chunked, not compressed): a close too early would have looked
    // the same, so only the reply's own text can tell whether it is whole. (A compressed
    // stream carries its own end: one that reached it is whole.)
    bool FinePerChiusura = false;
    // The seconds of silence that end a request (RequestTimeout, or its default).
    int secondiSilenzio() const { return RequestTimeout > 0 ? RequestTimeout : 60; }

    // The manager behind every control of the process (tests may inspect it).
    static QNetworkAccessManager* gestore();

signals:
    void StateChanged(int stato);

private:
    // Sends the GET of `url` for the request in progress (its first address or a
    // redirect's).
    void invia(const QUrl& url, quint64 generazione);
    void finito(QNetworkReply* r, quint64 generazione);
    void fallisci(const QString& motivo, Causa causa, quint64 generazione);

    QPointer<QNetworkReply> m_risposta;
    QTimer* m_silenzio = nullptr; // restarted by every byte that arrives
    QNetworkProxy m_proxy;        // the request in progress goes through it (redirects too)
    bool m_perProxy = false;      // it is a named proxy
    QByteArray m_dati;
    qint64 m_letti = 0;
    QList<QUrl> m_visitati; // the addresses of the request in progress, redirects included
    quint64 m_generazione = 0;
};

} // namespace transfer
