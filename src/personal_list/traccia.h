#pragma once
// The personal list's trace of the steps it skipped: a row or a picture it leaves out, a statement that failed.
// Off by default and written nowhere; QT_LOGGING_RULES="vo.personal_list.info=true" turns it on.

#include <QLoggingCategory>

namespace listapers {
Q_DECLARE_LOGGING_CATEGORY(lcPersonalList)
}
