/*
 * An HTTP server on the loopback address that plays back queued responses in clear, over TLS, or
 * as a proxy that accepts a tunnel and then speaks TLS at its far end. The listener and its
 * connections live in a thread of their own, and share the response queue and the records of what
 * arrived with the test's thread under one mutex. Each connection reads one whole request, takes
 * one response, sends its head in pieces, then its body in chunks paced by the socket.
 */
#include "server_aggiornamento.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QQueue>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

// The key and certificate are read into memory before the temporary directory goes with its files.
// On failure the returned pair is left empty, so callers must check it. The name is also given as
// a subject alternative name, which is where TLS clients look for the host, and -nodes leaves the
// key without a passphrase.
CertificatoProva creaCertificato(const QString& nome)
{
    CertificatoProva c;
    QTemporaryDir dir;
    if (!dir.isValid())
        return c;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
             QStringLiteral("-keyout"), dir.filePath(QStringLiteral("k.pem")), QStringLiteral("-out"),
             dir.filePath(QStringLiteral("c.pem")), QStringLiteral("-days"), QStringLiteral("2"),
             QStringLiteral("-subj"), QStringLiteral("/CN=") + nome, QStringLiteral("-addext"),
             QStringLiteral("subjectAltName=DNS:") + nome});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning("openssl: %s", p.readAll().constData());
        return c;
    }
    QFile cf(dir.filePath(QStringLiteral("c.pem")));
    QFile kf(dir.filePath(QStringLiteral("k.pem")));
    if (cf.open(QIODevice::ReadOnly))
        c.certificato = QSslCertificate(cf.readAll(), QSsl::Pem);
    if (kf.open(QIODevice::ReadOnly))
        c.chiave = QSslKey(kf.readAll(), QSsl::Ec, QSsl::Pem);
    return c;
}

// Positions are absolute: generati(100, 3) fills positions 100, 101 and 102. A large body can so
// be made chunk by chunk without being held whole.
QByteArray ServerAggiornamento::generati(qint64 da, qint64 n)
{
    QByteArray b(n, Qt::Uninitialized);
    char* d = b.data();
    for (qint64 i = 0; i < n; ++i)
        d[i] = byteGenerato(da + i);
    return b;
}

// The mutex covers the queue, the recorded requests and tunnels, and the connection count. The
// mode and certificate are set before the thread starts, and the port before the constructor
// returns, so they are read without it.
struct ServerAggiornamento::Stato {
    Modo modo = Modo::Chiaro;
    CertificatoProva cert;
    mutable QMutex mutex;
    QQueue<RispostaFinta> coda;
    QList<QByteArray> richieste;
    QList<QByteArray> tunnel;
    int connessioni = 0;
    quint16 porta = 0;
    QThread thread;
    QObject* contesto = nullptr;  // lives in `thread`
    QTcpServer* server = nullptr; // lives in `thread`
};

