/*
 * Runs one HTTP transfer as a state machine steered by fase_. Connetti resets the counters, apri
 * makes the connection, pronto sends the request, and leggi passes arriving bytes to tratta, which
 * gives the header block to testaCompleta and the body to corpo until completa ends it. Errors,
 * disconnection and time-out all meet in interrotto, which reconnects through apri or gives up
 * through fine. The open file_, ByteAttesi and ByteRicevuti outlive the socket, so that a resumed
 * reply continues the same file.
 */
#include "updater/clientehttp.h"

#include "platform/files.h"
#include "platform/files_gruppo.h"
#include "updater/modulomain.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>

#include <cerrno>
#include <cmath>

namespace updater {

namespace {

constexpr qint64 kPezzo = 500000;          // bytes taken from the connection at a time
constexpr qsizetype kTestaMassima = 65536; // a longer header block is not a reply

bool loopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}

// A decimal number at the start of `v` after blanks; nullopt when there is none.
std::optional<qint64> numeroIniziale(const QByteArray& v)
{
    qsizetype i = 0;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t'))
        ++i;
    qint64 n = 0;
    const qsizetype inizio = i;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        // Stops before the multiplication can overflow, leaving room for any next digit; the
        // largest number accepted is 9223372036854775799.
        if (n > (std::numeric_limits<qint64>::max() - 9) / 10)
            return std::nullopt;
        n = n * 10 + (v[i] - '0');
    }
    if (i == inizio)
        return std::nullopt;
    return n;
}

} // namespace

QByteArray CreaRichiesta(const QString& Metodo, const QString& host, const QString& pagina, const QString& intervallo,
                         const QString& dati)
{
    QByteArray r;
    if (Metodo == QLatin1String("POST")) {
        const QByteArray corpo = "Submit=Invia&" + inAnsi(dati);
        r = "POST HTTP://" + inAnsi(host) + '/' + inAnsi(pagina) + " HTTP/1.1\r\n" + "Host: " + inAnsi(host) + "\r\n"
            + "Content-Type: application/x-www-form-urlencoded\r\n"
            + "Content-Length: " + QByteArray::number(corpo.size()) + "\r\n" + "\r\n" + corpo;
    } else {
        r = "GET HTTP://" + inAnsi(host) + '/' + inAnsi(pagina) + '?' + inAnsi(dati) + " HTTP/1.1\r\n"
            + "Host: " + inAnsi(host) + "\r\n";
        if (!intervallo.isEmpty())
            r += "Range: " + inAnsi(intervallo) + "\r\n";
        r += "\r\n";
    }
    return r;
}

TestaRisposta leggiTesta(const QByteArray& intestazione)
{
    TestaRisposta t;
    const QList<QByteArray> linee = intestazione.split('\n');
    if (linee.isEmpty())
        return t;
    const QByteArray& stato = linee.first();
    if (stato.startsWith("HTTP/1.1") || stato.startsWith("HTTP/1.0")) {
        t.valida = true;
        // In "HTTP/1.1 206 Partial Content" the three characters from index 9 are "206"; a short
        // or non-numeric code leaves stato at 0, which is refused later as neither 200 nor 206.
        const QByteArray codice = stato.mid(9, 3);
        bool cifre = codice.size() == 3;
        for (const char ch : codice)
            cifre = cifre && ch >= '0' && ch <= '9';
        t.stato = cifre ? codice.toInt() : 0;
    }
    for (qsizetype i = 1; i < linee.size(); ++i) {
        QByteArray linea = linee[i];
        if (linea.endsWith('\r'))
            linea.chop(1);
        const qsizetype due = linea.indexOf(':');
        if (due <= 0)
            continue;
        const QByteArray nome = linea.left(due).trimmed().toLower();
        const QByteArray valore = linea.mid(due + 1);
        if (nome == "content-length" && !t.lunghezza)
            t.lunghezza = numeroIniziale(valore);
        else if (nome == "content-range" && !t.inizioIntervallo) {
            const QByteArray v = valore.trimmed();
            if (v.startsWith("bytes"))
                t.inizioIntervallo = numeroIniziale(v.mid(5));
        }
    }
    return t;
}

qint64 LeggiIntestazione(const QByteArray& intestazione) { return leggiTesta(intestazione).lunghezza.value_or(0); }

QString DidascaliaAvanzamento(qint64 scaricati, qint64 totale)
{
    return QString::number(scaricati) + QLatin1String(" / ") + QString::number(totale);
}

int PercentualeAvanzamento(qint64 scaricati, qint64 totale)
{
    if (totale == 0)
        return 0;
    return int(std::nearbyint(100.0 / double(totale) * double(scaricati)));
}

