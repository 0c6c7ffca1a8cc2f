// The uninstaller: its window's load runs the job on the program folder (the folder of
// this program) and ends.

#include "installer/ambiente.h"
#include "installer/lingue.h"
#include "installer/ui/domandeqt.h"
#include "installer/ui/principale.h"
#include "platform/lingua.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Standard buttons in the language the user chose for this installation.
    const QString qt = lingua::codiceQt(installer::linguaInstallata(QCoreApplication::applicationDirPath()));
    lingua::impostaLingua(qt.isEmpty() ? QStringLiteral("fr") : qt);
    QApplication::setApplicationName(QStringLiteral("Uninstall"));

    installer::AvvioDesktop avvio;
    installer::DomandeQt domande(QStringLiteral("UNINSTALL"));
    installer::PercorsiAppFile percorsi;
    installer::SistemaLinux sistema;
    installer::PermessiGruppo permessi;
    const installer::Ambiente ambiente{&avvio, &domande, &percorsi, &sistema, &permessi};

    installer::Principale finestra(QCoreApplication::applicationDirPath(), ambiente);
    QTimer::singleShot(0, &finestra, &installer::Principale::Form_Load);
    return app.exec();
}
