#pragma once
// How much a result may cost the program in memory, and the reads that never keep one.
//
// A record set reads every row when it opens (it keeps no statement open between
// calls), so a statement whose result is larger than memory (a saved query that joins a
// table with itself without a condition, from a catalogue or a structure template)
// would end the program with no word. A set whose rows pass the budget below fails to
// open instead, with the kind TooLarge and words that give the budget, and the rows it
// had read are given back. What a set costs is counted as it is read: a slot per value,
// the text or bytes a value holds, the set's own bookkeeping per row.
//
// The default budget is 2,000,000 rows or 512 MiB (536,870,912 bytes) counted so,
// whichever comes first. Measured on a 20,000-blank catalogue (the largest the data
// package and the benchmarks build): the longest set the program reads there is
// QCOMPARATIVI read whole, 111,750 rows (58 MB); the biggest is QRICERCA read whole as
// a dynaset, 81,553 rows and 113 MB. The budget is 18 times the one and 4.5 times the
// other, and below what a common machine can give a program.

#include "platform/engine.h"

#include <QVariant>

namespace db {

struct RecordsetBudget {
    qint64 rows = 0;
    qint64 bytes = 0;
};
// The budget of every record set opened from now on, on any thread. Tests set it small;
// a budget with a zero (or a negative) part restores the default of that part.
void setRecordsetBudget(RecordsetBudget budget);
RecordsetBudget recordsetBudget();
// Rows read into record sets since the process started, a set's rows counted as they
// are read (also those of a set that then failed): what a step read, for the tests.
qint64 recordsetRowsRead();

// What one statement may make SQLite do while it runs, whatever its caller does with its
// rows. A record set's budget above is counted as rows are read, but a statement that
// sorts, groups or removes duplicates (ORDER BY, GROUP BY, DISTINCT, UNION) builds its
// whole result inside SQLite before the first row: a saved query that joins a table with
// itself three times without a condition and is sorted would take gigabytes before the
// set read one row. So SQLite's own work is bounded where it does it, on every
// connection and thread: every few thousand of its steps the engine looks at the
// statement being stepped, and stops it past the budget below. It then fails with the
// kind TooLarge and words that give the budget (the same kind a set past its budget
// has). A statement that writes, stopped inside the engine's transaction, takes the
// transaction with it, as a full disk does (Conn::transactionLost).
//
// - memory: how much SQLite's heap may grow while the statement runs (its sorts,
//   groupings, duplicate checks and temporary results are kept in memory). Counted on
//   SQLite's heap as a whole: a statement of another thread that grows it at the same
//   time counts too, which can only stop a statement beside one past the budget. The
//   default is 256 MiB: with what the C library keeps beside each piece, a statement
//   stopped there has taken some 400 MB of the machine.
// - steps: SQLite's steps (its virtual machine's instructions) of a statement nobody
//   waits for: those run while an UnattendedStatements lives on their thread (start-up's
//   checks, the structure merge's check of a template's queries), which would otherwise
//   keep the program from starting however long they run. The default is 2,000 million
//   (some seconds to some tens of seconds: a hundred million steps a second or more).
//   A statement someone waits for (a window's) has no bound of steps.
//
// The engine's own upkeep (compaction, rebuilding the text indexes, the integrity
// check) is not bounded: its work follows the size of the file, which the program keeps.
struct StatementBudget {
    qint64 memory = 0;
    qint64 steps = 0;
};
// The budget of every statement started from now on, on any thread. Tests set it
// small; a budget with a zero (or a negative) part restores the default of that part.
void setStatementBudget(StatementBudget budget);
StatementBudget statementBudget();

// The most any one statement made SQLite do since the last reset, sampled as the budget
// is checked: what the program's own statements need, against the budget above.
StatementBudget statementWorkPeak();
void resetStatementWorkPeak();

// While one lives, the statements started on its thread are ones nobody waits for:
// bounded in steps too (see StatementBudget). Scopes nest.
class UnattendedStatements {
public:
    UnattendedStatements();
    ~UnattendedStatements();
    UnattendedStatements(const UnattendedStatements&) = delete;
    UnattendedStatements& operator=(const UnattendedStatements&) = delete;
};

// Whether a table name, a saved select query or a select's text has a row. It reads at
// most one (a check that needs no more never reads a whole result); the fault when the
// statement cannot be run.
Esito<bool> hasRows(Database& database, const QString& source);

// Reads a table name, a saved select query or a select's text as a record set of it
// would and keeps nothing: the fault (kind TooLarge) when such a set would pass the
// budget, and the fault of the statement when it cannot be run or read.
Esito<void> fitsRecordset(Database& database, const QString& source);

namespace detail {

// What the rows of one set cost, counted against the budget read when it is made.
class RowCost {
public:
    // `rowids`: the base rows' rowids a row of the set keeps beside its values.
    explicit RowCost(int rowids);
    // The bytes the values of the row being read take, packed as the set keeps them.
    void hold(qint64 bytes) { m_bytes += bytes; }
    // The row read whole: false when the set now passes the budget, with the fault in
    // *err.
    bool endRow(Fault* err);

private:
    qint64 m_perRow;
    RecordsetBudget m_budget;
    qint64 m_rows = 0;
    qint64 m_bytes = 0;
};

// The bytes a value read as `v` takes in a record set (engine_recordset.cpp).
qint64 packedBytes(const QVariant& v);

} // namespace detail
} // namespace db
