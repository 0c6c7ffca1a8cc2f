#pragma once
// The engine's own words for a fault, found from its code.

#include "platform/esito.h"

#include <QString>

namespace db {

// What a fault of the file is, in the engine's words for its code ("database disk
// image is malformed", "database or disk is full"): the cause a message may give beside
// the file's name, never read back out of a fault's text. Empty for a fault without a
// code (one the program found itself).
QString engineWords(const Fault& fault);

} // namespace db
