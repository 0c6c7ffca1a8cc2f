#include "sync/ui/registrazione.h"

#include "core/ui/finestre.h"
#include "sync/ui/sincronia.h"

void registraFinestreSincronia()
{
    finestre::registraModale(QString::fromLatin1(finestre::Sincronia), [] { return new Sincronia; });
}
