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

} // namespace aparte
