#include "accessories/ui/registrazione.h"

#include "accessories/ui/frmricercaaccessori.h"
#include "core/ui/finestre.h"

void registraFinestreAccessori()
{
    finestre::registerFactory(QString::fromLatin1(finestre::RicercaAccessori),
                              [](QWidget* p) { return new FrmRicercaAccessori(p); });
}
