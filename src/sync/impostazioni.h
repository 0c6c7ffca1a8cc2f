#pragma once
// The data service's settings in the settings row OPZIONI: the login (UID, PWD) and the
// proxy (NOMEPROXY, PORTAPROXY), and how a transfer control takes the proxy.
//
// The password is never stored: the program only needs to know that a login was
// accepted, so PWD holds a fixed marker once it has been (see SegnoPassword).

#include <QString>
#include <QVariant>

namespace transfer {
class Trasferimento;
}

namespace sinc {

// What PWD holds after an accepted login. It is no password and tells nothing of one.
inline constexpr const char SegnoPassword[] = "#accesso-accettato#";

// The proxy text of a host and a port as stored: the host, followed by ":" and the
// port when the port is neither Null nor empty; empty when the host is Null or empty.
QString testoProxy(const QVariant& nome, const QVariant& porta);
// The proxy text of the settings row as it stands (empty without a settings row).
QString proxyMemorizzato();
// Sets Proxy and AccessType (2 for a named proxy, 1 for a direct connection).
void applicaProxy(transfer::Trasferimento* t, const QString& testo);

// Stores the proxy as typed: NOMEPROXY = host and PORTAPROXY = port, both empty when the
// host is empty (a port without a host is dropped). False when the row was not saved;
// it then stays as it was.
bool salvaProxy(const QString& nome, const QString& porta);

// Stores an accepted login: UID as typed and the marker in PWD. False when the row was
// not saved; it then stays as it was.
bool salvaAccesso(const QString& utente);

// The login request: base address & "VerUser.Asp?UID=" & user & "&PWD=" & password,
// both values percent-encoded.
QString urlAccesso(const QString& base, const QString& utente, const QString& password);

} // namespace sinc