ClienteHttp::ClienteHttp(QObject* parent) : QObject(parent)
{
    attesa_.setSingleShot(true);
    connect(&attesa_, &QTimer::timeout, this, &ClienteHttp::interrotto);
    timerPBar_.setInterval(250);
    connect(&timerPBar_, &QTimer::timeout, this, &ClienteHttp::tick);
}

ClienteHttp::~ClienteHttp() { chiudiSocket(); }

void ClienteHttp::setTempiMassimi(int connessioneMs, int silenzioMs)
{
    tempoConnessione_ = connessioneMs;
    tempoSilenzio_ = silenzioMs;
}

bool ClienteHttp::tls() const
{
    // Through a proxy indirizzo is the proxy's, and a proxy on this machine must not make a
    // distant server count as loopback.
    const QString server = destinazione_.tramiteProxy ? destinazione_.nomeHost : destinazione_.indirizzo;
    switch (trasporto_) {
    case Trasporto::Tls:
        return true;
    case Trasporto::Chiaro:
    case Trasporto::Predefinito:
        return !loopback(server);
    }
    return true;
}

void ClienteHttp::setOccupato(bool o)
{
    if (occupato_ == o)
        return;
    occupato_ = o;
    emit occupatoCambiato(o);
}

void ClienteHttp::Connetti()
{
    chiudiSocket();
    if (file_.isOpen())
        file_.close();
    // Reset here and not in apri, which interrotto also calls to resume: there the counts and the
    // open file must carry over.
    ByteAttesi = 0;
    ByteRicevuti = 0;
    apri();
}

void ClienteHttp::apri()
{
    chiudiSocket();
    fase_ = Fase::Connessione;
    testa_.clear();
    inRicezione_ = false;

    bool ok = false;
    const quint16 porta = destinazione_.porta.trimmed().toUShort(&ok);
    const QString indirizzo = destinazione_.indirizzo.trimmed();
    if (!ok || porta == 0 || indirizzo.isEmpty()) {
        // Like a refused connection: reported from the event loop, never from here.
        QTimer::singleShot(0, this, [this, f = &fase_] {
            // Before this runs, Annulla may have set Ferma or a new Connetti may have made a
            // socket; then there is nothing left to report.
            if (*f == Fase::Connessione && !sock_)
                interrotto();
        });
        return;
    }

    const bool cifrato = tls();
    QSslSocket* ssl = nullptr;
    if (cifrato) {
        ssl = new QSslSocket(this);
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        if (!certificati_.isEmpty())
            conf.addCaCertificates(certificati_);
        conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
        ssl->setSslConfiguration(conf);
        // The request waits for this signal, so it is not sent until the handshake and the
        // certificate check have succeeded.
        connect(ssl, &QSslSocket::encrypted, this, &ClienteHttp::pronto);
        sock_ = ssl;
    } else {
        sock_ = new QTcpSocket(this);
    }
    sock_->setReadBufferSize(4 * kPezzo);
    connect(sock_, &QTcpSocket::readyRead, this, &ClienteHttp::leggi);
    // One break can raise both this signal and the next; the first call detaches the socket in
    // chiudiSocket, so it is handled once.
    connect(sock_, &QTcpSocket::errorOccurred, this, &ClienteHttp::interrotto);
    connect(sock_, &QTcpSocket::disconnected, this, &ClienteHttp::interrotto);
    connect(sock_, &QTcpSocket::connected, this, [this, cifrato] {
        if (!cifrato) {
            pronto();
        } else if (destinazione_.tramiteProxy) {
            // Through the proxy: a tunnel to the server, then TLS inside it.
            const QString portaTunnel = destinazione_.portaServer.trimmed().isEmpty()
                                            ? QStringLiteral("443")
                                            : destinazione_.portaServer.trimmed();
            const QByteArray dove = inAnsi(destinazione_.nomeHost) + ':' + inAnsi(portaTunnel);
            fase_ = Fase::Tunnel;
            sock_->write("CONNECT " + dove + " HTTP/1.1\r\nHost: " + dove + "\r\n\r\n");
        }
    });
    attesa_.start(tempoConnessione_);
    // A direct connection goes to indirizzo but checks the certificate against nomeHost. Through a
    // proxy even the QSslSocket starts as plain TCP, because the proxy must read CONNECT; tratta
    // starts TLS afterwards.
    if (ssl && !destinazione_.tramiteProxy)
        ssl->connectToHostEncrypted(indirizzo, porta, destinazione_.nomeHost);
    else
        sock_->connectToHost(indirizzo, porta);
}

