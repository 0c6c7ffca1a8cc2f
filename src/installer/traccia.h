#pragma once
// The installer's trace of the steps it skipped: a file not copied or removed, an entry of the install log not read.
// Off by default and written nowhere; QT_LOGGING_RULES="vo.installer.info=true" turns it on.

#include <QLoggingCategory>

namespace installer {
Q_DECLARE_LOGGING_CATEGORY(lcInstaller)
}
