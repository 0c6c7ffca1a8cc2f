// The catalogue program: registers every subsystem's windows, runs start-up and the
// event loop.

#include "core/seams.h"
#include "core/ui/avvio.h"
#include "core/ui/seams_ui.h"
#include "core/ui/tastoinvio.h"
#include "platform/carattere.h"
#include "platform/lingua.h"

#include <QApplication>
#include <QFont>

// Each subsystem with windows of its own offers src/<subsystem>/ui/registrazione.h,
// declaring its registration function; until it does, the main window uses stand-ins.
#if __has_include("search/ui/registrazione.h")
#include "search/ui/registrazione.h"
#define VO_REGISTRA_RICERCA registraFinestreRicerca();
#else
#define VO_REGISTRA_RICERCA
#endif
#if __has_include("generator/ui/registrazione.h")
#include "generator/ui/registrazione.h"
#define VO_REGISTRA_GENERATORE registraFinestreGeneratore();
#else
#define VO_REGISTRA_GENERATORE
#endif
#if __has_include("accessories/ui/registrazione.h")
#include "accessories/ui/registrazione.h"
#define VO_REGISTRA_ACCESSORI registraFinestreAccessori();
#else
#define VO_REGISTRA_ACCESSORI
#endif
#if __has_include("personal_list/ui/registrazione.h")
#include "personal_list/ui/registrazione.h"
#define VO_REGISTRA_LISTA registraFinestreListaPers();
#else
#define VO_REGISTRA_LISTA
#endif
#if __has_include("sync/ui/registrazione.h")
#include "sync/ui/registrazione.h"
#define VO_REGISTRA_SINCRONIA registraFinestreSincronia();
#else
#define VO_REGISTRA_SINCRONIA
#endif

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaro02"));
    QApplication::setApplicationVersion(QStringLiteral(TESSARO02_VERSION));
    // Standard buttons, dates and the file chooser speak French like the rest.
    lingua::impostaLingua(QStringLiteral("fr"));
    // The windows' font where a window names none.
    QApplication::setFont(caratteri::finestra(8.25));
    tastoinvio::installa();

    seams::installaProduzione();

    registraFinestreCore();
    VO_REGISTRA_RICERCA
    VO_REGISTRA_GENERATORE
    VO_REGISTRA_ACCESSORI
    VO_REGISTRA_LISTA
    VO_REGISTRA_SINCRONIA

    if (!Main(QCoreApplication::applicationDirPath()))
        return 0;
    return app.exec();
}
