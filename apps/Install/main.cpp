// The installation launcher: the window ScLingua on the media folder (the folder of
// this program).

#include "installer/ambiente.h"
#include "installer/ui/domandeqt.h"
#include "installer/ui/sclingua.h"
#include "platform/lingua.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    lingua::impostaLingua();
    QApplication::setApplicationName(QStringLiteral("Install"));

    installer::AvvioDesktop avvio;
    installer::DomandeQt domande(QStringLiteral("Vostrel - Interactive catalogue"));
    installer::PercorsiAppFile percorsi;
    installer::SistemaLinux sistema;
    installer::PermessiGruppo permessi;
    // Holds only the addresses of the objects above; declared before the window, they are
    // destroyed after it, so the pointers outlast it.
    const installer::Ambiente ambiente{&avvio, &domande, &percorsi, &sistema, &permessi};

    // The media folder is where the executable lies, whatever the working directory; asking for it
    // needs the QApplication made above.
    installer::ScLingua finestra(QCoreApplication::applicationDirPath(), ambiente);
    finestra.show();
    return app.exec();
}
