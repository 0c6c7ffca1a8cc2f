#pragma once
// The engine layer's wait for a lock that another program holds on a database file, and
// the descriptors of a database file that the process holds beside its connections.

#include <QString>

namespace db {

// How long a statement waits for a lock that another program holds on the file before
// it fails as busy: 10 seconds in the programs; tests that hold a lock from another
// process set it short. Read at the start of each wait, from any thread.
void setOtherProgramLockWait(int milliseconds);
int otherProgramLockWait();
// How many waits for another program's lock have run out since the process started: a
// step that meets a lock waits once, and the statements that follow it fail at once.
int otherProgramLockWaitsRunOut();

// Closes a descriptor of a file that is not the engine's (a lock of the program's own on a
// database file, say) without taking the engine's locks with it: closing any descriptor of
// a file lets go of every POSIX lock the process holds on that file, SQLite's included.
// Closed at once when no connection of the process has the file open, else when the last
// one closes. A lock of its own (an open file description's) is the caller's to let go
// first. Any thread.
void closeWhenUnused(int fd);
// How many connections of the process have the file at `path` open (by device and inode).
int connectionsTo(const QString& path);
// On the thread of the program's windows a statement waits for another program's lock
// with the program's events running (its windows repaint); the notice is told when such
// a wait begins (true) and when it ends (false), so that the windows can show that the
// program waits. Set once, before the first connection; null tells nothing.
using OtherProgramWaitNotice = void (*)(bool waiting);
void setOtherProgramWaitNotice(OtherProgramWaitNotice notice);

} // namespace db
