#include "installer/cartelle.h"

#include "installer/traccia.h"
#include "platform/files.h"
#include "platform/sostituzione.h"

#include <QDir>
#include <QFileInfo>


namespace installer {

QStringList cartelleDatiLauncher()
{
    return {QStringLiteral("DB"),     QStringLiteral("IMG"),    QStringLiteral("IMMAGINI"), QStringLiteral("DLL"),
            QStringLiteral("STAMPE"), QStringLiteral("BACKUP"), QStringLiteral("TEMP")};
}

QStringList cartelleDatiUninstall()
{
    return {QStringLiteral("IMG"), QStringLiteral("DB"),     QStringLiteral("IMMAGINI"), QStringLiteral("STAMPE"),
            QStringLiteral("DLL"), QStringLiteral("Backup"), QStringLiteral("Temp")};
}

QString unisci(const QString& cartella, const QString& nome)
{
    if (cartella.endsWith(QLatin1Char('/')))
        return cartella + nome;
    return cartella + QLatin1Char('/') + nome;
}

namespace {

bool eCartellaDiCasa(const QString& canonica)
{
    const QString casa = QFileInfo(QDir::homePath()).canonicalFilePath();
    if (!casa.isEmpty() && canonica == casa)
        return true;
    if (canonica == QLatin1String("/root") || canonica == QLatin1String("/home"))
        return true;
    // Any user's home below /home.
    return QFileInfo(canonica).path() == QLatin1String("/home");
}

bool contieneFile(const QString& cartella, const QString& nome)
{
    if (!files::isSafeName(nome))
        return false;
    return QFileInfo(files::resolveCase(unisci(cartella, nome))).isFile();
}

} // namespace

bool eInstallazione(const QString& cartella, const QString& programma)
{
    if (cartella.isEmpty() || !QDir::isAbsolutePath(cartella))
        return false;
    const QFileInfo fi(cartella);
    if (!fi.isDir())
        return false;
    const QString canonica = fi.canonicalFilePath();
    if (canonica.isEmpty() || QDir(canonica).isRoot() || eCartellaDiCasa(canonica))
        return false;
    return contieneFile(canonica, nomeProgramma()) || (!programma.isEmpty() && contieneFile(canonica, programma))
           || contieneFile(canonica, nomeLog());
}

bool eliminaForzato(const QString& cartella)
{
    if (cartella.isEmpty())
        return false;
    // Never through a link: one at the folder's place, or anywhere below, goes as a link.
    const esito::Esito<void> tolto = files::removeTree(cartella);
    if (!tolto.ok())
        qCInfo(lcInstaller) << "a data folder not removed whole:" << tolto.fault().text;
    return tolto.ok();
}

void eliminaCartelleDati(const QString& programma, const QStringList& nomi)
{
    for (const QString& nome : nomi) {
        const QString percorso = files::resolveCase(unisci(programma, nome));
        const QFileInfo fi(percorso);
        if (fi.isSymLink() || fi.isDir())
            eliminaForzato(percorso);
    }
}

} // namespace installer
