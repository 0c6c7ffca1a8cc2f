/*
 * Edits a text file of name=value lines: reads it whole, changes the list of lines in memory and
 * writes it back whole. Writing and removing an entry share one reader, one entry parser and one
 * writer, and keep nothing between calls, so each call starts from the file as it then stands.
 * Comments and section headings are carried over, while the split drops empty lines.
 */
#include "installer/apppaths.h"

#include "platform/shell.h"
#include "platform/sostituzione.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace installer::apppaths {

namespace {

QStringList righe()
{
    QFile f(shell::appPathsFile());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool salva(const QStringList& righe)
{
    const QString percorso = shell::appPathsFile();
    if (!QDir().mkpath(QFileInfo(percorso).absolutePath()))
        return false;
    QByteArray testo;
    for (const QString& r : righe)
        testo += r.toUtf8() + '\n';
    return files::replaceWhole(percorso, testo).ok();
}

// The entry's name when the line is an entry, otherwise empty.
QString nomeDi(const QString& riga)
{
    const QString t = riga.trimmed();
    if (t.startsWith(QLatin1Char('#')) || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('[')))
        return {};
    const qsizetype uguale = t.indexOf(QLatin1Char('='));
    // A sign at position 0 leaves no name, so "=x" is no entry, and neither is a line without the
    // sign (-1); "a = b" gives "a".
    return uguale <= 0 ? QString() : t.left(uguale).trimmed();
}

bool valido(const QString& testo)
{
    for (const QChar c : testo) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace

bool scrivi(const QString& nome, const QString& valore)
{
    // An equals sign in the name is refused because nomeDi cuts at the first one: "a=b" would read
    // back as "a". A newline is a control character and would split the entry in two.
    if (nome.trimmed().isEmpty() || nome.contains(QLatin1Char('=')) || !valido(nome) || !valido(valore))
        return false;
    QStringList tutte = righe();
    const QString nuova = nome.trimmed() + QLatin1Char('=') + valore;
    bool messa = false;
    // The loop goes on after a match, so duplicates of the name get the new value too.
    for (QString& r : tutte) {
        if (nomeDi(r).compare(nome.trimmed(), Qt::CaseInsensitive) == 0) {
            r = nuova;
            messa = true;
        }
    }
    if (!messa)
        tutte << nuova;
    return salva(tutte);
}

bool rimuovi(const QString& nome, const QString& valore)
{
    const QStringList tutte = righe();
    QStringList resto;
    bool tolta = false;
    for (const QString& r : tutte) {
        const QString n = nomeDi(r);
        // Unlike the name, the value is compared with regard to case.
        if (n.compare(nome.trimmed(), Qt::CaseInsensitive) == 0
            && r.mid(r.indexOf(QLatin1Char('=')) + 1).trimmed() == valore.trimmed()) {
            tolta = true;
            continue;
        }
        resto << r;
    }
    if (tolta && !salva(resto))
        return false;
    return shell::appPath(nome) != valore.trimmed() || valore.trimmed().isEmpty();
}

} // namespace installer::apppaths
