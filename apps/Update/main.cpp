// The updater: reads its key file, asks the update page and installs what the manifest
// lists. Command line: "/A" starts at once without the button; "/C" starts the main
// program when no update is available.

#include "core/seams.h"
#include "platform/lingua.h"
#include "updater/avvio.h"
#include "updater/avvisi.h"
#include "updater/testi.h"
#include "updater/ui/avvisi_qt.h"
#include "updater/ui/frmmain.h"

#include <QApplication>
#include <QFont>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Update"));
    QApplication::setApplicationVersion(QStringLiteral(UPDATE_VERSION));
    // The windows were drawn in Verdana; DejaVu Sans stands in for it.
    QFont carattere(QStringLiteral("DejaVu Sans"));
    carattere.setPointSizeF(8.25);
    QApplication::setFont(carattere);
    // Standard buttons in Spanish, like the updater's own texts.
    lingua::impostaLingua(QStringLiteral("es"));

    updater::AvvisiQt avvisi;
    updater::installaAvvisi(&avvisi);

    // One updater at a time on the folder; a second one leaves everything as it is.
    if (!updater::PrendiCartella()) {
        avvisi.messaggio(updater::TestoUpdate(25), updater::IconaAvviso::Stop, updater::TestoUpdate(1));
        return 0;
    }
    // What an earlier run left half-way comes first, and before the key file is read.
    if (!updater::RiprendiInterrotto())
        return 0;

    QStringList argomenti = QApplication::arguments();
    argomenti.removeFirst();
    updater::AvvioUpdate(argomenti);

    updater::FrmMain finestra;
    finestra.Form_Load();
    finestra.show();
    return app.exec();
}
