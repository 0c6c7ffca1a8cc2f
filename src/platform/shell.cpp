/*
 * Starts other programs on a Linux desktop and finds where they are installed. Documents go to
 * xdg-open by way of startProgram, which launches detached. The PDF reader comes from the first
 * source that answers: an override kept for the whole process, an environment variable, then
 * xdg-mime, whose desktop file id is resolved to a file in the data folders and from there to an
 * executable. A separate text file in the configuration folder maps executable names to paths.
 * Failed lookups give an empty string, and results are not cached, so each query reads its sources
 * again.
 */
#include "platform/shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

namespace shell {

namespace {

// Without a value the normal lookup runs; a value holding an empty string is itself an answer,
// meaning no reader.
std::optional<QString> g_pdfReaderOverride;

QString configHome()
{
    QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is treated as if the variable were not set, so the result does not depend
    // on the current folder.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

QStringList dataDirs()
{
    // The order is the precedence: the user's own folder comes first, so an entry there hides a
    // system one with the same id.
    QStringList dirs;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    dirs << ((!home.isEmpty() && QDir::isAbsolutePath(home)) ? home
                                                             : QDir::homePath() + QStringLiteral("/.local/share"));
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty())
        system = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& d : system.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(d))
            dirs << d;
    }
    return dirs;
}

// The .desktop file of a desktop file id ("org.gnome.Evince.desktop"). An id made of
// dash-separated parts may also live in subfolders ("kde4-okular.desktop" is
// "kde4/okular.desktop").
QString findDesktopFile(const QString& id)
{
    // Refusing a slash keeps the id a plain file name, so the search starts directly in each
    // applications folder.
    if (id.isEmpty() || id.contains(QLatin1Char('/')) || !id.endsWith(QLatin1String(".desktop")))
        return QString();
    for (const QString& dir : dataDirs()) {
        const QString apps = dir + QStringLiteral("/applications/");
        if (QFileInfo::exists(apps + id))
            return apps + id;
        QString sub = id;
        for (qsizetype i = sub.indexOf(QLatin1Char('-')); i >= 0; i = sub.indexOf(QLatin1Char('-'), i + 1)) {
            // Replacements add up from left to right: a-b-c.desktop is tried whole, then as
            // a/b-c.desktop, then as a/b/c.desktop, before the next data folder is searched.
            sub[i] = QLatin1Char('/');
            if (QFileInfo::exists(apps + sub))
                return apps + sub;
        }
    }
    return QString();
}

// The program named by an Exec line: its first word, with the desktop-entry quoting
// ("..." with \" \\ \` \$ escapes) removed.
QString firstWordOfExec(const QString& exec)
{
    QString word;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            // The character after a backslash is taken literally, so an escaped quote does not end
            // the quoting. A backslash at the very end has nothing to escape and is kept.
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                word += exec.at(++i);
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c.isSpace()) {
            // Leading spaces are skipped, and the first unquoted space after a word ends it:
            // "/opt/my app/run" %f gives /opt/my app/run.
            if (!word.isEmpty())
                break;
        } else {
            word += c;
        }
    }
    return word;
}

QString programPath(const QString& program)
{
    if (program.isEmpty())
        return QString();
    // A name with a slash must be an absolute path to an executable file, and a relative one gives
    // an empty result; a bare name is searched on PATH.
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo fi(program);
        return (fi.isAbsolute() && fi.isFile() && fi.isExecutable()) ? program : QString();
    }
    return QStandardPaths::findExecutable(program);
}

// TryExec names the program itself; Exec may start it through a wrapper.
QString programOfDesktopFile(const QString& file)
{
    // No desktop entry for the type: nothing to open (QFile warns on an empty name).
    if (file.isEmpty())
        return QString();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    bool inMainGroup = false;
    QString exec, tryExec;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Other groups, such as those for extra actions, can have an Exec of their own, so
            // each header decides anew whether the keys below it count.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("TryExec"))
            tryExec = value;
        else if (key == QLatin1String("Exec"))
            exec = value;
    }
    QString fromTryExec = programPath(tryExec);
    if (!fromTryExec.isEmpty())
        return fromTryExec;
    return programPath(firstWordOfExec(exec));
}

QString defaultPdfApplication()
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return QString();
    QProcess p;
    // Keeps error messages out of the output that is read as the id.
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/pdf")});
    // Unlike startProgram, this blocks the caller, so each wait has a limit.
    if (!p.waitForStarted(5000))
        return QString();
    if (!p.waitForFinished(5000)) {
        p.kill();
        // Lets the killed process end before p is destroyed, again with a limit.
        p.waitForFinished(1000);
        return QString();
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    // With no default registered the output is empty, value(0) gives an empty string, and the two
    // calls below pass that emptiness on.
    const QString id
        = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).trimmed();
    return programOfDesktopFile(findDesktopFile(id));
}

} // namespace

bool openDocument(const QString& path, const QString& workingDir)
{
    if (path.isEmpty())
        return false;
    // xdg-open takes no "--": keep a relative name from reading as an option.
    const QString arg = path.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + path : path;
    // A name such as -a.pdf becomes ./-a.pdf, which still means the same file relative to
    // workingDir.
    return startProgram(QStringLiteral("xdg-open"), {arg}, workingDir);
}

bool startProgram(const QString& program, const QStringList& args, const QString& workingDir)
{
    if (program.isEmpty())
        return false;
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    p.setStandardInputFile(QProcess::nullDevice());
    // A detached program is not tied to p, so it keeps running when p is destroyed on return.
    return p.startDetached();
}

QString pdfReaderPath()
{
    if (g_pdfReaderOverride)
        return *g_pdfReaderOverride;
    // Tests for presence, not content: a variable set to nothing also ends the lookup, with an
    // empty path.
    if (qEnvironmentVariableIsSet("VOSTREL_PDF_READER")) {
        const QString v = qEnvironmentVariable("VOSTREL_PDF_READER");
        return v == QLatin1String("none") ? QString() : v;
    }
    return defaultPdfApplication();
}

void setPdfReaderOverride(const std::optional<QString>& path) { g_pdfReaderOverride = path; }

QString appPath(const QString& exeName)
{
    if (exeName.trimmed().isEmpty())
        return QString();
    QFile f(appPathsFile());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Section headers are skipped like comments, so an entry counts whichever section it is
        // in.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';'))
            || line.startsWith(QLatin1Char('[')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        // The first matching name wins. The split is at the first equals sign, so later ones stay
        // in the path, which is returned without checking that it exists.
        if (line.left(eq).trimmed().compare(exeName.trimmed(), Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

QString appPathsFile() { return configHome() + QStringLiteral("/vostrel/app-paths.ini"); }

} // namespace shell
