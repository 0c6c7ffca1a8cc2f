#include "installer/lanciatore.h"

#include "installer/cartelle.h"
#include "installer/lingue.h"
#include "platform/files.h"

#include <QFileInfo>

namespace installer {

namespace {

QString nomeUninstaller() { return QStringLiteral("st6unst"); }

// The folder part of a registered path, ending with "/"; empty without a "/".
QString cartellaDi(const QString& percorso)
{
    const qsizetype ultima = percorso.lastIndexOf(QLatin1Char('/'));
    return ultima < 0 ? QString() : percorso.left(ultima + 1);
}

QString senzaBarraFinale(QString cartella)
{
    while (cartella.size() > 1 && cartella.endsWith(QLatin1Char('/')))
        cartella.chop(1);
    return cartella;
}

} // namespace

Lanciatore::Lanciatore(QString cartellaSupporto, const Ambiente& ambiente)
    : supporto_(std::move(cartellaSupporto)), a_(ambiente)
{
}

QString Lanciatore::programmaSetup(const QString& codice) const
{
    return unisci(supporto_, codice + QStringLiteral("/CZT/Setup"));
}

QString Lanciatore::scriptPermessi() const { return unisci(supporto_, QStringLiteral("Permission.sh")); }

void Lanciatore::AvviaSetup(const QString& codice)
{
    const Lingua* l = lingua(codice);
    if (!l)
        return;
    a_.domande->parla(l->codice);
    PercorsoInstallazione = a_.percorsi->leggi(QStringLiteral("Tessaro.exe"));
    if (PercorsoInstallazione.isEmpty())
        PercorsoInstallazione = a_.percorsi->leggi(QStringLiteral("Tessaro02.exe"));

    if (PercorsoInstallazione.isEmpty()) {
        a_.avvio->avvia(programmaSetup(codice), {}, Finestra::Massimizzata);
        return;
    }

    const QString programma = PercorsoInstallazione.mid(PercorsoInstallazione.lastIndexOf(QLatin1Char('/')) + 1);
    PercorsoInstallazione = cartellaDi(PercorsoInstallazione);
    // Only a real installation is ever emptied: the registered value comes from a file
    // any program of the user can write.
    if (!eInstallazione(senzaBarraFinale(PercorsoInstallazione), programma)) {
        a_.domande->avvisa(testoRifiuto(codice, PercorsoInstallazione));
        return;
    }
    if (!a_.domande->chiedi(l->domanda, Pulsanti::SiNo, Icona::Domanda))
        return;

    if (const QStringList restano = eliminaCartelleDati(PercorsoInstallazione, cartelleDatiLauncher());
        !restano.isEmpty())
        a_.domande->avvisa(testoNonEliminate(codice, restano));
    const QString log = files::resolveCase(PercorsoInstallazione + nomeLog());
    a_.avvio->avvia(unisci(a_.sistema->cartellaSistema(), nomeUninstaller()), {QStringLiteral("-n"), log},
                    Finestra::Massimizzata);
    // The new version's setup is not started: the user chooses the language again once
    // the earlier version is gone.
}

void Lanciatore::AvviaLettore(const QString& codice)
{
    const Lingua* l = lingua(codice);
    if (!l)
        return;
    const QString installer = unisci(supporto_, l->lettore);
    if (QFileInfo(installer).isFile())
        a_.avvio->avvia(installer, {}, Finestra::Normale);
}

void Lanciatore::ImpostaPermessi()
{
    if (a_.sistema->piattaforma() == 1)
        return;
    PercorsoInstallazione = a_.percorsi->leggi(QStringLiteral("Tessaro02.exe"));
    if (PercorsoInstallazione.isEmpty())
        return;
    PercorsoInstallazione = cartellaDi(PercorsoInstallazione);
    if (PercorsoInstallazione.size() > 1)
        PercorsoInstallazione.chop(1);
    // Write access is given on an installation's own folder only.
    if (eInstallazione(PercorsoInstallazione))
        a_.permessi->concedi(PercorsoInstallazione);
    // The script is given to a shell as one argument, never pasted into a command line.
    if (QFileInfo(scriptPermessi()).isFile())
        a_.avvio->avvia(QStringLiteral("/bin/sh"), {scriptPermessi()}, Finestra::Nascosta);
}

} // namespace installer
