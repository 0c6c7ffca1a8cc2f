/*
 * Gives the registry two factories; a window is built only when its factory is called.
 */
#include "generator/ui/registrazione.h"

#include "core/ui/finestre.h"
#include "generator/ui/comparativi2.h"
#include "generator/ui/genera.h"

void registraFinestreGeneratore()
{
    finestre::registraGenera([] { return new Genera; });
    finestre::registraComparativi2([] { return new FrmComparativi2; });
}
