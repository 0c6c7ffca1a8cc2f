#pragma once
// The demonstration catalogue as a test fixture: the data package's own code writes it
// into a temporary program folder, at the size a test needs.

#include <QString>
#include <QTemporaryDir>

// Installs a catalogue of `profiles` key blanks into `dir` (the program folder) and
// returns that folder, or an empty string after a QWARN with the reason.
// `pictures` false writes the database alone, which is much cheaper.
QString buildFixture(QTemporaryDir& dir, int profiles = 60, bool pictures = false);

// The catalogue database of a program folder.
QString fixtureDatabase(const QString& folder);
