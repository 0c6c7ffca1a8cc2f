#pragma once
// The program's windows started and ended around a test, as the tests that drive the
// program from its main window need.

// No window registered, whatever an earlier test registered: the child windows'
// factories outlive finestre::azzera, so they are emptied too.
void nessunaFinestra();

// The program ended as a test leaves it: its main window, every window and the catalogue
// closed.
void chiudiProgramma();
