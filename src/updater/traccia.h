#pragma once
// The updater's trace of the steps it skipped: an entry of the manifest refused, a file not extracted, removed or replaced.
// Off by default and written nowhere; QT_LOGGING_RULES="vo.updater.info=true" turns it on.

#include <QLoggingCategory>

namespace updater {
Q_DECLARE_LOGGING_CATEGORY(lcUpdater)
}
