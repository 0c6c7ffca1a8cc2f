/*
 * Reads and writes the settings through the shared recordset rsOpzioni, and takes field sizes from
 * the table definition held by dbCatalogo. Every read goes through campo and every write through
 * scrivi, and both first require an open recordset standing on a row. A password is turned into
 * its salted hash before scrivi sees it, whereas the login address carries the password itself,
 * percent-encoded.
 */
#include "sync/impostazioni.h"

#include "core/modulomain.h"
#include "sync/protocollo.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace sinc {

namespace {
// The null test comes first because the other calls dereference the recordset.
bool rigaPronta() { return rsOpzioni && rsOpzioni->isOpen() && !rsOpzioni->bof() && !rsOpzioni->eof(); }

// A row that is not ready, a Null and an empty text all come back as an empty string, so callers
// cannot tell them apart.
QString campo(const char* nome)
{
    if (!rigaPronta())
        return QString();
    const QVariant v = rsOpzioni->value(QString::fromLatin1(nome));
    return v.isNull() ? QString() : v.toString();
}

db::Esito<void> scrivi(std::initializer_list<std::pair<const char*, QString>> valori)
{
    const auto fallito = [] { return rsOpzioni ? rsOpzioni->lastFault() : db::Fault(); };
    if (!rigaPronta() || !rsOpzioni->edit())
        return fallito();
    // All the values or none: a value the row refuses leaves the row as it was.
    for (const auto& [nome, valore] : valori) {
        if (!rsOpzioni->setValue(QString::fromLatin1(nome), valore)) {
            // The fault is copied before cancelUpdate, so that nothing the cancel does to the
            // recordset can replace it.
            const db::Fault guasto = fallito();
            rsOpzioni->cancelUpdate();
            return guasto;
        }
    }
    if (!rsOpzioni->update()) {
        const db::Fault guasto = fallito();
        rsOpzioni->cancelUpdate();
        return guasto;
    }
    return {};
}
} // namespace

QString proxyMemorizzato()
{
    const QString nome = campo("NOMEPROXY");
    if (nome.isEmpty())
        return QString();
    const QString porta = campo("PORTAPROXY");
    return porta.isEmpty() ? nome : nome + u':' + porta;
}

std::pair<QString, QString> proxyImpostazioni() { return {campo("NOMEPROXY"), campo("PORTAPROXY")}; }

db::Esito<void> memorizzaProxy(const QString& nome, const QString& porta)
{
    return scrivi({{"NOMEPROXY", nome}, {"PORTAPROXY", nome.isEmpty() ? QString() : porta}});
}

int misuraCampo(const char* nome)
{
    if (!dbCatalogo)
        return 0;
    // The definition stays in a local because the field pointer is used after the lookup and may
    // point inside it.
    const std::optional<db::TableDef> def = dbCatalogo->tableDef(QStringLiteral("OPZIONI"));
    const db::FieldDef* f = def ? def->field(QString::fromLatin1(nome)) : nullptr;
    if (!f || (f->type != db::dbText))
        return 0;
    // A text field whose declared size is not positive counts as 255 characters.
    return f->size > 0 ? f->size : 255;
}

QString urlLogin(const QString& base, const QString& utente, const QString& password)
{
    return base + QStringLiteral("VerUser.Asp?UID=") + codificaValore(utente) + QStringLiteral("&PWD=")
           + codificaValore(password);
}

namespace {
constexpr int kSale = 16;   // bytes of salt
constexpr int kDigest = 32; // bytes of a SHA-256 digest
} // namespace

// Prefix "h1$" 3, salt in hex 32, "$" 1, digest in hex 64: 100 characters.
int misuraPasswordProtetta() { return 3 + 2 * kSale + 1 + 2 * kDigest; }

QString protezionePassword(const QString& password)
{
    // The array starts uninitialised, so the loop must fill every byte before it is hashed.
    QByteArray sale(kSale, Qt::Uninitialized);
    for (char& c : sale)
        c = char(QRandomGenerator::system()->bounded(256));
    // The raw salt bytes go before the UTF-8 password; their hex text is only the stored form.
    const QByteArray digest = QCryptographicHash::hash(sale + password.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("h1$") + QString::fromLatin1(sale.toHex()) + u'$' + QString::fromLatin1(digest.toHex());
}

db::Esito<void> memorizzaLogin(const QString& utente, const QString& password)
{
    return scrivi({{"UID", utente}, {"PWD", protezionePassword(password)}});
}

} // namespace sinc
