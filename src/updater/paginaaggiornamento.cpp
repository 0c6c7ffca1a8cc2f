/*
 * Builds the form data of the update question and turns the manifest that answers it into a
 * FileCollection and its header values. LeggiFileUpdate decodes the saved reply and hands it to
 * LeggiTestoUpdate, which walks the lines strictly forward through a Lettore. Fields are found by
 * their position, so each record must consume its full number of lines even when it is then
 * dropped. Numbers, dates and Booleans go through parsers that return nullopt on bad text, and
 * that decides whether a record is added.
 */
#include "updater/paginaaggiornamento.h"

#include "platform/files.h"
#include "updater/modulomain.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

namespace updater {

QString DatiModulo(const QString& software, const QString& relise)
{
    // The text becomes cp1252 bytes before it is percent-encoded, so "ñ" is sent as %F1 and not as
    // the UTF-8 pair %C3%B1.
    return QStringLiteral("software=") + QString::fromLatin1(inAnsi(software).toPercentEncoding())
           + QStringLiteral("&relise=") + QString::fromLatin1(inAnsi(relise).toPercentEncoding());
}

namespace {

std::optional<double> numeroDecimale(const QString& testo)
{
    // Both digit groups may be empty, so the next test demands at least one digit: ",5" and "7."
    // are numbers, "." and the empty text are not. A single decimal sign is allowed, which refuses
    // "1.234,5".
    static const QRegularExpression forma(QStringLiteral("^\\s*([+-]?)(\\d*)(?:[.,](\\d*))?\\s*$"));
    const auto m = forma.match(testo);
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return std::nullopt;
    const QString t = m.captured(1) + (m.capturedLength(2) ? m.captured(2) : QStringLiteral("0")) + QLatin1Char('.')
                      + (m.capturedLength(3) ? m.captured(3) : QStringLiteral("0"));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

std::optional<qint32> numeroIntero(const QString& testo)
{
    const auto v = numeroDecimale(testo);
    if (!v)
        return std::nullopt;
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(*v);
    // Tested while still a double, because converting a value outside the range of qint32 is
    // undefined behaviour.
    if (r < double(std::numeric_limits<qint32>::min()) || r > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(r);
}

std::optional<bool> booleano(const QString& testo)
{
    const QString t = testo.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Any number but zero is true: "-1" gives true, "0,0" gives false.
    const auto v = numeroDecimale(testo);
    if (!v)
        return std::nullopt;
    return *v != 0.0;
}

std::optional<QDateTime> data(const QString& testo)
{
    // Both patterns keep the time in groups 4 to 6, so the code after the branches serves either
    // form. Only the first three groups change order.
    static const QRegularExpression dmy(
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    static const QRegularExpression ymd(
        QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[\\sT]+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    int g = 0, m = 0, a = 0;
    QRegularExpressionMatch r = dmy.match(testo);
    if (r.hasMatch()) {
        g = r.captured(1).toInt();
        m = r.captured(2).toInt();
        a = r.captured(3).toInt();
        // The turn is at 30: "29" becomes 2029 and "30" becomes 1930. A year of four digits is
        // left alone.
        if (r.capturedLength(3) == 2)
            a += a < 30 ? 2000 : 1900; // two-digit years as the regional settings read them
    } else {
        r = ymd.match(testo);
        if (!r.hasMatch())
            return std::nullopt;
        a = r.captured(1).toInt();
        m = r.captured(2).toInt();
        g = r.captured(3).toInt();
    }
    const QDate d(a, m, g);
    // QDate refuses days such as 31/02. The second test refuses four-digit years below 100, such
    // as "0050", which QDate would accept.
    if (!d.isValid() || a < 100)
        return std::nullopt;
    QTime t(0, 0);
    // Without a time the group is empty and midnight stands; without seconds they count as 0. A
    // time such as 25:00 refuses the whole date.
    if (r.capturedLength(4)) {
        t = QTime(r.captured(4).toInt(), r.captured(5).toInt(), r.capturedLength(6) ? r.captured(6).toInt() : 0);
        if (!t.isValid())
            return std::nullopt;
    }
    return QDateTime(d, t);
}

namespace {

// The manifest's lines, read one at a time; past the end, nothing more.
class Lettore {
public:
    explicit Lettore(const QString& testo) : righe_(righe(testo)) {}
    bool leggi(QString& linea)
    {
        if (prossima_ >= righe_.size())
            return false;
        linea = righe_.at(prossima_++);
        return true;
    }

private:
    QStringList righe_;
    qsizetype prossima_ = 0;
};

// A file name in the Temp folder: no separator, nothing that could leave the folder.
bool nomeSemplice(const QString& nome) { return files::isSafeName(nome); }

} // namespace

void LeggiTestoUpdate(const QString& testo, FileCollection& ElencoFile, IntestazioneManifesto& t)
{
    // Emptied before the first test, so a return at any later point leaves only the records added
    // by this call.
    ElencoFile.Clear();
    Lettore l(testo);
    QString linea;
    if (!l.leggi(linea) || !linea.contains(QLatin1String("@UPD_NX OK")))
        return;
    for (int i = 2; i <= 3; ++i)
        if (!l.leggi(linea))
            return;

    QString* testa[] = {&t.NomeAggiornamento, &t.ReliseAggiornamento, &t.DescrizioneAggiornamento,
                        &t.SocietaAggiornamento, &t.DimensioneAggiornamento};
    const char* etichette[] = {"Name: ", "Relise: ", "Description: ", "Company: ", "Size: "};
    for (int i = 0; i < 5; ++i) {
        if (!l.leggi(linea))
            return;
        *testa[i] = LeggiValore(linea, QLatin1String(etichette[i]));
    }
    if (!l.leggi(linea) || !l.leggi(linea)) // line 9 ignored; line 10 is current
        return;

    // note[b] is filled until the line holding fini[b], so the two arrays must keep the same
    // order: the Italian notes end at "Msg_ENG:", the French ones at "@File".
    QString* note[] = {&t.MessaggioITA, &t.MessaggioENG, &t.MessaggioTED, &t.MessaggioSPA, &t.MessaggioFRA};
    const char* fini[] = {"Msg_ENG:", "Msg_TED:", "Msg_SPA:", "Msg_FRA:", "@File"};
    for (int b = 0; b < 5; ++b) {
        QStringList blocco;
        bool fine = true;
        while (!linea.contains(QLatin1String(fini[b]))) {
            blocco.append(linea);
            if (!l.leggi(linea)) {
                fine = false;
                break;
            }
        }
        *note[b] = blocco.join(QLatin1String("\r\n"));
        // Tested after the block is stored, so notes cut short by the end of the text are kept as
        // far as they go.
        if (!fine)
            return;
        // The line that ends the French notes is the first file record's header.
        if (b < 4 && !l.leggi(linea))
            return;
    }

    // File records, each followed by its sub-file records.
    while (linea.contains(QLatin1String("@File_"))) {
        // The 6 is the length of "@File_": "@File_3" gives 3. That number also builds the marker
        // "@SubFile_3_" and selects the file the sub-files are added to.
        const auto n = numeroIntero(linea.mid(linea.indexOf(QLatin1String("@File_")) + 6));
        QString v[6];
        const char* campi[] = {"Name: ", "Type: ", "Size: ", "Date: ", "Source: ", "Destination: "};
        for (int i = 0; i < 6; ++i) {
            if (!l.leggi(linea))
                return;
            v[i] = LeggiValore(linea, QLatin1String(campi[i]));
        }
        const auto dimensione = numeroIntero(v[2]);
        const auto quando = data(v[3]);
        const QString sorgente = percorsoRelativoSicuro(v[4]);
        // The source is stored as written, not in the converted form of sorgente, so one with a
        // backslash is refused here even though percorsoRelativoSicuro would accept it.
        if (dimensione && quando && nomeSemplice(v[0]) && !sorgente.isEmpty() && !v[4].contains(QLatin1Char('\\')))
            ElencoFile.Add(v[0], v[1], *dimensione, *quando, v[4], v[5]);

        if (!l.leggi(linea))
            return;
        const QString marcatore = QStringLiteral("@SubFile_%1_").arg(n.value_or(0));
        // Sub-file headers do not contain "@File_", so a line that matches neither marker ends
        // both loops and with them the reading.
        while (linea.contains(marcatore)) {
            QString s[10];
            const char* sotto[] = {"Name: ",        "Type: ",   "Size: ",      "Date: ",        "Destination: ",
                                   "DLLRegister: ", "Backup: ", "Overwrite: ", "ImportQuery: ", "ImportTable: "};
            for (int i = 0; i < 10; ++i) {
                if (!l.leggi(linea))
                    return;
                s[i] = LeggiValore(linea, QLatin1String(sotto[i]));
            }
            const auto sDim = numeroIntero(s[2]);
            const auto sData = data(s[3]);
            std::optional<bool> flag[5];
            bool flagOk = true;
            // s[5] to s[9] hold the flags in the order of Add's last five arguments. One that
            // cannot be read drops the sub-file, but its ten lines have been consumed and the next
            // record still lines up.
            for (int i = 0; i < 5; ++i) {
                flag[i] = booleano(s[5 + i]);
                flagOk = flagOk && flag[i].has_value();
            }
            FileClass* f = n ? ElencoFile.Item(*n) : nullptr;
            // A name or destination the install refuses stays listed: the install then
            // fails whole instead of leaving the file out unseen.
            if (f && sDim && sData && flagOk)
                f->SubFile().Add(s[0], s[1], *sDim, *sData, s[4], *flag[0], *flag[1], *flag[2], *flag[3], *flag[4]);
            if (!l.leggi(linea))
                return;
        }
    }
}

void LeggiFileUpdate(const QString& percorso, FileCollection& ElencoFile, IntestazioneManifesto& testa)
{
    ElencoFile.Clear();
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // A manifest is a few kilobytes; a reply of another kind is not read whole.
    constexpr qint64 kMassimo = 16 * 1024 * 1024;
    // Reads at most 16 * 1024 * 1024 = 16777216 bytes; whatever follows is ignored.
    LeggiTestoUpdate(daAnsi(f.read(kMassimo)), ElencoFile, testa);
}

} // namespace updater
