/*
 * Turns a setup folder into an installed program. leggiPacchetto reads Setup.lst into a Pacchetto;
 * installa checks the destination, then creates folders, copies the programs, and writes the key
 * file, icon, desktop entry and install log before it registers the program. Two records grow side
 * by side: Fatto holds what this run made and is undone on failure, while RegistroInstallazione
 * holds what the uninstaller must remove later. A new step that makes a file has to add it to
 * both, after it has succeeded.
 */
#include "installer/setup.h"
#include "installer/traccia.h"

#include "installer/apppaths.h"
#include "installer/cartelle.h"
#include "installer/immagini.h"
#include "installer/lingue.h"
#include "installer/registro.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "platform/sostituzione.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace installer {

namespace {

// A refusal of what was asked (a bad list, a folder that cannot be used).
esito::Fault rifiuto(const QString& testo) { return esito::Fault::said(testo); }
// A file or folder that could not be read or written.
esito::Fault guastoFile(const QString& testo) { return esito::Fault::said(testo, esito::ErrorKind::Io); }

// The key file, the desktop entry and the install log are all made of lines, so a line break
// inside a value would start a new entry. Tabs and other control characters are refused too; an
// empty text passes.
bool senzaControlli(const QString& t)
{
    for (const QChar c : t) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString datiUtente()
{
    QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative value is ignored, as the XDG base directory rules ask, and the default under the
    // home folder is used.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

// What a run has made so far, undone in reverse on failure.
struct Fatto {
    QStringList file;
    QStringList cartelle; // outermost first

    void annulla() const
    {
        // Files go before folders because rmdir takes only empty ones, and the folders go in
        // reverse so that the innermost is first. A failure is traced and the rest is still tried.
        for (auto it = file.crbegin(); it != file.crend(); ++it)
            if (!QFile::remove(*it))
                qCInfo(lcInstaller) << "a file of the failed setup not removed:" << *it;
        for (auto it = cartelle.crbegin(); it != cartelle.crend(); ++it)
            if (!QDir().rmdir(*it))
                qCInfo(lcInstaller) << "a folder of the failed setup not removed:" << *it;
    }
};

esito::Esito<void> scriviFile(const QString& codice, const QString& percorso, const QByteArray& contenuto)
{
    // Both values go into one arg call, which does not rescan what it inserts, so a "%2" inside
    // the path stays as it is.
    if (const esito::Esito<void> scritto = files::replaceWhole(percorso, contenuto); !scritto.ok())
        return guastoFile(testoSetup(codice, TestoSetup::NonScriveMotivo).arg(percorso, scritto.fault().text));
    return {};
}

} // namespace

// The language is found before the list is opened, so that even an unreadable list is reported in
// it. Lines without a key, comments and unknown keys are skipped. A repeated single key keeps its
// last value, while Programma and Dato lines add up.
esito::Esito<Pacchetto> leggiPacchetto(const QString& cartellaSetup)
{
    const QString codice = linguaSetup(cartellaSetup);
    QFile f(unisci(cartellaSetup, QStringLiteral("Setup.lst")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return guastoFile(testoSetup(codice, TestoSetup::ListaIlleggibile).arg(f.fileName()));
    Pacchetto pacchetto;
    Pacchetto* p = &pacchetto;
    for (const QString& riga : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString t = riga.trimmed();
        // The first "=" separates, so a value may contain more of them.
        const qsizetype uguale = t.indexOf(QLatin1Char('='));
        if (t.startsWith(QLatin1Char('#')) || uguale <= 0)
            continue;
        const QString k = t.left(uguale).trimmed();
        const QString v = t.mid(uguale + 1).trimmed();
        if (k == QLatin1String("Lingua"))
            p->lingua = v;
        else if (k == QLatin1String("Relise"))
            p->relise = v;
        else if (k == QLatin1String("Server.IP"))
            p->serverIp = v;
        else if (k == QLatin1String("Server.Port"))
            p->serverPorta = v;
        else if (k == QLatin1String("Server.HostName"))
            p->serverHost = v;
        else if (k == QLatin1String("Programma") || k == QLatin1String("Dato")) {
            // The names are later joined to the media and program folders, so one bad name refuses
            // the whole list before anything is copied.
            if (!files::isSafeName(v))
                return rifiuto(testoSetup(codice, TestoSetup::ListaNomeErrato).arg(v));
            (k == QLatin1String("Programma") ? p->programmi : p->dati) << v;
        }
    }
    // The language becomes part of the software id, and the desktop entry and the registration
    // both point at the copy of nomeProgramma(), so neither can be missing. Release and server
    // values may be empty.
    if (p->lingua.isEmpty() || !p->programmi.contains(nomeProgramma()))
        return rifiuto(testoSetup(codice, TestoSetup::ListaIncompleta).arg(f.fileName()));
    return pacchetto;
}

QString cartellaPredefinita()
{
    // The effective user decides, so a setup started through sudo also offers /opt.
    if (::geteuid() == 0)
        return QStringLiteral("/opt/Vostrel");
    return QDir::homePath() + QStringLiteral("/Vostrel");
}

QString percorsoVoceMenu() { return datiUtente() + QStringLiteral("/applications/vostrel-tessaro02.desktop"); }

// With Lingua=FRA the first value is "Vostrel_FRA", the id from which linguaInstallata later tells
// the language.
QVector<QPair<QString, QString>> vociChiavi(const Pacchetto& p)
{
    return {
        {QStringLiteral("Application.Name"), QStringLiteral("Vostrel_") + p.lingua},
        {QStringLiteral("Application.Relise"), p.relise},
        {QStringLiteral("Application.FileName"), nomeProgramma()},
        {QStringLiteral("Server.IP"), p.serverIp},
        {QStringLiteral("Server.Port"), p.serverPorta},
        {QStringLiteral("Server.HostName"), p.serverHost},
    };
}

// The whole text is built before the file is touched, so a refused entry leaves an existing key
// file as it was. A colon is refused in a name because it ends the name; in a value it is allowed.
esito::Esito<void> scriviFileChiavi(const QString& percorso, const QVector<QPair<QString, QString>>& voci,
                                    const QString& codice)
{
    QByteArray t;
    for (const auto& [nome, valore] : voci) {
        // One entry, one line: a value that could start another is never written.
        if (!senzaControlli(nome) || !senzaControlli(valore) || nome.contains(QLatin1Char(':')))
            return rifiuto(testoSetup(codice, TestoSetup::ChiaveNonRiga).arg(nome));
        // Relise=1.0.0 gives the line "@Application.Relise : 1.0.0".
        t += QByteArray("@") + nome.toLatin1() + " : " + valore.toLatin1() + "\r\n";
    }
    return scriviFile(codice, percorso, t);
}

// All refusals come before the first change on disk, so they return directly. From the creation of
// `fatto` on, every failure must return through the local `annulla`, or what was made so far stays
// behind.
esito::Esito<void> installa(const QString& cartellaSetup, const QString& destinazione)
{
    const esito::Esito<Pacchetto> pacchetto = leggiPacchetto(cartellaSetup);
    if (!pacchetto.ok())
        return pacchetto.fault();
    const Pacchetto& pk = pacchetto.value();
    const QString codice = linguaSetup(cartellaSetup);
    auto testo = [&codice](TestoSetup t) { return testoSetup(codice, t); };

    // The folder: a new or empty one, never a root or a home folder (the uninstaller
    // later deletes the data folders it finds there).
    QString dest = QDir::cleanPath(destinazione.trimmed());
    if (dest.isEmpty() || !QDir::isAbsolutePath(dest) || !senzaControlli(dest))
        return rifiuto(testo(TestoSetup::PercorsoCompleto));
    const QFileInfo fi(dest);
    if (fi.exists()) {
        if (!fi.isDir())
            return rifiuto(testo(TestoSetup::NonCartella).arg(dest));
        // Resolved first, so that a link to a home folder is judged by its target. /home/u is
        // refused because its parent is /home, while /home/u/Vostrel passes this test.
        const QString canonica = fi.canonicalFilePath();
        if (QDir(canonica).isRoot() || canonica == QFileInfo(QDir::homePath()).canonicalFilePath()
            || QFileInfo(canonica).path() == QLatin1String("/home") || canonica == QLatin1String("/home")
            || canonica == QLatin1String("/root"))
            return rifiuto(testo(TestoSetup::CartellaNonAdatta).arg(dest));
        // Hidden entries count as well, so a folder that holds nothing but a dot file is refused.
        if (!QDir(canonica).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            return rifiuto(testo(TestoSetup::NonVuota).arg(dest));
        // From here on the resolved path is used, which is the form the uninstaller compares with.
        dest = canonica;
    }
    // A registration whose program file is gone does not block a new installation.
    const QString registrato = shell::appPath(QStringLiteral("Tessaro02.exe"));
    if (!registrato.isEmpty() && QFileInfo(registrato).isFile())
        return rifiuto(testo(TestoSetup::GiaInstallato).arg(QFileInfo(registrato).absolutePath()));

    Fatto fatto;
    RegistroInstallazione log;
    // Undoes the run and hands the fault back, so that a failing step can do both in one return.
    auto annulla = [&fatto](const esito::Fault& guasto) {
        fatto.annulla();
        return guasto;
    };

    // Create the folder and any missing folder above it, remembering each.
    QStringList mancanti;
    // Climbs until a folder exists. For /opt/a/Vostrel with only /opt present, the list becomes
    // /opt/a, /opt/a/Vostrel. A destination that already exists gives an empty list, so the
    // uninstaller will not remove that folder.
    for (QString c = dest; !QFileInfo(c).exists(); c = QFileInfo(c).path())
        mancanti.prepend(c);
    for (const QString& c : mancanti) {
        if (!QDir().mkdir(c))
            return annulla(guastoFile(testo(TestoSetup::NonCrea).arg(c)));
        // Noted only after mkdir succeeded, so the undo never tries a folder this run did not
        // make.
        fatto.cartelle << c;
    }
    log.cartella = dest;
    log.cartelleCreate = fatto.cartelle;

    for (const QString& nome : pk.programmi) {
        const QString da = unisci(cartellaSetup, nome);
        const QString a = unisci(dest, nome);
        // With the rights it came with, and its owner's to read and replace it.
        if (!files::replaceWithCopy(a, da, {.added = S_IRUSR | S_IWUSR}).ok())
            return annulla(guastoFile(testo(TestoSetup::NonCopia).arg(da, dest)));
        fatto.file << a;
        log.file << a;
    }

    const QString chiavi = unisci(dest, QStringLiteral("Vostrel.cfg"));
    if (const esito::Esito<void> scritto = scriviFileChiavi(chiavi, vociChiavi(pk), codice); !scritto.ok())
        return annulla(scritto.fault());
    fatto.file << chiavi;
    log.file << chiavi;

    const QString icona = unisci(dest, nomeProgramma() + QStringLiteral(".png"));
    QByteArray png;
    QBuffer buffer(&png);
    // The image is encoded in memory first, so a failed encoding leaves no file behind.
    if (!buffer.open(QIODevice::WriteOnly) || !iconaProgramma(128).save(&buffer, "PNG")
        || !files::replaceWhole(icona, png).ok())
        return annulla(guastoFile(testo(TestoSetup::NonScrive).arg(icona)));
    fatto.file << icona;
    log.file << icona;

    // These files do not come with the setup, so they enter the log but not `fatto`. The
    // uninstaller skips those that were never made.
    for (const QString& nome : pk.dati)
        log.file << unisci(dest, nome);

    const QString programma = unisci(dest, nomeProgramma());
    const QString voce = percorsoVoceMenu();
    if (!QDir().mkpath(QFileInfo(voce).absolutePath()))
        return annulla(guastoFile(testo(TestoSetup::NonCrea).arg(QFileInfo(voce).absolutePath())));
    // One arg call fills all three places without rescanning. With chained calls, a folder name
    // containing "%2" would be taken for a placeholder.
    const QString testoVoce = QStringLiteral("[Desktop Entry]\n"
                                             "Type=Application\n"
                                             "Name=Vostrel\n"
                                             "Comment=Interactive catalogue\n"
                                             "Exec=%1\n"
                                             "Path=%2\n"
                                             "Icon=%3\n"
                                             "Terminal=false\n"
                                             "Categories=Office;\n")
                                  .arg(execDesktop(programma), valoreDesktop(dest), valoreDesktop(icona));
    if (const esito::Esito<void> scritto = scriviFile(codice, voce, testoVoce.toUtf8()); !scritto.ok())
        return annulla(scritto.fault());
    fatto.file << voce;
    // Kept apart from the File lines, because the uninstaller leaves any file outside the program
    // folder and tests this entry by rules of its own.
    log.voceMenu = voce;

    const QString percorsoLog = unisci(dest, nomeLog());
    log.file << percorsoLog;
    // The log names the registration before it exists, because it must be complete when written; a
    // registered program therefore already has its log.
    log.nomeApp = QStringLiteral("Tessaro02.exe");
    log.valoreApp = programma;
    if (const esito::Esito<void> scritto = log.scrivi(percorsoLog); !scritto.ok())
        return annulla(guastoFile(testo(TestoSetup::NonScriveMotivo).arg(percorsoLog, scritto.fault().text)));
    fatto.file << percorsoLog;

    // This comes last because `fatto` cannot undo a registration. A step added after it that can
    // fail would have to take the registration back itself.
    if (!apppaths::scrivi(log.nomeApp, programma))
        return annulla(guastoFile(testo(TestoSetup::NonRegistra).arg(shell::appPathsFile())));
    return {};
}

} // namespace installer
