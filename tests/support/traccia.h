#pragma once
// The trace of skipped steps as a test sees it: while a RaccoltaTraccia lives, every
// message of the program's own categories (vo.*) is kept here and reaches no output;
// any other message goes on to the handler that was there before.

#include <QString>
#include <QStringList>

#include <functional>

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

// The check every layer's trace shares: `passi` skip steps with the trace left as the
// program starts it, and nothing of vo.* may be kept; skipped when the environment asks
// for a trace. Fails the running test with what was traced.
void verificaTracciaSpenta(const std::function<void()>& passi);
