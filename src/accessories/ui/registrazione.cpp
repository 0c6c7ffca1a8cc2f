#include "accessories/ui/registrazione.h"

#include "accessories/ui/stampaaccessori.h"
#include "core/ui/finestre.h"

void registraFinestreAccessori()
{
    finestre::registraStampaAccessori([] { return new FrmStampaAccessori; });
}
