#pragma once
// Jet's text rules, shared by the collation, LIKE and find: letters compare without
// regard to case (accented ones included, é = É but é <> e), and punctuation and
// space sort before digits, digits before letters.

#include <QString>

#include <optional>

struct sqlite3;

namespace db::text {

// Three-way compare of two UTF-8 texts in Jet order.
int compareUtf8(const char* a, int na, const char* b, int nb);
int compare(const QString& a, const QString& b);

// Jet LIKE: * any run, ? one character, # one digit, [abc] [a-z] [!abc] a set.
// Letters match without regard to case, by the same rules as compare(). The empty pattern
// matches the empty text alone, and a blank at the end counts. A set ends at its first
// "]", so "[]" stands for no character and "[!]" for any one; a "[" that no "]" closes
// is the character itself. In SQL a Null on either side gives Null.
bool like(const QString& pattern, const QString& value);

// The texts, in the order compare() gives, among which lie all the values the LIKE
// `pattern` matches, when the pattern starts with a literal: lower <= value, and value <
// upper when `upper` is not empty. A condition on these bounds, beside the LIKE, lets the
// database read a range of an index instead of every value. Nothing when the pattern
// starts with a wildcard.
struct LikeRange {
    QString lower, upper;
};
std::optional<LikeRange> likeRange(const QString& pattern);

// The text with every character folded as like() and compare() fold it before they
// compare letters; the SQL function jet_fold() does the same. The LIKE "*x*" of a value
// holds exactly when fold(x) is a substring of fold(value), x holding no wildcard.
QString fold(const QString& value);

// Version of the text order above. Every database file carries the version its text
// indexes were built with; a file with an older (or no) version has its text indexes
// rebuilt when it is opened. Raise it with every change to compareUtf8's order.
inline constexpr int kCollationVersion = 1;

// Registers the JET collation, Jet's like() and jet_fold() on a connection.
bool registerOn(sqlite3* handle);

} // namespace db::text
