#pragma once
// The search's trace of the steps it skipped: a statement of the refill refused, a row of the work table not copied, a list left unfilled, a picture not read.
// Off by default and written nowhere; QT_LOGGING_RULES="vo.search.info=true" turns it on.

#include <QLoggingCategory>

namespace ricerca {
Q_DECLARE_LOGGING_CATEGORY(lcSearch)
}
