/*
 * Sets the category's threshold at warning, so info messages stay silent by default.
 */
#include "generator/traccia.h"

namespace generator {
Q_LOGGING_CATEGORY(lcGenerator, "vo.generator", QtWarningMsg)
}
