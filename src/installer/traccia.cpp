/*
 * Defines the installer's logging category, silent below warnings unless enabled.
 */
#include "installer/traccia.h"

namespace installer {
Q_LOGGING_CATEGORY(lcInstaller, "vo.installer", QtWarningMsg)
}
