#include "accessories/ui/registrazione.h"

#include "accessories/ui/frmricercaaccessori.h"
#include "accessories/ui/scduplicatrice.h"
#include "accessories/ui/stampaaccessori.h"
#include "core/ui/finestre.h"

void registraFinestreAccessori()
{
    finestre::registerFactory(QString::fromLatin1(finestre::RicercaAccessori),
                              [](QWidget* p) { return new FrmRicercaAccessori(p); });
    finestre::registraStampaAccessori([] { return new FrmStampaAccessori; });
    finestre::registraModale(QString::fromLatin1(finestre::ScDuplicatrice), [] { return new FrmScDuplicatrice; });
}
