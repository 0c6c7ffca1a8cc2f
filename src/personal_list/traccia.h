#pragma once
// The personal list's trace of the steps it skipped: a label's picture passed over, the
// competitors' firms not read, the margins not saved. Off by default and written
// nowhere; QT_LOGGING_RULES="vo.personal_list.info=true" turns it on.

#include <QLoggingCategory>

namespace listapers {
Q_DECLARE_LOGGING_CATEGORY(lcPersonalList)
}
