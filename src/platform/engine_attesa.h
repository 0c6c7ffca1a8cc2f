#pragma once
// The engine layer's wait for a lock that another program holds on a database file.

namespace db {

// How long a statement waits for a lock that another program holds on the file before
// it fails as busy: 10 seconds in the programs; tests that hold a lock from another
// process set it short. Read at the start of each wait, from any thread.
void setOtherProgramLockWait(int milliseconds);
int otherProgramLockWait();
// How many waits for another program's lock have run out since the process started: a
// step that meets a lock waits once, and the statements that follow it fail at once.
int otherProgramLockWaitsRunOut();

// On the thread of the program's windows a statement waits for another program's lock
// with the program's events running (its windows repaint); the notice is told when such
// a wait begins (true) and when it ends (false), so that the windows can show that the
// program waits. Set once, before the first connection; null tells nothing.
using OtherProgramWaitNotice = void (*)(bool waiting);
void setOtherProgramWaitNotice(OtherProgramWaitNotice notice);

} // namespace db
