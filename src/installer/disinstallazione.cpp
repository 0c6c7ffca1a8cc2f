#include "installer/disinstallazione.h"

#include "installer/cartelle.h"
#include "installer/lingue.h"

#include "platform/sostituzione.h"

#include <QFile>
#include <QFileInfo>

namespace installer {

QString domandaUninstall()
{
    return QStringLiteral(
        "Would you like to delete all the Data? (the software will be uninstalled in the next step).");
}

QString rifiutoUninstall(const QString& cartella)
{
    // In the language the folder was installed in, as far as it tells.
    return testoRifiuto(linguaInstallata(cartella), cartella);
}

void dimenticaAggiornamento(const QString& cartella)
{
    // Links lead out of the folder: never entered.
    files::removeOurTemporariesBelow(cartella);
    const QString giornale = cartella + QLatin1Char('/') + nomeGiornaleAggiornamento();
    if (QFileInfo(giornale).isFile() && !QFileInfo(giornale).isSymLink())
        QFile::remove(giornale);
}

bool disinstalla(const QString& cartella, const Ambiente& a)
{
    // A copy of the program started from anywhere else must not empty that folder; the
    // question would promise what cannot be done, so the user is told at once.
    if (!eInstallazione(cartella)) {
        a.domande->avvisa(rifiutoUninstall(cartella));
        return false;
    }
    if (!a.domande->chiedi(domandaUninstall(), Pulsanti::OkAnnulla, Icona::Nessuna))
        return false;
    dimenticaAggiornamento(cartella);
    // What stays is said: the toolkit's uninstaller then removes the programs, and data
    // left behind without a word would look like a clean removal.
    if (const QStringList restano = eliminaCartelleDati(cartella, cartelleDatiUninstall()); !restano.isEmpty())
        a.domande->avvisa(testoNonEliminate(linguaInstallata(cartella), restano));
    return a.avvio->avvia(unisci(a.sistema->cartellaSistema(), QStringLiteral("st6unst")),
                          {QStringLiteral("-n"), unisci(cartella, nomeLog())}, Finestra::Massimizzata);
}

} // namespace installer
