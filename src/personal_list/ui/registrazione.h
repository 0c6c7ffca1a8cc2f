#pragma once
// Registers the personal-list window and the key labels' dialogs it starts (called by
// the program's main() before start-up).

void registraFinestreListaPers();
