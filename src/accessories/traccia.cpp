/*
 * Defines the logging category for skipped steps; by default only warnings and worse pass.
 */
#include "accessories/traccia.h"

namespace accessori {
Q_LOGGING_CATEGORY(lcAccessories, "vo.accessories", QtWarningMsg)
}
