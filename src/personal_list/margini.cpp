/*
 * Turns the margin texts of the label sheet into numbers and back, and reads and stores them in
 * the settings row. numeroMargine decides what counts as a margin; testoDopoUscita uses it to keep
 * or replace what was typed. salvaMargini stores the texts without checking them, so the caller
 * has to do that first.
 */
#include "personal_list/margini.h"
#include "personal_list/traccia.h"

#include "core/controllipdf.h"
#include "platform/engine.h"
#include "platform/files.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace listapers {

namespace {

QLocale formatoFrancese()
{
    QLocale l(QLocale::French, QLocale::France);
    // No grouping in either direction: 1234.5 is written 1234,5, and a grouped number is not read.
    l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return l;
}

} // namespace

std::optional<double> numeroMargine(const QString& testo, double massimo)
{
    // The shape is checked here rather than left to the locale, which also takes words
    // such as "inf" and "nan".
    static const QRegularExpression forma(QStringLiteral("^[+-]?(\\d+(,\\d*)?|,\\d+)([eE][+-]?\\d+)?$"));
    const QString t = testo.trimmed();
    if (!forma.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = formatoFrancese().toDouble(t, &ok);
    // A text such as 1e400 has the right shape but no finite value, so the shape alone is not
    // enough.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    // Both ends are allowed: with a maximum of 258, -20 and 258 pass and 300 does not. Without a
    // finite maximum the lower bound is not applied either.
    if (std::isfinite(massimo) && (v < MargineMinimo || v > massimo))
        return std::nullopt;
    return v;
}

QString testoMargine(double valore) { return formatoFrancese().toString(valore, 'g', 15); }

QString testoDopoUscita(const QString& testo, double valore, double massimo)
{
    QString t = testo;
    // So 2.5 is kept as 2,5, while 1.234,5 becomes 1,234,5, which is no number, and gives way to
    // `valore`.
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    if (numeroMargine(t, massimo))
        return t;
    return testoMargine(valore);
}

QVariant leggiMargine(db::Recordset* opzioni, const char* campo)
{
    // Without a current row there is nothing to read.
    if (!opzioni || opzioni->eof() || opzioni->bof())
        return QVariant();
    return opzioni->value(QString::fromLatin1(campo));
}

bool salvaMargini(db::Recordset* opzioni, const QString& sinistro, const QString& superiore)
{
    if (!opzioni || opzioni->eof() || opzioni->bof() || !opzioni->edit())
        return false;
    if (opzioni->setValue(QStringLiteral("MARGINE_SX"), sinistro)
        && opzioni->setValue(QStringLiteral("MARGINE_Sup"), superiore) && opzioni->update())
        return true;
    qCInfo(lcPersonalList) << "the label margins not saved:" << opzioni->lastError();
    // Drops the pending edit, so that one margin is not kept without the other.
    opzioni->cancelUpdate();
    return false;
}

QString percorsoBindellini() { return files::below(QStringLiteral("\\STAMPE\\Bindellini.PDF")); }

bool controlliBindellini(const QString& percorsoPdf, const QString& percorsoAcrobat)
{
    return controllipdf::documentoEliminatoLettoreEConferma(percorsoPdf, percorsoAcrobat);
}

} // namespace listapers
