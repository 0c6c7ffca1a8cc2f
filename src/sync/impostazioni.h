#pragma once
// The synchronisation's settings in the settings row OPZIONI: the proxy (NOMEPROXY,
// PORTAPROXY) and the data-service login (UID, PWD).

#include "platform/esito.h"

#include <QString>
#include <utility>

namespace sinc {

// The proxy text the transfer controls use: NOMEPROXY, followed by ":" and PORTAPROXY
// when that is set; empty when NOMEPROXY is Null or empty (a direct connection).
QString proxyMemorizzato();
// NOMEPROXY and PORTAPROXY as stored ("" for Null).
std::pair<QString, QString> proxyImpostazioni();
// Stores both (an empty host empties both); the engine's fault when the row cannot be
// saved.
db::Esito<void> memorizzaProxy(const QString& nome, const QString& porta);
// The most characters a text field of the settings row holds (its declared size); 0
// when the row or the field cannot be looked up.
int misuraCampo(const char* nome);

// The login request: the login page with both values percent-encoded.
QString urlLogin(const QString& base, const QString& utente, const QString& password);
// What PWD holds for a password: a salted one-way hash ("h1$salt$digest"), never the
// password or a reversible form of it (the program only tests that PWD is set).
QString protezionePassword(const QString& password);
// The length of that form, the same for every password.
int misuraPasswordProtetta();
// Stores the user name and the protected password after an accepted login, both or
// neither; the engine's fault when the row did not take them.
db::Esito<void> memorizzaLogin(const QString& utente, const QString& password);

} // namespace sinc
