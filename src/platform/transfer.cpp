#include "platform/transfer.h"

#include "platform/cp1252.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include <zlib.h>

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

// Why a reply failed: the server's own answer (an error status that is neither a
// redirect left unfollowed nor a proxy's), the named proxy refusing the tunnel or asking
// for a password, or the connection. Qt says a proxy's refusal of the tunnel (403, 405
// to CONNECT) only in its own words, as an unknown network error.
Causa causaDi(const QNetworkReply& r, int codice, bool perProxy)
{
    const QNetworkReply::NetworkError e = r.error();
    if (perProxy) {
        if (e == QNetworkReply::ProxyAuthenticationRequiredError || codice == 407)
            return Causa::ProxyPassword;
        if (e == QNetworkReply::UnknownNetworkError
            && r.errorString() == QCoreApplication::translate("QHttpSocketEngine", "Proxy denied connection"))
            return Causa::ProxyRifiuta;
    }
    const bool proxy = e >= QNetworkReply::ProxyConnectionRefusedError && e <= QNetworkReply::UnknownProxyError;
    return codice >= 400 && codice != 407 && !proxy ? Causa::Servizio : Causa::Connessione;
}

// Whether a complete reply's end was the connection's close: neither a length nor chunks
// framed it.
bool finitaDallaChiusura(const QNetworkReply& r)
{
    return !r.hasRawHeader("Content-Length") && !r.rawHeader("Transfer-Encoding").toLower().contains("chunked");
}

enum class Decompressione { Fatta, Tagliata, Ignota, TroppoLunga };

// A reply the server compressed though asked not to, its bytes framed whole: gzip (one or
// more members) or deflate (zlib's wrapping, or bare as some servers send it). Every
// stream must reach its own end, with nothing after it.
Decompressione decomprimi(const QByteArray& codifica, const QByteArray& dati, qint64 massimo, QByteArray* out)
{
    out->clear();
    const bool gzip = codifica == "gzip" || codifica == "x-gzip";
    if (!gzip && codifica != "deflate")
        return Decompressione::Ignota;
    if (dati.isEmpty())
        return Decompressione::Fatta; // no body, nothing compressed
    // gzip; or deflate with zlib's wrapping, then bare.
    static constexpr int kFinestre[] = {15 + 16, 15, -15};
    const std::size_t primo = gzip ? 0 : 1, dopo = gzip ? 1 : 3;
    for (std::size_t f = primo; f < dopo; ++f) {
        const int finestra = kFinestre[f];
        z_stream z{};
        if (inflateInit2(&z, finestra) != Z_OK)
            return Decompressione::Tagliata;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dati.constData()));
        z.avail_in = uInt(dati.size());
        char blocco[65536];
        int esito = Z_OK;
        for (;;) {
            z.next_out = reinterpret_cast<Bytef*>(blocco);
            z.avail_out = sizeof blocco;
            esito = inflate(&z, Z_NO_FLUSH);
            out->append(blocco, qsizetype(sizeof blocco - z.avail_out));
            if (out->size() > massimo) {
                inflateEnd(&z);
                out->clear();
                return Decompressione::TroppoLunga;
            }
            if (esito == Z_STREAM_END && z.avail_in > 0 && gzip) {
                inflateReset(&z); // the next member
                continue;
            }
            if (esito != Z_OK)
                break;
        }
        const bool intera = esito == Z_STREAM_END && z.avail_in == 0;
        const bool altraForma = esito == Z_DATA_ERROR && z.total_out == 0;
        inflateEnd(&z);
        if (intera)
            return Decompressione::Fatta;
        if (!altraForma)
            break;
        out->clear();
    }
    out->clear();
    return Decompressione::Tagliata;
}

