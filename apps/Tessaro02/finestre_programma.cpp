/*
 * Hands the registration to one function per subsystem, so a new subsystem with windows needs its
 * include and its call added here.
 */
#include "finestre_programma.h"

#include "accessories/ui/registrazione.h"
#include "core/ui/avvio.h"
#include "generator/ui/registrazione.h"
#include "personal_list/ui/registrazione.h"
#include "search/ui/registrazione.h"
#include "sync/ui/registrazione.h"

void registraFinestreProgramma()
{
    registraFinestreCore();
    registraFinestreRicerca();
    registraFinestreGeneratore();
    registraFinestreAccessori();
    registraFinestreListaPers();
    registraFinestreSincronia();
}
