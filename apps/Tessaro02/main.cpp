// The catalogue program: registers every subsystem's windows, runs start-up and the
// event loop.

#include "core/seams.h"
#include "core/ui/avvio.h"
#include "core/ui/finestre.h"
#include "core/ui/seams_ui.h"
#include "core/ui/tastoinvio.h"
#include "finestre_programma.h"
#include "generator/generazione.h"
#include "platform/carattere.h"
#include "platform/lingua.h"

#include <QApplication>
#include <QFont>

int main(int argc, char** argv)
{
    // Before any thread: the window system's own threads start with the application, and
    // an arena one of them made would be shared later by a catalogue run's reading threads.
    generator::TrattieniPocaMemoria();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaro02"));
    QApplication::setApplicationVersion(QStringLiteral(TESSARO02_VERSION));
    // Standard buttons, dates and the file chooser speak French like the rest.
    lingua::impostaLingua(QStringLiteral("fr"));
    // The windows' font where a window names none.
    QApplication::setFont(caratteri::finestra(8.25));
    tastoinvio::installa();

    seams::installaProduzione();

    registraFinestreProgramma();
    // A window left without a registration would make its menu command do nothing.
    finestre::verificaRegistrazioni();

    if (!Main(QCoreApplication::applicationDirPath()))
        return 0;
    return app.exec();
}
