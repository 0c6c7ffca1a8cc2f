/*
 * Makes the key labels' windows known by name, each with a function that builds it on demand.
 * Callers then fetch a window through finestre::modale under the same name, so registration must
 * come before the first request.
 */
#include "personal_list/ui/etichette.h"

#include "core/ui/finestre.h"
#include "personal_list/ui/comparativi.h"
#include "personal_list/ui/generabindellini.h"
#include "personal_list/ui/listapers.h"
#include "personal_list/ui/margini.h"

namespace etichette {

void registraFinestreEtichette()
{
    finestre::registraModale(QString::fromLatin1(listapers::Comparativi),
                             [] { return static_cast<FinestraModale*>(new ::Comparativi); });
    // Inside this namespace Margini is the name constant; the leading :: picks the window class.
    finestre::registraModale(QString::fromLatin1(Margini), [] { return static_cast<FinestraModale*>(new ::Margini); });
    finestre::registraModale(QString::fromLatin1(GeneraBindellini),
                             [] { return static_cast<FinestraModale*>(new ::GeneraBindellini); });
}

::GeneraBindellini* generaBindellini()
{
    return qobject_cast<::GeneraBindellini*>(finestre::modale(QString::fromLatin1(GeneraBindellini)));
}

} // namespace etichette
