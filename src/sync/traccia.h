#pragma once
// The exchange's trace of the steps it skipped: a row of a page that was not stored, an
// entry of the picture queue passed over, a deletion that names nothing it can remove.
// Off by default and written nowhere; QT_LOGGING_RULES="vo.sync.info=true" turns it on.

#include <QLoggingCategory>

namespace sinc {
Q_DECLARE_LOGGING_CATEGORY(lcSync)
}
