#pragma once
// The plan SQLite chooses for a statement: the steps it reports (the detail of EXPLAIN
// QUERY PLAN), in its order, without running the statement; and where its columns come
// from. For the program's own
// checks of how the database would read a statement of its own; nullopt when the
// statement cannot be prepared (the fault is the connection's lastFault()). The plan is
// made against the structure the file has now.

#include "platform/engine.h"

#include <QStringList>
#include <QVector>

#include <optional>

namespace db {

std::optional<QStringList> queryPlan(Database& db, const QString& sqliteSql);

// Where each column of a statement's result comes from, read the same way without
// running it: the table column it shows as it stands, with that column's declared type
// and text order (collation), or an empty `table` for a value the statement computes
// (an expression: it compares and sorts by the bytes of its text, whatever it was
// computed from). nullopt when the statement cannot be prepared.
struct ColumnOrigin {
    QString table, column, declaredType, collation;
};
std::optional<QVector<ColumnOrigin>> columnOrigins(Database& db, const QString& sqliteSql);

} // namespace db
