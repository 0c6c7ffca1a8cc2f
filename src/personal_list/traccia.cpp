/*
 * Defines the personal list's log category, silent below warnings unless enabled.
 */
#include "personal_list/traccia.h"

namespace listapers {
Q_LOGGING_CATEGORY(lcPersonalList, "vo.personal_list", QtWarningMsg)
}
