#pragma once
// The core's trace of the steps it skipped: a table, field or query of a structure merge
// not made or not removed, a table not registered, a file not removed. Off by default
// and written nowhere; QT_LOGGING_RULES="vo.core.info=true" turns it on.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCore)
