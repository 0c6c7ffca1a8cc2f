#include "updater/modulomain.h"

#include "platform/cp1252.h"
#include "platform/files.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace updater {

namespace {

bool haControllo(const QString& s)
{
    for (const QChar ch : s)
        if (ch.category() == QChar::Other_Control)
            return true;
    return false;
}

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
    if (percorso.startsWith(QLatin1Char('/')) || percorso.startsWith(QLatin1Char('\\')))
        return QString();
    QString p = percorso;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parti = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parti.isEmpty() || letteraUnita(parti.first()))
        return QString();
    for (const QString& parte : parti)
        if (parte == QLatin1String(".") || parte == QLatin1String(".."))
            return QString();
    return parti.join(QLatin1Char('/'));
}

DestinazioneRisolta RisolviDestinazione(const QString& percorso)
{
    static const QString kAppPath = QStringLiteral("<AppPath>");
    DestinazioneRisolta d;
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
    const bool finale = resto.endsWith(QLatin1Char('\\')) || resto.endsWith(QLatin1Char('/'));
    // After the token: separators (one or more), then a path that stays below the folder.
    qsizetype inizio = 0;
    while (inizio < resto.size() && (resto.at(inizio) == QLatin1Char('\\') || resto.at(inizio) == QLatin1Char('/')))
        ++inizio;
    const QString senza = resto.mid(inizio);
    QString relativo;
    if (!senza.isEmpty()) {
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
    const qsizetype inizio = at + etichetta.size();
    const qsizetype fine = testo.indexOf(QLatin1String("\r\n"), inizio);
    return fine < 0 ? testo.mid(inizio) : testo.mid(inizio, fine - inizio);
}

QString daAnsi(const QByteArray& testo) { return cp1252::decodifica(testo); }

QByteArray inAnsi(const QString& testo) { return cp1252::codifica(testo); }

namespace {

// Writes what `fonte` yields (a piece at a time; an empty piece ends, false fails) to a
// new file beside `percorso`, then renames it over `percorso`.
template <class Fonte> bool scriviAccanto(const QString& percorso, mode_t modoNuovo, Fonte fonte, int* errore = nullptr)
{
    int ultimo = 0;
    auto segna = [&ultimo] {
        if (ultimo == 0)
            ultimo = errno;
    };
    const QByteArray destinazione = QFile::encodeName(percorso);
    mode_t modo = modoNuovo;
    struct stat st;
    if (::stat(destinazione.constData(), &st) == 0)
        modo = st.st_mode & 07777;
    QByteArray temporaneo;
    int fd = -1;
    for (int i = 0; i < 100 && fd < 0; ++i) {
        temporaneo = destinazione + ".tmp" + QByteArray::number(::getpid()) + '-' + QByteArray::number(i);
        fd = ::open(temporaneo.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modo);
        if (fd < 0 && errno != EEXIST) {
            if (errore)
                *errore = errno;
            return false;
        }
    }
    if (fd < 0)
        return false;
    bool ok = true;
    for (;;) {
        QByteArray pezzo;
        if (!fonte(pezzo)) {
            ok = false;
            break;
        }
        if (pezzo.isEmpty())
            break;
        const char* p = pezzo.constData();
        qsizetype resta = pezzo.size();
        while (ok && resta > 0) {
            const ssize_t n = ::write(fd, p, size_t(resta));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n < 0)
                    segna();
                else
                    ultimo = ENOSPC;
                ok = false;
            } else {
                p += n;
                resta -= n;
            }
        }
        if (!ok)
            break;
    }
    if (ok && (::fchmod(fd, modo) != 0 || ::fsync(fd) != 0)) {
        segna();
        ok = false;
    }
    if (::close(fd) != 0) {
        if (ok)
            segna();
        ok = false;
    }
    if (ok && std::rename(temporaneo.constData(), destinazione.constData()) != 0) {
        segna();
        ok = false;
    }
    if (!ok)
        ::unlink(temporaneo.constData());
    if (errore)
        *errore = ok ? 0 : ultimo;
    return ok;
}

} // namespace

bool scriviFileSicuro(const QString& percorso, const QByteArray& dati)
{
    bool dato = false;
    return scriviAccanto(percorso, 0644, [&](QByteArray& pezzo) {
        if (!dato)
            pezzo = dati;
        dato = true;
        return true;
    });
}

bool senzaSpazio(int errore) { return errore == ENOSPC || errore == EDQUOT; }

bool copiaFileSicura(const QString& da, const QString& a, int* errore)
{
    if (errore)
        *errore = 0;
    QFile sorgente(da);
    if (!sorgente.open(QIODevice::ReadOnly))
        return false;
    struct stat st;
    const mode_t modo = ::stat(QFile::encodeName(da).constData(), &st) == 0 ? (st.st_mode & 0777) : 0644;
    return scriviAccanto(
        a, modo,
        [&](QByteArray& pezzo) {
            pezzo = sorgente.read(1 << 20);
            return sorgente.error() == QFileDevice::NoError;
        },
        errore);
}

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
        if (c == QLatin1Char('\r') && i + 1 < n && testo.at(i + 1) == QLatin1Char('\n'))
            ++i;
        inizio = i + 1;
    }
    if (inizio < n)
        out.append(testo.mid(inizio));
    return out;
}

} // namespace updater
