#pragma once
// The updater's HTTP/1.1 client. One request is under way at a time, each on its own
// connection; the reply's body is written to a file in the Temp folder as it arrives,
// and a connection that breaks before the body is complete is made again, resuming
// with a byte range, as long as reconnections are left.
//
// Requests go out byte for byte as the update host has always received them: the
// request line in absolute form ("POST HTTP://host/Update.asp HTTP/1.1") also on a
// direct connection, only the Host (and Content-Type, Content-Length, Range) headers,
// every download repeating the form data as its query, a resumption's range running to
// the full size ("bytes=500-1000").
//
// The connection: TLS with the certificate checked against the update host's name
// (`nomeHost`), straight to the server or, through a proxy, inside a CONNECT tunnel.
// Plain TCP is used only when the server is this machine (loopback), which tests rely on.
//
// How a transfer ends, by signal:
// - completato(): the body's bytes matched the reply's Content-Length (across
//   resumptions); the file is closed;
// - fallito(10): nothing was received that could be resumed: the server could not be
//   reached, refused the TLS check, closed before a usable reply, answered with a status
//   other than 200 or 206 or a 206 that does not continue the file, or did not answer
//   in time;
// - fallito(19): a body was under way and the reconnections are used up;
// - fallito(20): the download file could not be created or written (spazioEsaurito()
//   says whether for lack of room on the disk): no connection can mend that.
// Every wait has a time-out (setTempiMassimi); a time-out counts as a broken connection.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QTimer>

#include <optional>

class QTcpSocket;

namespace updater {

// The request sent on every connection.
struct Richiesta {
    QString Metodo;                 // "POST" for the update page, "GET" for a file
    QString NomeServer;             // host written in the request line and the Host header
    QString Pagina;                 // path on the host from its root, without a leading "/"
    QString NomeFile;               // file in the Temp folder that receives the body
    QString Dati;                   // form data (DatiModulo)
    QString Intervallo;             // Range header's value; empty for none
    bool SenzaRipresa = false;      // a broken transfer is asked again whole
    int Tentativi = 0;              // automatic reconnections left (shared by the files of a phase)
    bool MostraAvanzamento = false; // progress ticks during the transfer
};

// The request's bytes (texts sent as Windows Western bytes). POST: the body
// "Submit=Invia&" & dati with its Content-Length; GET: page "?" dati, and a Range header
// when `intervallo` is not empty.
QByteArray CreaRichiesta(const QString& Metodo, const QString& host, const QString& pagina, const QString& intervallo,
                         const QString& dati);

// What the client reads of a reply's header block (up to and including CR LF CR LF).
struct TestaRisposta {
    bool valida = false;                    // the status line begins with HTTP/1.1 or HTTP/1.0
    int stato = 0;                          // characters 10 to 12 of the status line
    std::optional<qint64> lunghezza;        // Content-Length (name in any case)
    std::optional<qint64> inizioIntervallo; // first byte of a Content-Range
};
TestaRisposta leggiTesta(const QByteArray& intestazione);
// The header's Content-Length; 0 when it has none.
qint64 LeggiIntestazione(const QByteArray& intestazione);

// The progress caption ("120 / 480") and percentage (half to even; 0 without a total).
QString DidascaliaAvanzamento(qint64 scaricati, qint64 totale);
int PercentualeAvanzamento(qint64 scaricati, qint64 totale);

// Where to connect.
struct Destinazione {
    QString indirizzo; // the proxy when one is set, otherwise the server's address
    QString porta;     // its port
    QString nomeHost;  // the update host's name: request line, Host, TLS check
    bool tramiteProxy = false;
    QString portaServer; // the server's port, asked of the proxy's tunnel (443 if empty)
};

class ClienteHttp : public QObject {
    Q_OBJECT
public:
    enum class Trasporto {
        Predefinito, // TLS, except plain when the server is loopback
        Tls,
        Chiaro, // refused unless the server is loopback
    };

    explicit ClienteHttp(QObject* parent = nullptr);
    ~ClienteHttp() override;

    void setDestinazione(const Destinazione& d) { destinazione_ = d; }
    // The folder that receives the download files (the Temp folder).
    void setCartella(const QString& cartella) { cartella_ = cartella; }
    void setTrasporto(Trasporto t) { trasporto_ = t; }
    // Certificates trusted besides the system's (tests).
    void setCertificatiAggiuntivi(const QList<QSslCertificate>& c) { certificati_ = c; }
    // Time-outs in milliseconds: to connect (and finish the TLS handshake), and of
    // silence while a reply is awaited or arriving.
    void setTempiMassimi(int connessioneMs, int silenzioMs);
    // Interval of the progress ticks (250 ms).
    void setIntervalloAvanzamento(int ms) { timerPBar_.setInterval(ms); }

    // The request of the transfer under way or to start; the phase machine fills it.
    Richiesta richiesta;

    // Transfer counters: the full size of the file being fetched (the Content-Length of
    // its 200 reply) and its body bytes written so far. Both start at 0 for each new
    // transfer (Connetti) and survive its resumptions.
    qint64 ByteAttesi = 0;
    qint64 ByteRicevuti = 0;
    // The phase machine's download counters: the whole download's size (taken from the
    // first 200 reply when still 0) and the bytes received over all its files. A 200
    // reply while IndiceFile is 1 starts ByteScaricati again.
    qint64 DimensioneTotale = 0;
    qint64 ByteScaricati = 0;
    int IndiceFile = 0;

    // A request has been sent and its reply is awaited or arriving.
    bool Occupato() const { return occupato_; }
    // A reply body is being written.
    bool InRicezione() const { return inRicezione_; }

    // Starts `richiesta` as a new transfer: connects to the destination and sends it.
    void Connetti();
    // Stops the transfer under way: closes the connection and the download file.
    void Annulla();
    // After fallito(19) answered with Retry: the range a later resumption would ask.
    void preparaRipresa();
    // The last fallito(20) came from a disk with no room left.
    bool spazioEsaurito() const { return spazioEsaurito_; }

signals:
    void connesso(); // the connection stands; the request goes out
    void occupatoCambiato(bool occupato);
    void avanzamento(qint64 scaricati, qint64 totale); // a progress tick
    void completato();
    void fallito(int testo); // 10, 19 or 20

private:
    enum class Fase { Ferma, Connessione, Tunnel, Stretta, AttesaTesta, Corpo };

    void apri();
    void pronto();
    void leggi();
    void tratta(const QByteArray& pezzo);
    void testaCompleta(const QByteArray& testa, const QByteArray& resto);
    void corpo(const char* dati, qint64 n);
    void interrotto();
    void chiudiSocket();
    void fine(int testo, bool spazio = false);
    void scritturaFallita(int errore);
    void completa();
    void setOccupato(bool o);
    void tick();
    bool tls() const;
    QString intervalloRipresa() const;

    Destinazione destinazione_;
    QString cartella_;
    Trasporto trasporto_ = Trasporto::Predefinito;
    QList<QSslCertificate> certificati_;
    int tempoConnessione_ = 30000;
    int tempoSilenzio_ = 60000;

    QTcpSocket* sock_ = nullptr; // a QSslSocket when the connection speaks TLS
    Fase fase_ = Fase::Ferma;
    QByteArray testa_;
    QFile file_;
    bool occupato_ = false;
    bool inRicezione_ = false;
    bool spazioEsaurito_ = false;
    QTimer attesa_;
    QTimer timerPBar_;
};

} // namespace updater
