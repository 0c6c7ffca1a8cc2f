// An update's install (the updater's phase 3) in a process of its own, for the tests
// that kill or stop it half-way. The program folder is the first argument; its Temp
// folder already holds the manifest and the downloads. It starts as the updater does
// (the folder taken, an install an earlier run left half-way finished first), then
// installs and says the outcome as the window does. Each message is written on
// standard output as a line "messaggio <text>", a refused start as "occupata", the
// install's outcome as "esito <n>" (the order of EsitoInstallazione::Tipo). The
// install waits for no catalogue: one still open on the folder, or on a file the
// update changes, is said (text 27) and answered Cancel ("annullata", exit code 5).

#include "platform/files.h"
#include "updater/avvio.h"
#include "updater/avvisi.h"
#include "updater/installazione.h"
#include "updater/paginaaggiornamento.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void riga(const QString& testo)
{
    QString t = testo;
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::printf("%s\n", t.toUtf8().constData());
    std::fflush(stdout);
}

class AvvisiScritti : public updater::Avvisi {
public:
    void messaggio(const QString& testo, updater::IconaAvviso, const QString&) override
    {
        riga(QStringLiteral("messaggio ") + testo);
    }
    bool riprova(const QString& testo, const QString&) override
    {
        riga(QStringLiteral("messaggio ") + testo);
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    files::setProgramFolder(QString::fromLocal8Bit(argv[1]));
    AvvisiScritti avvisi;
    updater::installaAvvisi(&avvisi);
    if (!updater::PrendiCartella()) {
        riga(QStringLiteral("occupata"));
        return 3;
    }
    if (!updater::RiprendiInterrotto())
        return 4;
    updater::AvvioUpdate({});
    updater::LeggiFileUpdate(updater::PercorsoTemp + updater::FileManifesto, updater::ElencoFile, updater::Manifesto);
    updater::AttesaCatalogo = 0;
    if (!updater::PrendiCartellaPerInstallare()) {
        riga(QStringLiteral("annullata"));
        return 5;
    }
    const updater::EsitoInstallazione esito = updater::InstallaAggiornamento(200);
    updater::LasciaCartellaPerInstallare();
    if (esito.tipo == updater::EsitoInstallazione::Tipo::InUso) {
        riga(QStringLiteral("annullata"));
        return 5;
    }
    avvisi.messaggio(updater::TestoEsito(esito), updater::IconaAvviso::Nessuna, QString());
    riga(QStringLiteral("esito %1").arg(int(esito.tipo)));
    return 0;
}
