// dati: installs the demonstration catalogue into the program folder (the folder of
// this executable unless --folder says otherwise). Started without arguments, as the
// catalogue's first start starts it, a failure is told in a window too: nobody reads
// its standard error then, and every later start would end again without a word.

#include "core/modulomain.h"
#include "core/testi.h"
#include "dati/catalogo.h"
#include "platform/lingua.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Pictures are drawn with fonts: a GUI application, on the offscreen platform when
    // there is no display.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool dalCatalogo = argc == 1;
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dati"));
    lingua::impostaLingua();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Installs the demonstration catalogue of the key-blank program."));
    parser.addHelpOption();
    const QCommandLineOption cartella(QStringList{QStringLiteral("f"), QStringLiteral("folder")},
                                      QStringLiteral("Program folder to install into (default: the folder of dati)."),
                                      QStringLiteral("folder"));
    const QCommandLineOption profili(QStringList{QStringLiteral("n"), QStringLiteral("profiles")},
                                     QStringLiteral("Number of the brand's key blanks (default 400)."),
                                     QStringLiteral("count"), QStringLiteral("400"));
    const QCommandLineOption forza(QStringLiteral("force"), QStringLiteral("Replace an existing catalogue database."));
    const QCommandLineOption soloDb(QStringLiteral("no-pictures"),
                                    QStringLiteral("Write the database only (no pictures, no help document)."));
    parser.addOptions({cartella, profili, forza, soloDb});
    parser.process(app);

    bool numero = false;
    const int quanti = parser.value(profili).toInt(&numero);
    if (!numero || quanti < 1 || quanti > 1000000) {
        std::fprintf(stderr, "dati: --profiles wants a whole number from 1 to 1000000\n");
        return 2;
    }

    dati::Opzioni o;
    o.cartella = parser.isSet(cartella) ? parser.value(cartella) : QCoreApplication::applicationDirPath();
    o.profili = quanti;
    o.sovrascrivi = parser.isSet(forza);
    o.immagini = !parser.isSet(soloDb);
    o.guida = o.immagini;

    // A folder whose name is not UTF-8 cannot be named again once read: the catalogue
    // would land in another folder, made for it, under the name as it was decoded.
    const QString illegibile = parser.isSet(cartella) ? QString() : nomeCartellaIllegibile(o.cartella);
    db::Esito<void> installato = !illegibile.isEmpty() ? db::Esito<void>(
                                     db::Fault::said(TestoRisorsa(1034, {QStringLiteral("|1"), illegibile}),
                                                     db::ErrorKind::Io))
                                                       : dati::installa(o);
    if (!installato.ok()) {
        std::fprintf(stderr, "dati: %s\n", qPrintable(installato.fault().text));
        // Never on the offscreen platform: nobody could close the window there.
        if (dalCatalogo && QGuiApplication::platformName() != QLatin1String("offscreen")) {
            const QString testo = !illegibile.isEmpty()
                                      ? installato.fault().text
                                      : dati::spiegazioneGuasto(QDir(o.cartella).absolutePath(), installato.fault());
            QMessageBox box(QMessageBox::Critical, QStringLiteral("Tessaro02"), testo, QMessageBox::Ok);
            box.exec();
        }
        return 1;
    }
    std::printf("dati: catalogue installed in %s\n",
                qPrintable(QDir::toNativeSeparators(QDir(o.cartella).absolutePath())));
    return 0;
}
