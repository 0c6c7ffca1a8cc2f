/*
 * Decides whether a folder may be treated as an installation, and deletes data folders below one.
 * The decision is made on the canonical path, so links and dot segments are resolved before the
 * root and home tests. Deleting goes through one helper that logs a failure and returns its fault;
 * the batch collects the fault's text and goes on to the next name. The batch does not repeat the
 * installation check, so a caller has to make it first.
 */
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

// Compares whole paths, not prefixes: "/home/x" counts as a home because its parent is "/home",
// while "/home/x/app" passes unless it is the current user's home.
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
    // The canonical path is empty when the folder cannot be resolved. That has to be refused, as
    // unisci would turn an empty folder and "x" into "/x", a file at the root.
    const QString canonica = fi.canonicalFilePath();
    if (canonica.isEmpty() || QDir(canonica).isRoot() || eCartellaDiCasa(canonica))
        return false;
    return contieneFile(canonica, nomeProgramma()) || (!programma.isEmpty() && contieneFile(canonica, programma))
           || contieneFile(canonica, nomeLog());
}

namespace {

esito::Esito<void> togliCartella(const QString& cartella)
{
    if (cartella.isEmpty())
        return esito::Fault::said(QStringLiteral("no folder named"), esito::ErrorKind::Io);
    // Never through a link: one at the folder's place, or anywhere below, goes as a link.
    esito::Esito<void> tolto = files::removeTree(cartella);
    if (!tolto.ok())
        qCInfo(lcInstaller) << "a data folder not removed whole:" << tolto.fault().text;
    return tolto;
}

} // namespace

bool eliminaForzato(const QString& cartella) { return togliCartella(cartella).ok(); }

QStringList eliminaCartelleDati(const QString& programma, const QStringList& nomi)
{
    QStringList restano;
    for (const QString& nome : nomi) {
        const QString percorso = files::resolveCase(unisci(programma, nome));
        const QFileInfo fi(percorso);
        // isDir follows links, so a link whose target is gone would look like nothing at all; the
        // link test keeps it in the deletion. A plain file of that name is skipped.
        if (!fi.isSymLink() && !fi.isDir())
            continue;
        // The fault names what stays and why (the first entry that could not go).
        if (const esito::Esito<void> tolto = togliCartella(percorso); !tolto.ok())
            restano << tolto.fault().text;
    }
    return restano;
}

} // namespace installer
