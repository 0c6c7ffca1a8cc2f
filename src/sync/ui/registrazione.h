#pragma once
// Registers the synchronisation's windows (called by the program's main() before
// start-up).

void registraFinestreSincronia();
