#pragma once
// Before a test asserts that nothing (more) happened: runs what is already queued in
// this thread's event loop (posted events, zero timers, deferred deletions), so that
// whatever the step before left in motion inside this program has happened by then.
// It replaces a fixed wait wherever the step ends its work synchronously (a cancelled
// transfer drops its reply or socket at once) and only queued events could follow.

#include <QCoreApplication>
#include <QEvent>

inline void eseguiEventiInCoda()
{
    for (int giro = 0; giro < 3; ++giro) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}