// An address as an error text names it: without its login, query and fragment.
QString nomeIndirizzo(const QUrl& u)
{
    return u.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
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

Trasferimento::Trasferimento(QObject* parent) : QObject(parent), m_silenzio(new QTimer(this))
{
    m_silenzio->setSingleShot(true);
    connect(m_silenzio, &QTimer::timeout, this, [this] {
        if (!m_risposta)
            return;
        Cancel();
        m_dati.clear();
        fallisci(QStringLiteral("Nothing received for %1 seconds").arg(secondiSilenzio()), Causa::Tempo, m_generazione);
    });
}

Trasferimento::~Trasferimento() { Cancel(); }

void Trasferimento::Cancel()
{
    ++m_generazione;
    m_silenzio->stop();
    if (QNetworkReply* r = m_risposta) {
        m_risposta = nullptr;
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
}

void Trasferimento::fallisci(const QString& motivo, Causa causa, quint64 generazione)
{
    // Reported from the event loop, like every end of a request.
    QTimer::singleShot(0, this, [this, motivo, causa, generazione] {
        if (generazione != m_generazione)
            return;
        ErroreUltimo = motivo;
        CausaErrore = causa;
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
    CausaErrore = Causa::Nessuna;
    FinePerChiusura = false;
    ErroreUltimo.clear();
    UrlRinvio.clear();
    UrlUltimo = QUrl(url, QUrl::StrictMode);
    if (!operazione.isEmpty() && operazione.compare(QLatin1String("GET"), Qt::CaseInsensitive) != 0) {
        fallisci(QStringLiteral("Only GET requests are sent"), Causa::Connessione, generazione);
        return false;
    }
    if (!indirizzoAmmesso(UrlUltimo)) {
        // Named up to its query, whatever it is (it may be no address at all).
        fallisci(QStringLiteral("Address refused (https, or http to this computer only): %1")
                     .arg(senzaSegreti(url.section(u'?', 0, 0).section(u'#', 0, 0), {})),
                 Causa::Connessione, generazione);
        return false;
    }

    m_proxy = QNetworkProxy(QNetworkProxy::DefaultProxy);
    m_perProxy = false;
    if (AccessType == icDirect) {
        m_proxy = QNetworkProxy(QNetworkProxy::NoProxy);
    } else if (AccessType == icNamedProxy && !Proxy.trimmed().isEmpty()) {
        const QString p = Proxy.trimmed();
        const int due = int(p.lastIndexOf(u':'));
        bool ok = false;
        const int porta = due > 0 ? p.mid(due + 1).toInt(&ok) : 0;
        const QString host = due > 0 && ok ? p.left(due) : p;
        m_proxy = QNetworkProxy(QNetworkProxy::HttpProxy, host, quint16(ok && porta > 0 && porta < 65536 ? porta : 80));
        // A tunnel for plain http too: without the caching capability Qt sends CONNECT.
        m_proxy.setCapabilities(m_proxy.capabilities() & ~QNetworkProxy::CachingCapability);
        m_perProxy = true;
    }
    m_visitati = {UrlUltimo};
    // (Within what a timer counts in milliseconds.)
    m_silenzio->setInterval(std::chrono::seconds(std::min(secondiSilenzio(), 2000000)));
    invia(UrlUltimo, generazione);
    emit StateChanged(icConnecting);
    return true;
}

void Trasferimento::invia(const QUrl& url, quint64 generazione)
{
    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // The reply as the server has it: Qt then neither asks for compression nor undoes it,
    // and the reply's length, chunks or close are those of the bytes that came.
    req.setRawHeader("Accept-Encoding", "identity");
    // Redirects are followed here (finito), each checked against the same rule as the
    // first address, so that a request (and the login in its address) never goes over
    // plain http to another host.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkAccessManager* m = gestore();
    m->setProxy(m_proxy);
    QNetworkReply* r = m->get(req);
    m_risposta = r;
    // Silence is counted from the start and from every sign of the server: its headers, a
    // redirect, each byte of the body.
    const auto vivo = [this, generazione] {
        if (generazione == m_generazione && m_risposta)
            m_silenzio->start();
    };
    connect(r, &QNetworkReply::metaDataChanged, this, vivo);
    connect(r, &QNetworkReply::readyRead, this, [this, r, generazione, vivo] {
        if (generazione != m_generazione)
            return;
        vivo();
        m_dati += r->readAll();
        if (m_dati.size() > MassimaRisposta) {
            Cancel();
            m_dati.clear();
            fallisci(QStringLiteral("Reply too long"), Causa::Connessione, m_generazione);
        }
    });
    connect(r, &QNetworkReply::finished, this, [this, r, generazione] { finito(r, generazione); });
    m_silenzio->start();
}

void Trasferimento::finito(QNetworkReply* r, quint64 generazione)
{
    if (generazione != m_generazione || r != m_risposta)
        return;
    m_risposta = nullptr;
    m_silenzio->stop();
    r->deleteLater();
    m_dati += r->readAll();
    ResponseCode = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const auto fallita = [this](const QString& motivo, Causa causa) {
        ErroreUltimo = motivo;
        CausaErrore = causa;
        m_dati.clear();
        emit StateChanged(icError);
    };
    if (r->error() != QNetworkReply::NoError) {
        fallita(senzaSegreti(r->errorString(), {UrlUltimo, r->url()}), causaDi(*r, ResponseCode, m_perProxy));
        return;
    }
    const QUrl verso = r->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (ResponseCode >= 300 && ResponseCode <= 399 && !verso.isEmpty()) {
        const QUrl dove = r->url().resolved(verso);
        UrlRinvio = dove;
        if (!indirizzoAmmesso(dove)) {
            fallita(
                QStringLiteral("Redirect refused (https, or http to this computer only): %1").arg(nomeIndirizzo(dove)),
                Causa::Connessione);
        } else if (m_visitati.contains(dove)) {
            fallita(QStringLiteral("Redirected in a loop, back to %1").arg(nomeIndirizzo(dove)), Causa::Rinvii);
        } else if (m_visitati.size() > MassimoRinvii) {
            fallita(
                QStringLiteral("More than %1 redirects, the last to %2").arg(MassimoRinvii).arg(nomeIndirizzo(dove)),
                Causa::Rinvii);
        } else {
            // The redirect's own body is no part of the reply.
            m_dati.clear();
            m_visitati << dove;
            invia(dove, generazione);
        }
        return;
    }
    if (ResponseCode < 200 || ResponseCode > 299) {
        fallita(QStringLiteral("HTTP status %1").arg(ResponseCode), causaDi(*r, ResponseCode, m_perProxy));
        return;
    }
    // A reply compressed all the same: its bytes were framed whole above; the stream
    // itself must be whole too.
    const QByteArray codifica = r->rawHeader("Content-Encoding").trimmed().toLower();
    const bool compressa = !codifica.isEmpty() && codifica != "identity";
    if (compressa) {
        QByteArray chiaro;
        switch (decomprimi(codifica, m_dati, MassimaRisposta, &chiaro)) {
        case Decompressione::Fatta:
            m_dati = chiaro;
            break;
        case Decompressione::Tagliata:
            fallita(
                QStringLiteral("The compressed reply (%1) is cut short or damaged").arg(QString::fromLatin1(codifica)),
                Causa::Incompleta);
            return;
        case Decompressione::Ignota:
            fallita(QStringLiteral("Reply compressed in a form not asked for: %1")
                        .arg(QString::fromLatin1(codifica.left(40))),
                    Causa::Connessione);
            return;
        case Decompressione::TroppoLunga:
            fallita(QStringLiteral("Reply too long"), Causa::Connessione);
            return;
        }
    }
    FinePerChiusura = !compressa && finitaDallaChiusura(*r);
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
