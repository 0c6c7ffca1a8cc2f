/*
 * Hands the window registry two creators: one passes on the parent it receives, the other builds
 * its modal window without a parent.
 */
#include "search/ui/registrazione.h"

#include "core/ui/finestre.h"
#include "search/ui/ricercastampa.h"
#include "search/ui/stampapaese.h"

void registraFinestreStampa()
{
    finestre::registerFactory(QString::fromLatin1(finestre::RicercaStampa),
                              [](QWidget* p) { return new RicercaStampa(p); });
    finestre::registraModale(QString::fromLatin1(finestre::StampaPaese), [] { return new StampaPaese; });
}
