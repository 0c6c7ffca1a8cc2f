#pragma once
// The updater's own text table, one language per build: this build carries the Spanish
// texts. Texts are taken by number, without placeholders.

#include <QString>

namespace updater {

// The language of the release notes the confirmation shows: a build constant of its
// own, which does not follow the text table.
inline constexpr const char LinguaNote[] = "ITA";

// Text `numero`: 1 to 19 as the updater has always had them, 20, the message of an
// update that failed and was undone, and 21, said beside 20 when it failed because the
// disk is full. Then what a start says of an install an earlier run left half-way: 22
// undone, 23 finished, 24 the folder could not be made whole (also after a failed
// update whose undo did not succeed), 26 its journal cannot be read; and 25, a second
// updater refused while one is at work on the folder; 27, the install waits for the
// catalogue to be closed; 28, an undo whose copy is gone (said once); 29, an install
// confirmed whose key file could not be written (the next start finishes it); 30, an
// update that failed before it changed anything (said with 21 too when the disk is
// full). An unknown number yields an empty text.
QString TestoUpdate(int numero);

} // namespace updater
