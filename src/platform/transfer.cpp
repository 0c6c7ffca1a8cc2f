#include "platform/transfer.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace transfer {

namespace {

// Windows-1252 code points of the bytes 0x80 to 0x9F; the rest is Latin-1.
constexpr char16_t kAlti[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QString daWindows1252(const QByteArray& dati)
{
    QString s(dati.size(), Qt::Uninitialized);
    QChar* out = s.data();
    for (qsizetype i = 0; i < dati.size(); ++i) {
        const auto b = static_cast<unsigned char>(dati[i]);
        out[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kAlti[b - 0x80]) : QChar(char16_t(b));
    }
    return s;
}

QByteArray aWindows1252(const QString& testo)
{
    QByteArray out(testo.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < testo.size(); ++i) {
        const char16_t c = testo[i].unicode();
        char b = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            b = char(c);
        } else {
            for (int k = 0; k < 32; ++k)
                if (kAlti[k] == c) {
                    b = char(0x80 + k);
                    break;
                }
        }
        out[i] = b;
    }
    return out;
}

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
        fallisci(QStringLiteral("Address refused (https, or http to this computer only): %1").arg(url),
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
    const QByteArray parte = m_dati.mid(m_letti, size);
    m_letti += parte.size();
    return parte;
}

} // namespace transfer
