#pragma once
// A step that would hold a window still for longer than a blink (a read of thousands of
// rows, a document's save), run on a thread of its own while the window's events run.

#include <functional>

namespace aparte {

// Runs `lavoro` on a thread of its own and calls `eventi` on this thread about every
// 20 ms until it has ended (then joins it). The work gets what it needs by value or from
// objects no event touches meanwhile, never a record set or a connection of this
// thread; the caller keeps its window from closing while it waits here.
void esegui(const std::function<void()>& lavoro, const std::function<void()>& eventi);

// The events a run lets run while it works or waits (its `eventi`): the windows repaint
// and answer the window manager, but the user's input (keys, clicks, the window
// manager's close) stays queued until the run has ended, so that nothing the user does
// meanwhile starts another command inside this one or takes the run's window away.
void eventiSenzaInput();

// At a run's end: the input held back meanwhile reaches its windows at the next events.
// (Qt's X11 loop wakes for new events, not for those it held: without this, the keys
// typed during the run would wait for the next event to come.)
void riprendiInput();

} // namespace aparte
