#pragma once
// The trace of skipped steps as a test sees it: while a RaccoltaTraccia lives, every
// message of the program's own categories (vo.*) is kept here and reaches no output;
// any other message goes on to the handler that was there before.

#include <QString>
#include <QStringList>

class RaccoltaTraccia {
public:
    RaccoltaTraccia();
    // Puts the handler and the filter rules back as they were.
    ~RaccoltaTraccia();
    RaccoltaTraccia(const RaccoltaTraccia&) = delete;
    RaccoltaTraccia& operator=(const RaccoltaTraccia&) = delete;

    // Turns every vo.* category on, as QT_LOGGING_RULES="vo.*=true" does.
    static void accendi();
    // Whether the environment already asks for a trace (then "off by default" cannot
    // be checked).
    static bool chiestaDaFuori();

    // Everything kept, as "category: text".
    QStringList tutte() const;
    // The texts kept in one category.
    QStringList di(const char* categoria) const;
    void svuota();
};
