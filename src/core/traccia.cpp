/*
 * Defines the "vo.core" category, which by default passes only warnings and worse.
 */
#include "core/traccia.h"

Q_LOGGING_CATEGORY(lcCore, "vo.core", QtWarningMsg)