void ClienteHttp::pronto()
{
    fase_ = Fase::AttesaTesta;
    testa_.clear();
    emit connesso();
    setOccupato(true);
    inRicezione_ = false;
    const Richiesta& r = richiesta;
    // A plain request through a proxy names the server's port when it is not HTTP's own:
    // the proxy reaches the server only by what the request says.
    QString host = r.NomeServer;
    if (destinazione_.tramiteProxy && !tls()) {
        const QString porta = destinazione_.portaServer.trimmed();
        if (!porta.isEmpty() && porta != QLatin1String("80"))
            host += QLatin1Char(':') + porta;
    }
    // A slot of connesso or occupatoCambiato may have called Annulla, which leaves no socket to
    // write to.
    if (sock_) {
        sock_->write(CreaRichiesta(r.Metodo, host, r.Pagina, r.Intervallo, r.Dati));
        attesa_.start(tempoSilenzio_);
    }
}

void ClienteHttp::leggi()
{
    QTcpSocket* s = sock_;
    // tratta may end the transfer, and a slot may start another on a new socket, so each round
    // checks that s is still current. The pointer stays valid because chiudiSocket defers the
    // deletion.
    while (s && sock_ == s && fase_ != Fase::Ferma && s->bytesAvailable() > 0) {
        // Restarted at each chunk, so the limit bounds a silence and not the length of the
        // transfer.
        attesa_.start(tempoSilenzio_);
        tratta(s->read(kPezzo));
    }
}

void ClienteHttp::tratta(const QByteArray& pezzo)
{
    switch (fase_) {
    case Fase::Corpo:
        corpo(pezzo.constData(), pezzo.size());
        return;
    case Fase::Tunnel:
    case Fase::AttesaTesta: {
        const qsizetype prima = testa_.size();
        testa_ += pezzo;
        // The blank line may be split between chunks: if 100 bytes ended in "\r\n\r", the search
        // resumes at 97 and finds it with the next "\n".
        const qsizetype fineTesta = testa_.indexOf("\r\n\r\n", qMax<qsizetype>(0, prima - 3));
        if (fineTesta < 0) {
            if (testa_.size() > kTestaMassima)
                fine(10);
            return;
        }
        const QByteArray testa = testa_.left(fineTesta + 4);
        const QByteArray resto = testa_.mid(fineTesta + 4);
        testa_.clear();
        if (fase_ == Fase::Tunnel) {
            const TestaRisposta t = leggiTesta(testa);
            // The server sends nothing in TLS before the client's first message, so bytes after
            // the proxy's reply cannot belong to the tunnel.
            if (!t.valida || t.stato != 200 || !resto.isEmpty()) {
                fine(10);
                return;
            }
            fase_ = Fase::Stretta;
            attesa_.start(tempoConnessione_);
            auto* ssl = qobject_cast<QSslSocket*>(sock_);
            // The socket was connected to the proxy's address; without this the certificate would
            // be checked against that name.
            ssl->setPeerVerifyName(destinazione_.nomeHost);
            ssl->startClientEncryption();
            return;
        }
        testaCompleta(testa, resto);
        return;
    }
    default:
        return; // nothing is expected from the server now
    }
}

void ClienteHttp::testaCompleta(const QByteArray& testa, const QByteArray& resto)
{
    const TestaRisposta t = leggiTesta(testa);
    const Richiesta& r = richiesta;
    if (t.valida && t.stato == 200) {
        // 0 also stands for an unknown length: corpo then never calls completa, and the end of the
        // connection becomes fallito(10).
        ByteAttesi = t.lunghezza.value_or(0);
        ByteRicevuti = 0;
        if (DimensioneTotale == 0)
            DimensioneTotale = ByteAttesi;
        if (IndiceFile == 1)
            ByteScaricati = 0;
        if (r.MostraAvanzamento) {
            tick();
            timerPBar_.start();
        }
        inRicezione_ = true;
        // The whole file again: a partial file of an earlier attempt is replaced.
        if (file_.isOpen())
            file_.close();
        const QString nome = r.NomeFile;
        if (!files::isSafeName(nome) || cartella_.isEmpty()) {
            scritturaFallita(0);
            return;
        }
        file_.setFileName(cartella_ + QLatin1Char('/') + nome);
        // Cleared so that an older errno is not taken for this failure's cause when nothing sets a
        // new one.
        errno = 0;
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
            || !files::shareMade(file_.handle(), cartella_)) {
            scritturaFallita(errno);
            return;
        }
        fase_ = Fase::Corpo;
        if (t.lunghezza && *t.lunghezza == 0) {
            completa(); // an empty file is complete as soon as it is announced
            return;
        }
    } else if (t.valida && t.stato == 206) {
        // The rest of the file: only when it continues what was written.
        const qint64 resta = ByteAttesi - ByteRicevuti;
        // With 500 of 1000 bytes written, resta is 500: a range starting at 500 and a
        // Content-Length of 500 pass, a length of 1000 does not. Either header may be absent.
        if (!file_.isOpen() || resta <= 0 || (t.inizioIntervallo && *t.inizioIntervallo != ByteRicevuti)
            || (t.lunghezza && *t.lunghezza != resta)) {
            fine(10);
            return;
        }
        inRicezione_ = true;
        fase_ = Fase::Corpo;
        if (r.MostraAvanzamento && !timerPBar_.isActive())
            timerPBar_.start();
    } else {
        fine(10);
        return;
    }
    if (!resto.isEmpty())
        corpo(resto.constData(), resto.size());
}

