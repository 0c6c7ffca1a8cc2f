#pragma once
// The installer's trace of the steps it skipped: a file, folder or entry the uninstaller
// leaves, a line of the install log not read, a file of a failed setup not removed. Off
// by default and written nowhere; QT_LOGGING_RULES="vo.installer.info=true" turns it on.

#include <QLoggingCategory>

namespace installer {
Q_DECLARE_LOGGING_CATEGORY(lcInstaller)
}
