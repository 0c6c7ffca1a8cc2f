/*
 * Reads the competitor firms for the key labels from the database and keeps the count behind their
 * ticks. The two parts share no state: the caller holds both the list and the count.
 */
#include "personal_list/comparativi.h"
#include "personal_list/traccia.h"

#include "platform/engine.h"

namespace listapers {

QString sqlDitteComparativi()
{
    return QStringLiteral("SELECT DITTA, ORDINE FROM QCOMPARATIVI GROUP BY DITTA, ORDINE ORDER BY ORDINE ASC");
}

QStringList leggiDitteComparativi(const QString& percorsoDb, bool* letto)
{
    QStringList ditte;
    if (letto)
        *letto = false;
    auto aperto = db::Database::open(percorsoDb);
    if (!aperto.ok()) {
        qCInfo(lcPersonalList) << "the competitors' firms not read from" << percorsoDb
                               << ": the database cannot be opened:" << aperto.fault();
        return ditte;
    }
    auto db = std::move(aperto).value();
    auto rs = db->openRecordset(sqlDitteComparativi(), db::dbOpenSnapshot);
    if (!rs) {
        qCInfo(lcPersonalList) << "the competitors' firms not read from" << percorsoDb << ":" << db->lastError();
        return ditte;
    }
    for (; !rs->eof(); rs->moveNext()) {
        const QVariant ditta = rs->value(0);
        if (ditta.isNull() || ditta.toString().isEmpty())
            continue;
        ditte << ditta.toString().toUpper();
    }
    // Set only once the loop has run, so an empty list with true here means that no firm has a
    // name, not that the read failed.
    if (letto)
        *letto = true;
    return ditte;
}

bool ContaSpunta(qint16& NDitteScelte, bool spuntata)
{
    if (spuntata) {
        // With four ticked, a fifth returns false and leaves 4. Taking that tick away must not be
        // counted here as an untick, or the count would fall to 3.
        if (NDitteScelte >= MaxDitteEtichette)
            return false;
        ++NDitteScelte;
    } else if (NDitteScelte >= 1) {
        --NDitteScelte;
    }
    return true;
}

} // namespace listapers
