/*
 * Builds the addresses a synchronisation run requests and interprets the texts the server answers
 * with. The address builders join a base ending in a slash, a page name and values passed through
 * codificaValore. The readers share no state and report malformed input through their return
 * value: counts, flags and dates fall back to 0, while flagPagina and leggiVersione have results
 * of their own for it. DataPerServer and leggiDataRiga convert dates to and from numeric text.
 */
#include "sync/protocollo.h"

#include "platform/transfer.h"

#include <QDate>
#include <QUrl>

#include <charconv>
#include <cmath>

#ifndef VOSTREL_UPDATE_HOST
#define VOSTREL_UPDATE_HOST "aggiornamenti.vostrel.example"
#endif

namespace sinc {

namespace {

// The address builders append the page name directly to the base, so the slash must already be
// there.
QString conBarra(QString s)
{
    if (!s.endsWith(u'/'))
        s += u'/';
    return s;
}

// Explicit ASCII ranges keep accented letters out, whatever the locale; those bytes get escaped.
bool nonRiservato(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
           || c == '_' || c == '~';
}

// A whole number written in decimal, blanks around it allowed.
bool intero(const QString& testo, qint64* valore)
{
    const QString t = testo.trimmed();
    // Eighteen characters always fit a qint64, so the conversion cannot overflow; a sign counts
    // towards the limit.
    if (t.isEmpty() || t.size() > 18)
        return false;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, 10);
    if (ok)
        *valore = v;
    return ok;
}

} // namespace

QString IndirizzoAggiornamenti()
{
    // The environment is read at each call and wins over the built-in host; a blank value counts
    // as unset.
    const QString env = qEnvironmentVariable("VOSTREL_UPDATE_URL").trimmed();
    if (!env.isEmpty())
        return conBarra(env);
    return QStringLiteral("https://" VOSTREL_UPDATE_HOST "/");
}

QString codificaValore(const QString& valore)
{
    const QByteArray b = transfer::aWindows1252(valore);
    QString out;
    // Three characters per byte is the worst case, when every byte is escaped.
    out.reserve(b.size() * 3);
    static const char kHex[] = "0123456789ABCDEF";
    for (char ch : b) {
        // Without the unsigned cast, a byte from 0x80 up could be negative and index outside kHex.
        const auto c = static_cast<unsigned char>(ch);
        if (nonRiservato(c)) {
            out += QChar(char16_t(c));
        } else {
            // A space, byte 0x20, becomes "%20": the high four bits pick the first digit, the low
            // four the second.
            out += u'%';
            out += QChar(char16_t(kHex[c >> 4]));
            out += QChar(char16_t(kHex[c & 15]));
        }
    }
    return out;
}

QString codificaSegmento(const QString& nome) { return codificaValore(nome); }

QString urlVersione(const QString& base, const QString& software, const QString& relise)
{
    return base + QStringLiteral("Update.Asp?Software=") + codificaValore(software) + QStringLiteral("&Relise=")
           + codificaValore(relise);
}

QString urlConteggio(const QString& base, const QString& tabella, const QString& nomeId, const QString& datamod)
{
    return base + QStringLiteral("AggClient.asp?verifica=1&tabella=") + codificaValore(tabella)
           + QStringLiteral("&nomeid=") + codificaValore(nomeId) + QStringLiteral("&datamod=")
           + codificaValore(datamod);
}

QString urlPagina(const QString& base, const QString& tabella, int sezione, const QString& nomeId,
                  const QString& datamod)
{
    return base + QStringLiteral("AggClient.asp?tabella=") + codificaValore(tabella) + QStringLiteral("&sezione=")
           + QString::number(sezione) + QStringLiteral("&nomeid=") + codificaValore(nomeId)
           + QStringLiteral("&datamod=") + codificaValore(datamod);
}

QString reliseDaVersione(const QString& versione)
{
    const QStringList p = versione.split(u'.');
    auto n = [&](int i) { return i < p.size() ? QString::number(p[i].toUInt()) : QStringLiteral("0"); };
    if (p.size() >= 4)
        return n(0) + u'.' + n(1) + u'.' + n(3);
    return n(0) + u'.' + n(1) + u'.' + n(2);
}

EsitoVersione leggiVersione(const QString& risposta)
{
    static const QLatin1String nessuno("UpD@UPD_NX KO");
    if (risposta == nessuno + QLatin1String("\r\n"))
        return EsitoVersione::NessunAggiornamento;
    // The no-update line not exactly as it must be (no CR LF, blanks or more after it) is
    // the update page's answer all the same: only the exact line says there is none.
    if (risposta.startsWith(nessuno))
        return EsitoVersione::Aggiornamento;
    const int fine = int(risposta.indexOf(QLatin1String("\r\n")));
    // Only the first line is searched for the positive marker, so the same text further down does
    // not count; an answer without CR LF is searched whole.
    const QString prima = fine < 0 ? risposta : risposta.left(fine);
    if (prima.contains(QLatin1String("@UPD_NX OK")))
        return EsitoVersione::Aggiornamento;
    return EsitoVersione::NonValida;
}

// The count is the first line and needs its CR LF. A missing line end, a non-number, a negative or
// a value beyond qint32 gives 0, the same result as a genuine zero.
qint32 leggiConteggio(const QString& risposta)
{
    const int fine = int(risposta.indexOf(QLatin1String("\r\n")));
    if (fine < 0)
        return 0;
    qint64 v = 0;
    if (!intero(risposta.left(fine), &v) || v < 0 || v > std::numeric_limits<qint32>::max())
        return 0;
    return qint32(v);
}

