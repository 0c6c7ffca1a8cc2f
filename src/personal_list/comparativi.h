#pragma once
// The competitor firms offered for the key labels, and the rule of their ticks.
//
// The firms come from the saved query QCOMPARATIVI in the firms' order, every firm
// with a name, the brand's own firm included: a label may show the brand's own codes
// of the same key. A firm listed with two orders is offered twice.

#include <QString>
#include <QStringList>

namespace listapers {

// How many firms a label sheet can show.
inline constexpr int MaxDitteEtichette = 4;

QString sqlDitteComparativi();

// The firms in upper case, in the order of the query; an empty list (and *letto false)
// when the database or the query cannot be read.
QStringList leggiDitteComparativi(const QString& percorsoDb, bool* letto = nullptr);

// A tick changed by the user: `spuntata` is the item's new state. Updates the number of
// ticked firms and returns false when the tick must be taken away again (four firms
// are ticked already); the count then stays at four.
bool ContaSpunta(qint16& NDitteScelte, bool spuntata);

} // namespace listapers
