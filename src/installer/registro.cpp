/*
 * Writes, reads and carries out the install log, a text of "Key: value" lines under a fixed
 * heading. scrivi and leggi mirror each other, so a new kind of entry needs a branch in both and a
 * step in rimuoviInstallazione. The removal first ties the log to the folder it lies in, then
 * works through files, desktop entry, registration and folders in that order, testing them against
 * that canonical folder. A file that cannot go is traced and handed to the caller's list, and the
 * work goes on.
 */
#include "installer/registro.h"
#include "installer/traccia.h"

#include "installer/apppaths.h"
#include "platform/sostituzione.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace installer {

namespace {

// leggi demands this exact text as the first line, so changing it makes logs already written
// unusable for the uninstaller.
const QString kIntestazione = QStringLiteral("Vostrel install log");

// Compares text alone, so both paths must already be in canonical form. The added slash keeps
// siblings apart: "/opt/Vostrel2" is not inside "/opt/Vostrel".
bool dentro(const QString& percorso, const QString& base)
{
    return percorso == base || percorso.startsWith(base + QLatin1Char('/'));
}

// The path with its folder part made canonical (the last part is kept as it is, so a
// link is judged by where it lies, not by where it points). Empty when the folder does
// not exist.
QString conCartellaCanonica(const QString& percorso)
{
    // With /opt/v a link to /srv/v, "/opt/v/Help.PDF" becomes "/srv/v/Help.PDF".
    const QFileInfo fi(percorso);
    const QString cartella = QFileInfo(fi.absolutePath()).canonicalFilePath();
    if (cartella.isEmpty())
        return {};
    // The root already ends in a slash; a second one would give "//name", which matches no
    // canonical path.
    return cartella == QLatin1String("/") ? QLatin1Char('/') + fi.fileName()
                                          : cartella + QLatin1Char('/') + fi.fileName();
}

// exists() follows links and is false when the target is gone; isSymLink catches that case, so a
// dangling link still counts as present.
bool esiste(const QString& percorso) { return QFileInfo(percorso).exists() || QFileInfo(percorso).isSymLink(); }

} // namespace

esito::Esito<void> RegistroInstallazione::scrivi(const QString& percorso) const
{
    QString t = kIntestazione + QLatin1Char('\n');
    t += QStringLiteral("Folder: ") + cartella + QLatin1Char('\n');
    for (const QString& c : cartelleCreate)
        t += QStringLiteral("CreateDir: ") + c + QLatin1Char('\n');
    for (const QString& x : file)
        t += QStringLiteral("File: ") + x + QLatin1Char('\n');
    if (!voceMenu.isEmpty())
        t += QStringLiteral("DesktopEntry: ") + voceMenu + QLatin1Char('\n');
    if (!nomeApp.isEmpty())
        t += QStringLiteral("AppPath: ") + nomeApp + QLatin1Char('=') + valoreApp + QLatin1Char('\n');
    // Through a temporary of ours: one a kill leaves is swept with the update's.
    return files::replaceWhole(percorso, t.toUtf8());
}

// Leaves *r untouched until the heading has matched, then resets it, so nothing of an earlier use
// survives. Values are kept untrimmed, since a path may end in a space. A repeated Folder,
// DesktopEntry or AppPath replaces the one before, while CreateDir and File accumulate.
bool RegistroInstallazione::leggi(const QString& percorso, RegistroInstallazione* r)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QStringList righe = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (righe.isEmpty() || righe.first().trimmed() != kIntestazione)
        return false;
    *r = RegistroInstallazione();
    for (const QString& riga : righe) {
        // Split at the first ": ", so a path that holds another stays whole. The heading has none
        // and is skipped below as well, which is why it is exempt from the trace.
        const qsizetype due = riga.indexOf(QStringLiteral(": "));
        if (due <= 0) {
            if (!riga.trimmed().isEmpty() && &riga != &righe.first())
                qCInfo(lcInstaller) << "a line of the install log not read:" << riga.left(80) << "in" << percorso;
            continue;
        }
        const QString chiave = riga.left(due);
        const QString valore = riga.mid(due + 2);
        if (chiave == QLatin1String("Folder"))
            r->cartella = valore;
        else if (chiave == QLatin1String("CreateDir"))
            r->cartelleCreate << valore;
        else if (chiave == QLatin1String("File"))
            r->file << valore;
        else if (chiave == QLatin1String("DesktopEntry"))
            r->voceMenu = valore;
        else if (chiave == QLatin1String("AppPath")) {
            // The first "=" ends the name: "Tessaro02.exe=/opt/a=b/Tessaro02" gives the value
            // "/opt/a=b/Tessaro02".
            const qsizetype uguale = valore.indexOf(QLatin1Char('='));
            if (uguale > 0) {
                r->nomeApp = valore.left(uguale);
                r->valoreApp = valore.mid(uguale + 1);
            }
        }
    }
    return !r->cartella.isEmpty();
}

QString valoreDesktop(const QString& testo)
{
    QString v = testo;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return v;
}

