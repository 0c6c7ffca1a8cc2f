#pragma once
// The updater's trace of the steps it skipped or that failed it: a file skipped or not
// installed and why, a step of the undo that failed, the key file or a line of it not
// read (named by its number: a line may hold a setting's value). Off by default and
// written nowhere; QT_LOGGING_RULES="vo.updater.info=true" turns it on.

#include <QLoggingCategory>

namespace updater {
Q_DECLARE_LOGGING_CATEGORY(lcUpdater)
}
