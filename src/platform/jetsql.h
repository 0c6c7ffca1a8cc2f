#pragma once
// Translation of the Jet SQL the program writes into SQLite's dialect.
//
// Token-level rewrite: [names] and "text" literals, TRUE/FALSE, &, TOP n, a closing ;,
// DELETE * FROM, #m/d/yyyy# dates, and saved queries standing in FROM like tables
// (expanded into sub-selects, recursively, each time a statement is prepared).
//
// For record sets the translator can also carry the rowid of every base table through
// each level of a plain select (no DISTINCT, GROUP BY, HAVING, aggregate or UNION) as
// hidden columns named "__rid_<TABLE>", so edits reach the right base row.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace db::jetsql {

// Text of the saved query of that name, nullopt when the name is no saved query.
using QueryLookup = std::function<std::optional<QString>(const QString& name)>;

struct Translation {
    bool ok = false;
    QString sql; // SQLite text
    QString error;
    // The error is the bound below: the saved queries would make the text too long.
    bool tooLong = false;
    // The error is the engine's refusal: a saved query read as a table begins, ends or
    // marks a transaction (transactionRefusal).
    bool refused = false;
    QStringList rowidTables; // base tables whose "__rid_<TABLE>" column the top select carries (upper case)
};

inline const char* hiddenPrefix() { return "__rid_"; }

// How long the saved queries of one statement may make its text, in characters, all the
// expansions counted as they are written (a query that names another twice, which names
// a third twice..., doubles at each step: 32 such queries of a few words would take
// longer to write than anyone waits). The longest text of the catalogue's own statements
// is far below it (see jetsql.cpp).
constexpr qsizetype kMaxExpandedText = qsizetype(1) << 20;
// How many times the saved queries of one statement may be expanded in all: each costs
// the translation of its text, which a chain of short queries repeats without growing
// much. The catalogue's own statements expand a few dozen.
constexpr int kMaxExpansions = 1000;

Translation translate(const QString& jet, const QueryLookup& lookup, bool withRowids = false);

// The engine's words for a statement that would begin, end or mark a transaction
// (`operation`: COMMIT, SAVEPOINT...): transactions are the engine's own.
QString transactionRefusal(const QString& operation);

// A criteria text with every field name replaced by a parameter: used by find.
// names receives the field name of each parameter (?1 = names[0]...).
Translation translateCriteria(const QString& jet, const QStringList& fieldNames, QStringList* names);

} // namespace db::jetsql
