#pragma once
// Registers the accessory windows with the main window (called by the program's main()
// before start-up).

void registraFinestreAccessori();
