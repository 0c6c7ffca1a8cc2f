#pragma once
// The window's events during a run, counted, and a kit whose save waits for them: for the
// tests that check that the window answers while a step runs on a thread of its own.

#include "platform/pdfkit_recording.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <mutex>

class EventiContati {
public:
    // Lets the window's events run, and counts it.
    void lascia()
    {
        QCoreApplication::processEvents();
        const std::lock_guard<std::mutex> lock(mutex_);
        ++volte_;
        cambiato_.notify_all();
    }
    int volte() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return volte_;
    }
    // Waits until the events have run once more from now.
    void attendiAltre()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const int prima = volte_;
        cambiato_.wait(lock, [&] { return volte_ > prima; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable cambiato_;
    int volte_ = 0;
};

// A kit whose save, when it runs on a thread of its own, waits until the window's events
// have run meanwhile (on the window's thread they could not), then ends as `riesce` says.
class KitSalvataggio : public pdfkit::RecordingPdfKit {
public:
    KitSalvataggio(EventiContati& eventi, bool riesce) : eventi_(eventi), riesce_(riesce) {}
    bool EndDoc() override
    {
        const bool ok = RecordingPdfKit::EndDoc();
        aParte = QThread::currentThread() != QCoreApplication::instance()->thread();
        if (aParte)
            eventi_.attendiAltre();
        return ok && riesce_;
    }
    bool aParte = false;

protected:
    EventiContati& eventi_;

private:
    bool riesce_;
};