void ClienteHttp::corpo(const char* dati, qint64 n)
{
    // Bytes past the announced length belong to no file.
    if (ByteAttesi > 0)
        n = qMin(n, ByteAttesi - ByteRicevuti);
    if (n <= 0)
        return;
    errno = 0;
    if (file_.write(dati, n) != n) {
        scritturaFallita(errno);
        return;
    }
    // Advanced only after a full write, so ByteRicevuti matches the file's length, the offset from
    // which a resumption continues.
    ByteRicevuti += n;
    ByteScaricati += n;
    if (ByteAttesi > 0 && ByteRicevuti == ByteAttesi)
        completa();
}

void ClienteHttp::completa()
{
    errno = 0;
    const bool scritto = file_.flush();
    const int errore = errno;
    file_.close();
    if (richiesta.MostraAvanzamento) {
        timerPBar_.stop();
        tick();
    }
    chiudiSocket();
    fase_ = Fase::Ferma;
    inRicezione_ = false;
    setOccupato(false);
    if (!scritto) {
        spazioEsaurito_ = senzaSpazio(errore);
        emit fallito(20);
        return;
    }
    // Emitted last, with the state at rest, because a slot may call Connetti for the next file at
    // once.
    emit completato();
}

void ClienteHttp::interrotto()
{
    if (fase_ == Fase::Ferma)
        return;
    // What arrived before the break is still the reply's.
    QTcpSocket* s = sock_;
    // A server may close right after its last bytes; handling them first lets such a transfer end
    // in completa instead of being counted as broken.
    while (s && sock_ == s && fase_ != Fase::Ferma && s->bytesAvailable() > 0)
        tratta(s->read(kPezzo));
    if (fase_ == Fase::Ferma || sock_ != s)
        return;
    chiudiSocket();
    inRicezione_ = false;
    setOccupato(false);
    if (ByteAttesi > 0 && ByteRicevuti < ByteAttesi) {
        // A failed reconnection comes back here with the counters unchanged and uses up another
        // attempt: with Tentativi 2, two reconnections may fail before fallito(19).
        if (richiesta.Tentativi > 0) {
            richiesta.Intervallo = richiesta.SenzaRipresa ? QString() : intervalloRipresa();
            --richiesta.Tentativi;
            apri();
            return;
        }
        fine(19);
        return;
    }
    fine(10);
}

QString ClienteHttp::intervalloRipresa() const
{
    // The last position of an HTTP range is inclusive, so 1000 names one past the end of a
    // 1000-byte file; servers shorten it to 999.
    return QStringLiteral("bytes=%1-%2").arg(ByteRicevuti).arg(ByteAttesi);
}

void ClienteHttp::preparaRipresa() { richiesta.Intervallo = richiesta.SenzaRipresa ? QString() : intervalloRipresa(); }

void ClienteHttp::chiudiSocket()
{
    attesa_.stop();
    if (!sock_)
        return;
    QTcpSocket* s = sock_;
    // abort() can emit disconnected at once, which would enter interrotto again, so the socket is
    // forgotten and its signals cut first. It is deleted later because this may run inside one of
    // its own signals.
    sock_ = nullptr;
    s->disconnect(this);
    s->abort();
    s->deleteLater();
}

// The partial file stays on disk and the counters keep their values; fallito comes last, so a slot
// may start again at once.
void ClienteHttp::fine(int testo, bool spazio)
{
    spazioEsaurito_ = spazio;
    chiudiSocket();
    timerPBar_.stop();
    if (file_.isOpen())
        file_.close();
    fase_ = Fase::Ferma;
    inRicezione_ = false;
    setOccupato(false);
    emit fallito(testo);
}

void ClienteHttp::scritturaFallita(int errore) { fine(20, senzaSpazio(errore)); }

// Ends without completato or fallito; setting Ferma also silences the report that apri may have
// queued.
void ClienteHttp::Annulla()
{
    chiudiSocket();
    timerPBar_.stop();
    if (file_.isOpen())
        file_.close();
    fase_ = Fase::Ferma;
    inRicezione_ = false;
    setOccupato(false);
}

void ClienteHttp::tick() { emit avanzamento(ByteScaricati, DimensioneTotale); }

} // namespace updater
