#pragma once
// The country catalogue: the country list of its dialog, the country chosen in it and
// the three print queries of one country.

#include "platform/engine.h"
#include "search/querystampa.h"

#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

namespace ricerca {

// Every country with its name in the build's language, in the order of that name.
QString sqlPaesiCatalogo();

struct VocePaese {
    QString nome;
    QVariant id; // IDPAESE
};
// The countries of the list, in query order; a country whose name is Null is left out.
// Empty when the table cannot be read.
QVector<VocePaese> leggiPaesi(db::Database* d);

// The country a list designates: its selected entry when the box still shows that
// entry's text, else the entry whose text equals the typed text (letter case aside).
// Entry 0 (the empty entry), a text that names no entry, and an entry without an
// identifier are no country.
std::optional<qint64> paeseScelto(const QStringList& voci, const QVector<QVariant>& dati, int indice,
                                  const QString& testo);

// The three texts of one country: the lock-brand listing without the vehicle-key
// categories 2, 7 and 8, the vehicle-make listings with only those.
QueryStampa queryPaese(qint64 idPaese);

} // namespace ricerca
