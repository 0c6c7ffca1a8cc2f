#pragma once
// Registers the personal-list window with the main window (called by the program's
// main() before start-up).

void registraFinestreListaPers();
