#include "personal_list/ui/registrazione.h"

#include "core/ui/childwindow.h"
#include "personal_list/ui/etichette.h"
#include "personal_list/ui/listapers.h"

void registraFinestreListaPers()
{
    finestre::registerFactory(QString::fromLatin1(finestre::ListaPers),
                              [](QWidget* parent) -> ChildWindow* { return new ListaPers(parent); });
    // The key labels' dialogs, started from the list's labels button.
    etichette::registraFinestreEtichette();
}
