#include "sync/accesso.h"

#include "core/modulomain.h"
#include "core/seams.h"
#include "platform/transfer.h"
#include "sync/impostazioni.h"

namespace sinc {

Accesso::Accesso(VistaAccesso* vista, QObject* parent) : QObject(parent), m_vista(vista)
{
    InetHTTP = new transfer::Trasferimento(this);
    InetHTTP->setObjectName(QStringLiteral("InetHTTP"));
    connect(InetHTTP, &transfer::Trasferimento::StateChanged, this, &Accesso::stato);
}

void Accesso::ApplicaProxy() { applicaProxy(InetHTTP, proxyMemorizzato()); }

void Accesso::Conferma(const QString& utente, const QString& password)
{
    if (InVerifica)
        return;
    if (utente.isEmpty() || password.isEmpty()) {
        seams::messaggi().messaggio(58);
        return;
    }
    InVerifica = true;
    m_utente = utente;
    InetHTTP->RequestTimeout = TempoMassimo;
    InetHTTP->Execute(urlAccesso(IndirizzoServer, utente, password));
}

void Accesso::Annulla()
{
    InetHTTP->Cancel();
    InVerifica = false;
    m_utente.clear();
}

void Accesso::stato(int stato)
{
    if (stato != transfer::icError && stato != transfer::icResponseCompleted)
        return;
    // The request's address held the password: nothing of it is kept.
    InetHTTP->UrlUltimo.clear();
    InetHTTP->ErroreUltimo.clear();
    // An error page is a reply that does not begin with "1": a refused login. No reply,
    // or one broken off, is a failed connection.
    const int codice = InetHTTP->ResponseCode;
    const bool paginaErrore = codice != 0 && (codice < 200 || codice > 299);
    if (stato == transfer::icError && !paginaErrore) {
        seams::messaggi().messaggio(57);
        InVerifica = false;
        return;
    }
    const QByteArray primo = paginaErrore ? QByteArray() : InetHTTP->GetChunk(1);
    if (primo == "1") {
        salvaAccesso(m_utente); // a row that cannot be saved still lets this login through
        m_utente.clear();
        m_vista->accettato();
    } else {
        seams::messaggi().messaggio(58);
    }
    InVerifica = false;
}

} // namespace sinc
