#pragma once
// The search's trace of the steps it skipped: a statement of the refill refused, a row
// of the work table not copied, its own tables not rebuilt (the search then runs on the
// catalogue's), a list of criteria left unfilled, a picture not shown. Off by default
// and written nowhere; QT_LOGGING_RULES="vo.search.info=true" turns it on.

#include <QLoggingCategory>

namespace ricerca {
Q_DECLARE_LOGGING_CATEGORY(lcSearch)
}
