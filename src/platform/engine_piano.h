#pragma once
// The plan SQLite chooses for a statement: the steps it reports (the detail of EXPLAIN
// QUERY PLAN), in its order, without running the statement. For the program's own
// checks of how the database would read a statement of its own; nullopt when the
// statement cannot be prepared (the fault is the connection's lastFault()). The plan is
// made against the structure the file has now.

#include "platform/engine.h"

#include <QStringList>

#include <optional>

namespace db {

std::optional<QStringList> queryPlan(Database& db, const QString& sqliteSql);

} // namespace db
