// A language's setup program: installs the programs of its folder on the media into a
// program folder. Without arguments it asks for the folder in a window;
// "--folder DIR" installs there without asking (for unattended installs).

#include "installer/lingue.h"
#include "installer/setup.h"
#include "installer/ui/domandeqt.h"
#include "installer/ui/finestrasetup.h"
#include "platform/lingua.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char** argv)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Installs the catalogue from the installation media."));
    parser.addHelpOption();
    const QCommandLineOption cartella(QStringList{QStringLiteral("f"), QStringLiteral("folder")},
                                      QStringLiteral("Install into this folder without asking."),
                                      QStringLiteral("folder"));
    parser.addOption(cartella);

    QStringList argomenti;
    for (int i = 0; i < argc; ++i)
        argomenti << QString::fromLocal8Bit(argv[i]);
    parser.parse(argomenti);
    if (parser.isSet(cartella)) {
        // The program icon is drawn with fonts: a GUI application, offscreen without a display.
        if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
            && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Setup"));
    parser.process(app);
    const QString qui = QCoreApplication::applicationDirPath();
    // Standard buttons and the folder chooser in the language of this setup.
    const QString qt = lingua::codiceQt(installer::linguaSetup(qui));
    lingua::impostaLingua(qt.isEmpty() ? QStringLiteral("en") : qt);

    if (parser.isSet(cartella)) {
        if (const db::Esito<void> installato = installer::installa(qui, parser.value(cartella)); !installato.ok()) {
            std::fprintf(stderr, "Setup: %s\n", qPrintable(installato.fault().text));
            return 1;
        }
        std::printf("Setup: installed in %s\n", qPrintable(parser.value(cartella)));
        return 0;
    }

    installer::DomandeQt domande(QStringLiteral("Vostrel - Setup"));
    installer::FinestraSetup finestra(qui, domande);
    finestra.show();
    QObject::connect(&finestra, &QDialog::finished, &app, &QCoreApplication::quit);
    return app.exec();
}
