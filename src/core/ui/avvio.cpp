#include "core/ui/avvio.h"

#include "core/modulomain.h"
#include "core/ui/finestre.h"
#include "core/ui/info.h"
#include "core/ui/opzioni01.h"
#include "core/ui/principale.h"
#include "platform/engine_attesa.h"
#include "platform/ui/twips.h"

#include <QGuiApplication>

void registraFinestreCore()
{
    finestre::registraModale(QString::fromLatin1(finestre::Info), [] { return new Info; });
    finestre::registraModale(QString::fromLatin1(finestre::Opzioni01), [] { return new Opzioni01; });
}

namespace {

// While a statement waits for another program to let the catalogue go, the windows
// repaint but take no input: the cursor says so.
void avvisoAttesa(bool attende)
{
    if (attende)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

} // namespace

bool Main(const QString& cartellaProgramma)
{
    db::setOtherProgramWaitNotice(avvisoAttesa);
    if (AvvioDati(cartellaProgramma) != EsitoAvvio::Continua)
        return false;

    // Window geometry. The first child window touched needs its parent: the main window
    // is created first (its load runs), then each child window (its load runs, hidden).
    Principale* principale = Principale::istanza();
    if (!principale)
        principale = new Principale;
    for (const char* nome : {finestre::ListaPers, finestre::Ricerca, finestre::RicercaAccessori}) {
        if (ChildWindow* w = finestre::figlia(QString::fromLatin1(nome)))
            w->move(0, 0);
    }
    principale->RegolaDimensioni();
    ChildWindow* stampa = finestre::figlia(QString::fromLatin1(finestre::RicercaStampa));
    if (stampa)
        stampa->setGeometry(twips::rect(0, 0, 11715, 8700));
    if (FinestraModale* psw = finestre::modale(QString::fromLatin1(finestre::PSW)); psw && stampa) {
        const double alto = twips::tw(stampa->height()) / 2.0 - twips::tw(psw->height()) / 2.0;
        const double sinistra = twips::tw(stampa->width()) / 2.0 - twips::tw(psw->width()) / 2.0;
        psw->move(twips::px(sinistra), twips::px(alto));
    }

    CaricaTitoli();
    principale->show();
    return true;
}
