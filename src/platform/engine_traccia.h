#pragma once
// The engine's trace of the steps it skipped or gave up on (a value refused, a wait for
// another program's lock that ran out, a rebuild of the text indexes left for later).
// Off by default and written nowhere; QT_LOGGING_RULES="vo.engine.info=true" turns it on.

#include <QLoggingCategory>

namespace db {
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
}
