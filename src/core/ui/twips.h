#pragma once
// The catalogue's windows place their controls with the platform's twips table.
#include "platform/ui/twips.h"
