#pragma once
// Registers the accessory windows with the main window's registry. The program's
// main() calls it before start-up.

void registraFinestreAccessori();
