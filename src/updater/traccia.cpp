/*
 * Defines the updater's logging category, with warnings as the lowest level enabled by default.
 */
#include "updater/traccia.h"

namespace updater {
Q_LOGGING_CATEGORY(lcUpdater, "vo.updater", QtWarningMsg)
}