namespace {

// One accepted connection, in the server's thread.
class Connessione : public QObject {
public:
    Connessione(ServerAggiornamento::Stato& s, qintptr descrittore, QObject* madre) : QObject(madre), s_(s)
    {
        sock_ = new QSslSocket(this);
        sock_->setSocketDescriptor(descrittore);
        if (s_.modo != ServerAggiornamento::Modo::Chiaro) {
            sock_->setLocalCertificate(s_.cert.certificato);
            sock_->setPrivateKey(s_.cert.chiave);
            sock_->setPeerVerifyMode(QSslSocket::VerifyNone);
        }
        QObject::connect(sock_, &QSslSocket::readyRead, this, [this] { leggi(); });
        QObject::connect(sock_, &QSslSocket::bytesWritten, this, [this] { scrivi(); });
        QObject::connect(sock_, &QSslSocket::disconnected, this, [this] { deleteLater(); });
        QObject::connect(sock_, &QSslSocket::errorOccurred, this, [this] { deleteLater(); });
        if (s_.modo == ServerAggiornamento::Modo::Tls)
            sock_->startServerEncryption();
        // In proxy mode the certificate is already loaded, but encryption waits until the tunnel
        // request has been read in clear.
        tunnel_ = s_.modo == ServerAggiornamento::Modo::ProxyTls;
    }

private:
    void leggi()
    {
        // Bytes come in arbitrary pieces, so they gather here until the blank line that ends the
        // head. Once a response is chosen, later input is read but not acted on.
        buffer_ += sock_->readAll();
        if (risposto_)
            return;
        const qsizetype fine = buffer_.indexOf("\r\n\r\n");
        if (fine < 0)
            return;
        if (tunnel_) {
            {
                QMutexLocker l(&s_.mutex);
                s_.tunnel.append(buffer_.left(fine + 4));
            }
            buffer_.remove(0, fine + 4);
            tunnel_ = false;
            // The acceptance is written in clear before the handshake begins on the same socket.
            // With `tunnel_` now false, the next head to arrive, decrypted, is taken as the
            // request itself.
            sock_->write("HTTP/1.1 200 Connection established\r\n\r\n");
            sock_->flush();
            sock_->startServerEncryption();
            return;
        }
        // Without a Content-Length the request ends at the blank line. Splitting on '\n' leaves a
        // '\r' on the lines, which trimmed() removes before the number is read.
        qint64 lunghezza = 0;
        for (const QByteArray& linea : buffer_.left(fine).split('\n')) {
            const qsizetype due = linea.indexOf(':');
            if (due > 0 && linea.left(due).trimmed().toLower() == "content-length")
                lunghezza = linea.mid(due + 1).trimmed().toLongLong();
        }
        // With the head's text ending at 100 and a length of 20, the request is whole at 124
        // bytes: the four bytes of the blank line count too.
        if (buffer_.size() < fine + 4 + lunghezza)
            return;
        RispostaFinta r;
        bool presente = false;
        {
            QMutexLocker l(&s_.mutex);
            s_.richieste.append(buffer_.left(fine + 4 + lunghezza));
            if (!s_.coda.isEmpty()) {
                r = s_.coda.dequeue();
                presente = true;
            }
        }
        risposto_ = true;
        // An empty queue closes the connection without a reply, just as `chiudiSubito` does.
        if (!presente || r.chiudiSubito) {
            sock_->disconnectFromHost();
            return;
        }
        r_ = r;
        totale_ = r_.corpoGenerato >= 0 ? r_.corpoGenerato : r_.corpo.size();
        // The cut shortens the body only: 1000 bytes with `chiudiDopo` at 300 send 300 and then
        // close, while the head goes out as scripted.
        if (r_.chiudiDopo >= 0)
            totale_ = qMin(totale_, r_.chiudiDopo);
        scriviTesta(0);
    }

    void scriviTesta(int pezzo)
    {
        const int n = qMax(1, r_.pezziTesta);
        // Rounded up so that no byte is left over: 100 bytes in 3 pieces go as 34, 34 and 32.
        const qsizetype passo = (r_.testa.size() + n - 1) / n;
        sock_->write(r_.testa.mid(pezzo * passo, passo));
        sock_->flush();
        if (pezzo + 1 < n) {
            // The pause lets the pieces reach the client separately. The timer is tied to this
            // object, so it does not fire once the connection is deleted.
            QTimer::singleShot(50, this, [this, pezzo] { scriviTesta(pezzo + 1); });
            return;
        }
        testaScritta_ = true;
        scrivi();
    }

