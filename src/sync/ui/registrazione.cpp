/*
 * Hands the window registry one factory per dialog, keyed by the name finestre::modale looks up.
 * Registering builds no window; each lambda does when called.
 */
#include "sync/ui/registrazione.h"

#include "core/ui/finestre.h"
#include "sync/ui/opzioniconn.h"
#include "sync/ui/psw.h"
#include "sync/ui/sincronia.h"

void registraFinestreSincronia()
{
    finestre::registraModale(QString::fromLatin1(finestre::Sincronia), [] { return new Sincronia; });
    finestre::registraModale(QString::fromLatin1(finestre::PSW), [] { return new PSW; });
    finestre::registraModale(QString::fromLatin1(finestre::OpzioniConn), [] { return new OpzioniConn; });
}
