#pragma once
// Enter on a focused push button presses it, as Space does, in every window and dialog
// of the program (Qt leaves Enter to a dialog's default button only). The program's
// main() installs it once.

class QObject;

namespace tastoinvio {

// Installs the application-wide filter (once; later calls do nothing).
void installa();

// What the filter does for one key press on `destinatario`: true when it pressed a
// button (and the key is used up).
bool premi(QObject* destinatario, int tasto, bool ripetuto);

} // namespace tastoinvio