    void scrivi()
    {
        // Runs at each bytesWritten as well as after the head, so the flags keep the body from
        // starting between two pieces of the head and the ending from running twice.
        if (!testaScritta_ || finito_)
            return;
        constexpr qint64 kPezzo = 256 * 1024;
        // Stops queuing once 1 MiB is waiting in the socket; bytesWritten calls back here to go
        // on, so a large body never piles up in memory.
        while (inviati_ < totale_ && sock_->bytesToWrite() < 4 * kPezzo) {
            const qint64 n = qMin(kPezzo, totale_ - inviati_);
            if (r_.corpoGenerato >= 0)
                sock_->write(ServerAggiornamento::generati(r_.daByte + inviati_, n));
            else
                sock_->write(r_.corpo.mid(inviati_, n));
            inviati_ += n;
        }
        if (inviati_ < totale_)
            return;
        finito_ = true;
        // `blocca` wins over `chiudiDopo`: the connection stays open and silent after the last
        // byte sent. With neither set it also stays open, until the client closes it.
        if (r_.blocca)
            return;
        if (r_.chiudiDopo >= 0)
            sock_->disconnectFromHost();
    }

    ServerAggiornamento::Stato& s_;
    QSslSocket* sock_ = nullptr;
    QByteArray buffer_;
    bool tunnel_ = false;
    bool risposto_ = false;
    bool testaScritta_ = false;
    bool finito_ = false;
    RispostaFinta r_;
    qint64 totale_ = 0;
    qint64 inviati_ = 0;
};

// Made in the server's thread, so each connection and its socket belong to that thread as well.
class Ascolto : public QTcpServer {
public:
    explicit Ascolto(ServerAggiornamento::Stato& s) : s_(s) {}

protected:
    void incomingConnection(qintptr descrittore) override
    {
        {
            QMutexLocker l(&s_.mutex);
            ++s_.connessioni;
        }
        // Each connection deletes itself when it closes; those still open go with the
        // listener when the server stops.
        new Connessione(s_, descrittore, this);
    }

private:
    ServerAggiornamento::Stato& s_;
};

} // namespace

ServerAggiornamento::ServerAggiornamento(Modo modo, const CertificatoProva& c) : s_(std::make_unique<Stato>())
{
    s_->modo = modo;
    s_->cert = c;
    s_->contesto = new QObject;
    s_->contesto->moveToThread(&s_->thread);
    s_->thread.start();
    // The blocking call returns only once the listener is up, so porta() is valid from the start.
    // Port 0 lets the system pick a free one, which keeps servers of parallel tests apart.
    QMetaObject::invokeMethod(
        s_->contesto,
        [this] {
            s_->server = new Ascolto(*s_);
            s_->server->listen(QHostAddress::LocalHost, 0);
            s_->porta = s_->server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

ServerAggiornamento::~ServerAggiornamento()
{
    // Closes the listener and every connection still open, in their thread.
    QMetaObject::invokeMethod(
        s_->contesto,
        [this] {
            delete s_->server;
            delete s_->contesto;
        },
        Qt::BlockingQueuedConnection);
    // The loop is stopped only after the deletions, which needed it to run, and the wait is needed
    // because a QThread must not be destroyed while running.
    s_->thread.quit();
    s_->thread.wait();
}

quint16 ServerAggiornamento::porta() const { return s_->porta; }

void ServerAggiornamento::accoda(const RispostaFinta& r)
{
    QMutexLocker l(&s_->mutex);
    s_->coda.enqueue(r);
}

void ServerAggiornamento::svuota()
{
    // Drops only the responses no connection has taken yet; one already being sent goes on from
    // its own copy.
    QMutexLocker l(&s_->mutex);
    s_->coda.clear();
}

QList<QByteArray> ServerAggiornamento::richieste() const
{
    // Returns a copy made under the lock, so the caller can look through it while new requests
    // arrive.
    QMutexLocker l(&s_->mutex);
    return s_->richieste;
}

QList<QByteArray> ServerAggiornamento::tunnel() const
{
    QMutexLocker l(&s_->mutex);
    return s_->tunnel;
}

int ServerAggiornamento::connessioni() const
{
    QMutexLocker l(&s_->mutex);
    return s_->connessioni;
}
