/*
 * Defines the search's logging category; by default only warnings and worse pass.
 */
#include "search/traccia.h"

namespace ricerca {
Q_LOGGING_CATEGORY(lcSearch, "vo.search", QtWarningMsg)
}
