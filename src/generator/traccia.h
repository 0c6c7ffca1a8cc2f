#pragma once
// The document generator's trace of the steps it skipped: a picture that is missing, a
// row that no page can select. Off by default and written nowhere;
// QT_LOGGING_RULES="vo.generator.info=true" turns it on.

#include <QLoggingCategory>

namespace generator {
Q_DECLARE_LOGGING_CATEGORY(lcGenerator)
}
