/*
 * Turns paths and text taken from the updater's files into forms the other steps can use. A
 * destination goes through RisolviDestinazione, which splits off the folder token, has
 * percorsoRelativoSicuro check the rest and only then places it under the program folder. A
 * refusal comes back as an empty string or as the default type Rifiutata. The text helpers cut
 * lines and labelled values out of decoded text. No function keeps state between calls, so their
 * order is free.
 */
#include "updater/modulomain.h"

#include "platform/cp1252.h"
#include "platform/files.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace updater {

namespace {

bool haControllo(const QString& s)
{
    for (const QChar ch : s)
        if (ch.category() == QChar::Other_Control)
            return true;
    return false;
}

// Looks at the first two characters alone, so "C:" and "C:x" both count and "1:" does not. The
// limit of 128 keeps to ASCII letters, as isLetter accepts letters of other scripts too.
bool letteraUnita(const QString& parte)
{
    return parte.size() >= 2 && parte.at(1) == QLatin1Char(':') && parte.at(0).unicode() < 128
           && parte.at(0).isLetter();
}

} // namespace

QString percorsoRelativoSicuro(const QString& percorso)
{
    if (percorso.isEmpty() || haControllo(percorso))
        return QString();
    // Must come before the split: SkipEmptyParts drops the empty first part, and "/etc/x" would
    // then pass as the relative path "etc/x".
    if (percorso.startsWith(QLatin1Char('/')) || percorso.startsWith(QLatin1Char('\\')))
        return QString();
    QString p = percorso;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parti = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parti.isEmpty() || letteraUnita(parti.first()))
        return QString();
    // Whole parts are compared, so "a..b" passes while "a/../b" is refused.
    for (const QString& parte : parti)
        if (parte == QLatin1String(".") || parte == QLatin1String(".."))
            return QString();
    return parti.join(QLatin1Char('/'));
}

DestinazioneRisolta RisolviDestinazione(const QString& percorso)
{
    static const QString kAppPath = QStringLiteral("<AppPath>");
    DestinazioneRisolta d;
    // Only a backslash ends the token: "<AppPath>/x" is taken whole as the token, matches nothing
    // and stays Rifiutata.
    const qsizetype barra = percorso.indexOf(QLatin1Char('\\'));
    const QString gettone = barra < 0 ? percorso : percorso.left(barra);
    if (gettone == QLatin1String("<WinDir>") || gettone == QLatin1String("<WinSysDir>")
        || gettone == QLatin1String("<ProgramFile>")) {
        d.tipo = DestinazioneRisolta::Tipo::Sistema;
        return d;
    }
    if (gettone != kAppPath)
        return d;
    const QString resto = percorso.mid(kAppPath.size());
    // Remembered here because percorsoRelativoSicuro loses a trailing separator: "<AppPath>\Dati\"
    // gives "Dati", and the "/" is put back below.
    const bool finale = resto.endsWith(QLatin1Char('\\')) || resto.endsWith(QLatin1Char('/'));
    // After the token: separators (one or more), then a path that stays below the folder.
    qsizetype inizio = 0;
    while (inizio < resto.size() && (resto.at(inizio) == QLatin1Char('\\') || resto.at(inizio) == QLatin1Char('/')))
        ++inizio;
    const QString senza = resto.mid(inizio);
    QString relativo;
    if (!senza.isEmpty()) {
        // The input is not empty here, so an empty result can only mean a refusal.
        relativo = percorsoRelativoSicuro(senza);
        if (relativo.isEmpty())
            return d;
    }
    d.tipo = DestinazioneRisolta::Tipo::Programma;
    if (relativo.isEmpty())
        d.percorso = finale ? files::programFolder() + QLatin1Char('/') : files::programFolder();
    else
        d.percorso = files::below(finale ? relativo + QLatin1Char('/') : relativo);
    return d;
}

QString RisolviPercorso(const QString& percorso)
{
    const DestinazioneRisolta d = RisolviDestinazione(percorso);
    return d.tipo == DestinazioneRisolta::Tipo::Programma ? d.percorso : QString();
}

QString LeggiValore(const QString& testo, const QString& etichetta)
{
    const qsizetype at = testo.indexOf(etichetta);
    if (at < 0 || etichetta.isEmpty())
        return QString();
    // In "Size: 120\r\n" the label takes 6 characters, so the value runs from 6 to the CR at 9. A
    // lone LF does not end it.
    const qsizetype inizio = at + etichetta.size();
    const qsizetype fine = testo.indexOf(QLatin1String("\r\n"), inizio);
    return fine < 0 ? testo.mid(inizio) : testo.mid(inizio, fine - inizio);
}

QString daAnsi(const QByteArray& testo) { return cp1252::decodifica(testo); }

QByteArray inAnsi(const QString& testo) { return cp1252::codifica(testo); }

bool senzaSpazio(int errore) { return errore == ENOSPC || errore == EDQUOT; }

QStringList righe(const QString& testo)
{
    QStringList out;
    qsizetype inizio = 0;
    const qsizetype n = testo.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = testo.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        out.append(testo.mid(inizio, i - inizio));
        // CR LF counts as one ending: "a\r\n\r\nb" gives "a", an empty line and "b".
        if (c == QLatin1Char('\r') && i + 1 < n && testo.at(i + 1) == QLatin1Char('\n'))
            ++i;
        inizio = i + 1;
    }
    if (inizio < n)
        out.append(testo.mid(inizio));
    return out;
}

} // namespace updater
