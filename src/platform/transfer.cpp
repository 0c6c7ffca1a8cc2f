#include "platform/transfer.h"

#include "platform/cp1252.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace transfer {

namespace {

// An error text with no address's query, fragment or user part left in it: Qt's own
// texts name the whole address ("Error transferring http://...?UID=...&PWD=..."). The
// request's addresses go in every form Qt writes them; any other address in the text is
// cut before its query.
QString senzaSegreti(QString testo, std::initializer_list<QUrl> indirizzi)
{
    for (const QUrl& u : indirizzi) {
        if (u.isEmpty())
            continue;
        const QString pulito = u.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
        for (const QString& forma : {u.toString(), u.toString(QUrl::FullyEncoded), u.toDisplayString()})
            if (!forma.isEmpty())
                testo.replace(forma, pulito);
    }
    static const QRegularExpression utente(QStringLiteral("(://)[^\\s/@]*@"));
    static const QRegularExpression query(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://[^\\s?#]*)[?#]\\S*"));
    testo.replace(utente, QStringLiteral("\\1"));
    testo.replace(query, QStringLiteral("\\1"));
    return testo;
}

// Whether a failed reply is the server's own answer, not the way to it: an error status
// of the server, neither a redirect left unfollowed (3xx) nor a proxy's refusal (407, or
// any of Qt's proxy errors; through the tunnel a proxy's refusal carries no status).
bool daServizio(const QNetworkReply& r, int codice)
{
    const QNetworkReply::NetworkError e = r.error();
    const bool proxy = e >= QNetworkReply::ProxyConnectionRefusedError && e <= QNetworkReply::UnknownProxyError;
    return codice >= 400 && codice != 407 && !proxy;
}

} // namespace

QString daWindows1252(const QByteArray& dati) { return cp1252::decodifica(dati); }

QByteArray aWindows1252(const QString& testo) { return cp1252::codifica(testo); }

bool indirizzoAmmesso(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString schema = url.scheme().toLower();
    if (schema == QLatin1String("https"))
        return true;
    if (schema != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}

QNetworkAccessManager* Trasferimento::gestore()
{
    static QNetworkAccessManager* g = [] {
        auto* m = new QNetworkAccessManager;
        // A reply is never served from or kept in a cache, and no cookie is kept.
        m->setCookieJar(nullptr);
        return m;
    }();
    return g;
}

Trasferimento::Trasferimento(QObject* parent) : QObject(parent), m_limite(new QTimer(this))
{
    m_limite->setSingleShot(true);
    connect(m_limite, &QTimer::timeout, this, [this] {
        if (!m_risposta)
            return;
        // However the bytes trickle in, the request ends here, as a time-out.
        Cancel();
        m_dati.clear();
        fallisci(QStringLiteral("Time limit of the whole request passed"), m_generazione);
    });
}

Trasferimento::~Trasferimento() { Cancel(); }

void Trasferimento::Cancel()
{
    ++m_generazione;
    m_limite->stop();
    if (QNetworkReply* r = m_risposta) {
        m_risposta = nullptr;
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
}

void Trasferimento::fallisci(const QString& motivo, quint64 generazione)
{
    // Reported from the event loop, like every end of a request.
    QTimer::singleShot(0, this, [this, motivo, generazione] {
        if (generazione != m_generazione)
            return;
        ErroreUltimo = motivo;
        emit StateChanged(icError);
    });
}

bool Trasferimento::Execute(const QString& url, const QString& operazione)
{
    Cancel();
    const quint64 generazione = m_generazione;
    m_dati.clear();
    m_letti = 0;
    ResponseCode = 0;
    PaginaErrore = false;
    ErroreUltimo.clear();
    UrlUltimo = QUrl(url, QUrl::StrictMode);
    if (!operazione.isEmpty() && operazione.compare(QLatin1String("GET"), Qt::CaseInsensitive) != 0) {
        fallisci(QStringLiteral("Only GET requests are sent"), generazione);
        return false;
    }
    if (!indirizzoAmmesso(UrlUltimo)) {
        // Named up to its query, whatever it is (it may be no address at all).
        fallisci(QStringLiteral("Address refused (https, or http to this computer only): %1")
                     .arg(senzaSegreti(url.section(u'?', 0, 0).section(u'#', 0, 0), {})),
                 generazione);
        return false;
    }

    QNetworkRequest req(UrlUltimo);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Each redirect is checked against the same rule as the first address, so that a
    // request (and the login in its address) never goes over plain http to another host.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    req.setTransferTimeout((RequestTimeout > 0 ? RequestTimeout : 60) * 1000);

    QNetworkProxy proxy(QNetworkProxy::DefaultProxy);
    if (AccessType == icDirect) {
        proxy = QNetworkProxy(QNetworkProxy::NoProxy);
    } else if (AccessType == icNamedProxy && !Proxy.trimmed().isEmpty()) {
        const QString p = Proxy.trimmed();
        const int due = int(p.lastIndexOf(u':'));
        bool ok = false;
        const int porta = due > 0 ? p.mid(due + 1).toInt(&ok) : 0;
        const QString host = due > 0 && ok ? p.left(due) : p;
        proxy = QNetworkProxy(QNetworkProxy::HttpProxy, host, quint16(ok && porta > 0 && porta < 65536 ? porta : 80));
        // A tunnel for plain http too: without the caching capability Qt sends CONNECT.
        proxy.setCapabilities(proxy.capabilities() & ~QNetworkProxy::CachingCapability);
    }
    QNetworkAccessManager* m = gestore();
    m->setProxy(proxy);
    QNetworkReply* r = m->get(req);
    m_risposta = r;
    connect(r, &QNetworkReply::readyRead, this, [this, r, generazione] {
        if (generazione != m_generazione)
            return;
        m_dati += r->readAll();
        if (m_dati.size() > MassimaRisposta) {
            Cancel();
            m_dati.clear();
            fallisci(QStringLiteral("Reply too long"), m_generazione);
        }
    });
    connect(r, &QNetworkReply::redirected, this, [this, r, generazione](const QUrl& verso) {
        if (generazione != m_generazione)
            return;
        if (indirizzoAmmesso(verso)) {
            emit r->redirectAllowed();
            return;
        }
        Cancel();
        m_dati.clear();
        fallisci(QStringLiteral("Redirect refused (https, or http to this computer only): %1")
                     .arg(verso.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)),
                 m_generazione);
    });
    connect(r, &QNetworkReply::finished, this, [this, r, generazione] { finito(r, generazione); });
    // (Within what a timer counts in milliseconds.)
    m_limite->start(std::chrono::seconds(TempoTotale > 0 ? std::min(TempoTotale, 2000000) : 300));
    emit StateChanged(icConnecting);
    return true;
}

void Trasferimento::finito(QNetworkReply* r, quint64 generazione)
{
    if (generazione != m_generazione || r != m_risposta)
        return;
    m_risposta = nullptr;
    m_limite->stop();
    r->deleteLater();
    m_dati += r->readAll();
    ResponseCode = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (r->error() != QNetworkReply::NoError) {
        ErroreUltimo = senzaSegreti(r->errorString(), {UrlUltimo, r->url()});
        PaginaErrore = daServizio(*r, ResponseCode);
        m_dati.clear();
        emit StateChanged(icError);
        return;
    }
    if (ResponseCode < 200 || ResponseCode > 299) {
        ErroreUltimo = QStringLiteral("HTTP status %1").arg(ResponseCode);
        PaginaErrore = daServizio(*r, ResponseCode);
        m_dati.clear();
        emit StateChanged(icError);
        return;
    }
    emit StateChanged(icResponseCompleted);
}

QByteArray Trasferimento::GetChunk(qint64 size)
{
    if (size <= 0 || m_letti >= m_dati.size())
        return QByteArray();
    QByteArray parte = m_dati.mid(m_letti, size);
    m_letti += parte.size();
    return parte;
}

} // namespace transfer
