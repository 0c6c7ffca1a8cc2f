#pragma once
// Registers the windows of every subsystem with the main window's registry. main()
// calls it before start-up and then stops if a window is left without a registration;
// a test calls it to check that every menu command reaches a real window.

void registraFinestreProgramma();