// The order of the steps matters: quoting first, then the doubling of "%", which would otherwise
// start a field code, and last the string escape over the whole. The path /opt/a$b becomes
// "/opt/a\$b" and then "/opt/a\\$b".
QString execDesktop(const QString& programma)
{
    QString q;
    for (const QChar c : programma) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            q += QLatin1Char('\\');
        q += c;
    }
    q.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return valoreDesktop(QLatin1Char('"') + q + QLatin1Char('"'));
}

// Success means that the log was usable, not that everything went; what stayed is in `rimasti`,
// which may be null.
esito::Esito<void> rimuoviInstallazione(const QString& percorsoLog, QStringList* rimasti)
{
    auto errore = [](const QString& t) { return esito::Fault::said(t); };
    RegistroInstallazione r;
    if (!RegistroInstallazione::leggi(percorsoLog, &r))
        return errore(QStringLiteral("%1 is not an install log.").arg(percorsoLog));
    // A log copied to another folder fails here, because its Folder line still resolves to the old
    // place.
    const QString base = QFileInfo(QFileInfo(percorsoLog).absolutePath()).canonicalFilePath();
    if (base.isEmpty() || QDir(base).isRoot() || QFileInfo(r.cartella).canonicalFilePath() != base)
        return errore(QStringLiteral("The install log %1 does not belong to its folder.").arg(percorsoLog));

    auto resta = [rimasti](const QString& p) {
        if (rimasti)
            *rimasti << p;
    };

    // Files, the log itself last.
    QStringList file = r.file;
    // The log may be listed as given or in resolved form; both are taken out so that it comes
    // once, at the end. A run cut short before that still has its list, and files already gone are
    // skipped.
    const QString log = conCartellaCanonica(percorsoLog);
    file.removeAll(log);
    file.removeAll(percorsoLog);
    file << log;
    for (const QString& x : file) {
        const QString p = conCartellaCanonica(x);
        if (p.isEmpty() || !esiste(p))
            continue;
        // A link to a folder passes as a file; a real folder never does, even when a File line
        // names it.
        if (!dentro(p, base) || p == base || (QFileInfo(p).isDir() && !QFileInfo(p).isSymLink())) {
            qCInfo(lcInstaller) << "a file of the install log left: not a file of the program folder" << x;
            resta(x);
            continue;
        }
        // Reached from the program folder without following a link on the way.
        if (const esito::Esito<void> tolto = files::removeFile(p, base); !tolto.ok()) {
            qCInfo(lcInstaller) << "a file of the install log left:" << x << ":" << tolto.fault().text;
            resta(x);
        }
    }

    // The desktop entry that starts this folder's program.
    if (!r.voceMenu.isEmpty() && QFileInfo::exists(r.voceMenu)) {
        static const QRegularExpression nome(QStringLiteral("^vostrel-[A-Za-z0-9_.-]*\\.desktop$"));
        const QFileInfo fi(r.voceMenu);
        bool nostra = fi.isFile() && !fi.isSymLink() && nome.match(fi.fileName()).hasMatch()
                      && QFileInfo(fi.absolutePath()).fileName() == QLatin1String("applications");
        if (nostra) {
            QFile f(r.voceMenu);
            // The Path line must equal the one installa writes for this folder, so an entry since
            // rewritten for another installation stays.
            nostra = f.open(QIODevice::ReadOnly | QIODevice::Text)
                     && QString::fromUtf8(f.readAll())
                            .split(QLatin1Char('\n'))
                            .contains(QStringLiteral("Path=") + valoreDesktop(base));
        }
        if (!nostra || !QFile::remove(r.voceMenu)) {
            qCInfo(lcInstaller) << "the desktop entry left:" << r.voceMenu
                                << (nostra ? "it cannot be removed" : "it does not start this folder's program");
            resta(r.voceMenu);
        }
    }

    // The registration, when it still names this installation.
    if (!r.nomeApp.isEmpty()) {
        // This has to run before the folders go: once the program's folder is missing, the path
        // resolves to empty and the registration would be passed over.
        const QString p = conCartellaCanonica(r.valoreApp);
        if (!p.isEmpty() && dentro(p, base) && !apppaths::rimuovi(r.nomeApp, r.valoreApp)) {
            qCInfo(lcInstaller) << "the program's registration left:" << r.nomeApp;
            resta(r.nomeApp);
        }
    }

    // Folders the setup created, innermost first, each only when empty.
    QStringList cartelle = r.cartelleCreate;
    // A folder's path is longer than its parent's, so /opt/Vostrel (12 characters) is tried before
    // /opt (4).
    std::sort(cartelle.begin(), cartelle.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& c : cartelle) {
        const QString p = QFileInfo(c).canonicalFilePath();
        if (p.isEmpty())
            continue;
        // The program folder and what the setup made above it to reach it.
        if (!dentro(p, base) && !dentro(base, p)) {
            qCInfo(lcInstaller) << "a folder of the install log left: not on the program folder's path" << c;
            resta(c);
            continue;
        }
        // Hidden files and dangling links count as contents too. Of the folders kept for not being
        // empty, just the program folder is reported.
        if (QDir(p).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (!QDir().rmdir(p)) {
                qCInfo(lcInstaller) << "a folder of the install log left: it cannot be removed" << c;
                resta(c);
            }
        } else if (p == base) {
            qCInfo(lcInstaller) << "the program folder left: it is not empty" << c;
            resta(c);
        }
    }
    return {};
}

} // namespace installer
