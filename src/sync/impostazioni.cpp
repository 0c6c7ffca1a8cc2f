#include "sync/impostazioni.h"

#include "core/modulomain.h"
#include "platform/engine.h"
#include "platform/transfer.h"
#include "sync/protocollo.h"

namespace sinc {

namespace {

db::Recordset* rigaOpzioni()
{
    if (!rsOpzioni || !rsOpzioni->isOpen() || rsOpzioni->eof() || rsOpzioni->bof())
        return nullptr;
    return rsOpzioni.get();
}

bool salva(const QString& campo1, const QString& valore1, const QString& campo2, const QString& valore2)
{
    db::Recordset* rs = rigaOpzioni();
    if (!rs || !rs->edit())
        return false;
    if (rs->setValue(campo1, valore1) && rs->setValue(campo2, valore2) && rs->update())
        return true;
    rs->cancelUpdate();
    return false;
}

} // namespace

QString testoProxy(const QVariant& nome, const QVariant& porta)
{
    if (nome.isNull() || nome.toString().isEmpty())
        return QString();
    QString testo = nome.toString();
    if (!porta.isNull() && !porta.toString().isEmpty())
        testo += u':' + porta.toString();
    return testo;
}

QString proxyMemorizzato()
{
    db::Recordset* rs = rigaOpzioni();
    if (!rs || rs->fieldIndex(QStringLiteral("NOMEPROXY")) < 0)
        return QString();
    const QVariant porta = rs->fieldIndex(QStringLiteral("PORTAPROXY")) >= 0
        ? rs->value(QStringLiteral("PORTAPROXY")) : QVariant();
    return testoProxy(rs->value(QStringLiteral("NOMEPROXY")), porta);
}

void applicaProxy(transfer::Trasferimento* t, const QString& testo)
{
    if (!t)
        return;
    t->Proxy = testo;
    t->AccessType = testo.isEmpty() ? transfer::icDirect : transfer::icNamedProxy;
}

bool salvaProxy(const QString& nome, const QString& porta)
{
    if (nome.isEmpty())
        return salva(QStringLiteral("NOMEPROXY"), QStringLiteral(""), QStringLiteral("PORTAPROXY"), QStringLiteral(""));
    return salva(QStringLiteral("NOMEPROXY"), nome, QStringLiteral("PORTAPROXY"), porta);
}

bool salvaAccesso(const QString& utente)
{
    return salva(QStringLiteral("UID"), utente, QStringLiteral("PWD"), QString::fromLatin1(SegnoPassword));
}

QString urlAccesso(const QString& base, const QString& utente, const QString& password)
{
    return base + QStringLiteral("VerUser.Asp?UID=") + codificaValore(utente) + QStringLiteral("&PWD=")
        + codificaValore(password);
}

} // namespace sinc
