#pragma once
// xdbsql: opens a catalogue database through the engine layer, exactly as the
// catalogue program does, and runs SQL on it.
//
//   xdbsql DATABASE "SQL"     one statement (or the name of a saved query)
//   xdbsql DATABASE           statements from standard input, one per line
//   xdbsql --queries DATABASE the saved queries with their stored SQL text
//   xdbsql --tables DATABASE  the tables with their fields (name, type code, size)
//
// A select prints a header of column names and one line per row, tab-separated, each
// row as it is read (a result of any size is printed in constant memory); anything else
// prints the number of rows it changed. Each statement runs in its own transaction,
// rolled back when it fails.

#include <QString>
#include <QStringList>

class QTextStream;

namespace xdbsql {

enum class Kind { Select, Action };

// Whether a statement reads rows or changes them, from its text: SELECT, TRANSFORM
// and PRAGMA read (the engine runs only the pragmas that read), unless a SELECT makes
// a table (SELECT ... INTO); a leading PARAMETERS declaration is skipped.
Kind classify(const QString& sql);

// The whole program; args exclude the program name. Returns the exit code.
int run(const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err);

} // namespace xdbsql
