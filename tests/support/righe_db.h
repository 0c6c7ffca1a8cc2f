#pragma once
// The rows a query reads, one text per row ("a|b|<null>"), for comparing tables in tests;
// a query that cannot be run gives one line with the engine's error.

#include "platform/engine.h"

#include <QStringList>

inline QStringList righe(db::Database& d, const QString& sql)
{
    QStringList out;
    auto rs = d.openRecordset(sql, db::dbOpenSnapshot);
    if (!rs)
        return {QStringLiteral("ERROR: ") + d.lastError()};
    for (bool ok = rs->moveFirst(); ok && !rs->eof(); ok = rs->moveNext()) {
        QStringList r;
        for (int i = 0; i < rs->fieldCount(); ++i)
            r << (rs->value(i).isNull() ? QStringLiteral("<null>") : rs->value(i).toString());
        out << r.join(u'|');
    }
    return out;
}
