/*
 * Defines the lcSync category once; its warning threshold silences info messages by default.
 */
#include "sync/traccia.h"

namespace sinc {
Q_LOGGING_CATEGORY(lcSync, "vo.sync", QtWarningMsg)
}
