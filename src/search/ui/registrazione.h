#pragma once
// Registers the key-search windows with the main window's registry. The program's
// main() calls it before start-up.

void registraFinestreRicerca();

// The print selection RicercaStampa and the country catalogue StampaPaese; called by
// registraFinestreRicerca.
void registraFinestreStampa();
