#pragma once
// `Main`: the program's start-up. The steps that need no window run first
// (AvvioDati, core/modulomain.h); then the main window and the child windows are
// created and placed, and the main window is shown.

#include <QString>

class Principale;

// Runs start-up on the program folder `cartellaProgramma`. Returns false when the
// program must end at once without a window (no catalogue database, another instance
// running, a catalogue busy or damaged); true when the main window is shown and the
// event loop should run.
bool Main(const QString& cartellaProgramma);

// Registers the windows of the core (about box, brand-image dialog).
void registraFinestreCore();
