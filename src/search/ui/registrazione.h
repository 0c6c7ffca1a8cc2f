#pragma once
// Registers the key-search windows with the main window's registry. The program's
// main() calls it before start-up.

void registraFinestreRicerca();
