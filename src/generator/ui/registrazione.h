#pragma once
// Registers the generator's windows (Genera, frmComparativi2) with the main window's
// registry. The program's main() calls it before start-up.

void registraFinestreGeneratore();