// A malformed page gives 0 just like a real 0 flag; flagPagina is the reader that tells the two
// apart.
int leggiFlag(const QString& pagina)
{
    if (!pagina.contains(QLatin1String("\r\n")))
        return 0;
    const int cr = int(pagina.indexOf(u'\r'));
    qint64 v = 0;
    if (!intero(pagina.left(cr), &v) || v < 0 || v > 255)
        return 0;
    return int(v);
}

// Checks the page's shape as well as its flag. `flag` is written only for Intera, so callers must
// not read it after the other results.
FormaPagina flagPagina(const QString& pagina, bool finePerChiusura, int* flag)
{
    const qsizetype cr = pagina.indexOf(u'\r');
    const qsizetype ultima = pagina.lastIndexOf(QLatin1String("\r\n"));
    qint64 v = 0;
    // The one page accepted without any CR LF is a bare 0: "0" passes, while "1" or "0" followed
    // by a lone CR is NonPagina.
    if (!intero(cr < 0 ? pagina : pagina.left(cr), &v) || v < 0 || v > 255 || (ultima < 0 && (v != 0 || cr >= 0)))
        return FormaPagina::NonPagina;
    // When the connection's closing marks the end, a cut transfer looks like a finished one. A "="
    // or "|" after the last CR LF betrays a row that was begun but not ended.
    if (finePerChiusura) {
        const QStringView coda = QStringView(pagina).mid(ultima < 0 ? pagina.size() : ultima + 2);
        if (coda.contains(u'=') || coda.contains(u'|'))
            return FormaPagina::Tagliata;
    }
    *flag = int(v);
    return FormaPagina::Intera;
}

// A Null, invalid, non-numeric or non-finite value is sent as the 1900-01-01 default.
QString DataPerServer(const QVariant& data)
{
    double serie = 2.0; // 1900-01-01 00:00 as a day serial from 1899-12-30
    if (!data.isNull() && data.isValid()) {
        bool ok = false;
        const double d = data.toDouble(&ok);
        if (ok && std::isfinite(d))
            serie = d;
    }
    // Subtracting 2 makes 1900-01-01 day zero, and 2/86400 of a day adds two seconds. Serial
    // 45000.5 becomes "44998.5000231481"; the default becomes "2.31481481481481E-05".
    const double giorni = (serie - 2.0) + 2.0 / 86400.0;
    QString s = QString::number(giorni, 'g', 15);
    s.replace(u'e', u'E');
    return s;
}

double leggiDataRiga(const QString& valore) { return leggiDataRiga(QStringView(valore)); }

// Text after the number is ignored and text without a leading number gives 0: "12.5 x" reads as
// 12.5, "abc" as 0.
double leggiDataRiga(QStringView valore)
{
    // The longest leading part that is a number: sign, digits, one point, digits, and
    // an exponent only when digits follow it.
    const QStringView v = valore.trimmed();
    int i = 0;
    const int n = int(v.size());
    if (i < n && (v[i] == u'+' || v[i] == u'-'))
        ++i;
    int cifre = 0;
    // isDigit also accepts digits of other scripts, so the test below 128 keeps the prefix ASCII,
    // as the char copy further down requires.
    while (i < n && v[i].isDigit() && v[i].unicode() < 128) {
        ++i;
        ++cifre;
    }
    if (i < n && v[i] == u'.') {
        int j = i + 1;
        int dopo = 0;
        while (j < n && v[j].isDigit() && v[j].unicode() < 128) {
            ++j;
            ++dopo;
        }
        // A point needs a digit on at least one side: "12." and ".5" are numbers, "." alone is
        // not.
        if (cifre + dopo > 0) {
            i = j;
            cifre += dopo;
        }
    }
    if (cifre == 0)
        return 0;
    if (i < n && (v[i] == u'E' || v[i] == u'e')) {
        int j = i + 1;
        if (j < n && (v[j] == u'+' || v[j] == u'-'))
            ++j;
        int esp = 0;
        while (j < n && v[j].isDigit() && v[j].unicode() < 128) {
            ++j;
            ++esp;
        }
        // Without exponent digits the index stays before the letter, so "3E+" reads as 3.
        if (esp > 0)
            i = j;
    }
    // The prefix is plain ASCII by now: read it without the locale machinery of
    // QString::toDouble (a first synchronisation reads tens of thousands of dates).
    char buffer[64];
    if (i < int(sizeof buffer)) {
        int k = 0;
        // from_chars rejects a leading plus, so it is left out of the copy; a minus is kept.
        for (int j = v[0] == u'+' ? 1 : 0; j < i; ++j)
            buffer[k++] = char(v[j].unicode());
        double d = 0;
        const auto [fine, errore] = std::from_chars(buffer, buffer + k, d);
        if (errore == std::errc() && fine == buffer + k)
            return std::isfinite(d) ? d : 0;
    }
    // Reached by prefixes of 64 characters or more and by those from_chars could not convert, such
    // as one out of range; a result that overflows gives 0.
    bool ok = false;
    const double d = v.left(i).toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return 0;
    return d;
}

// Only "FALSO" and "FALSE", in any letter case, are false; any other text is true, including an
// empty one.
bool leggiSiNo(const QString& valore)
{
    const QString u = valore.toUpper();
    return !(u == QLatin1String("FALSO") || u == QLatin1String("FALSE"));
}

} // namespace sinc
