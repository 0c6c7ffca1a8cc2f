#pragma once
// The accessories' trace of the steps they skipped: a list left unfilled, a picture page
// or a picture passed over. Off by default and written nowhere;
// QT_LOGGING_RULES="vo.accessories.info=true" turns it on.

#include <QLoggingCategory>

namespace accessori {
Q_DECLARE_LOGGING_CATEGORY(lcAccessories)
}
