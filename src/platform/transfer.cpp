#include "platform/transfer.h"

#include "platform/cp1252.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace transfer {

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

Trasferimento::Trasferimento(QObject* parent) : QObject(parent) {}

Trasferimento::~Trasferimento() { Cancel(); }

void Trasferimento::Cancel()
{
    ++m_generazione;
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
    ErroreUltimo.clear();
    UrlUltimo = QUrl(url, QUrl::StrictMode);
    if (!operazione.isEmpty() && operazione.compare(QLatin1String("GET"), Qt::CaseInsensitive) != 0) {
        fallisci(QStringLiteral("Only GET requests are sent"), generazione);
        return false;
    }
    if (!indirizzoAmmesso(UrlUltimo)) {
        fallisci(QStringLiteral("Address refused (https, or http to this computer only): %1").arg(url), generazione);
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
    emit StateChanged(icConnecting);
    return true;
}

void Trasferimento::finito(QNetworkReply* r, quint64 generazione)
{
    if (generazione != m_generazione || r != m_risposta)
        return;
    m_risposta = nullptr;
    r->deleteLater();
    m_dati += r->readAll();
    ResponseCode = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (r->error() != QNetworkReply::NoError) {
        ErroreUltimo = r->errorString();
        m_dati.clear();
        emit StateChanged(icError);
        return;
    }
    if (ResponseCode < 200 || ResponseCode > 299) {
        ErroreUltimo = QStringLiteral("HTTP status %1").arg(ResponseCode);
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
