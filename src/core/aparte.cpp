#include "core/aparte.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

void aparte::esegui(const std::function<void()>& lavoro, const std::function<void()>& eventi)
{
    struct Fine {
        std::mutex mutex;
        std::condition_variable finita;
        bool fatta = false;
    } f;
    std::thread filo([&f, &lavoro] {
        lavoro();
        const std::lock_guard<std::mutex> lock(f.mutex);
        f.fatta = true;
        f.finita.notify_one();
    });
    // The bound on one wait only lets the window's events run while the work goes on.
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(f.mutex);
            if (f.finita.wait_for(lock, std::chrono::milliseconds(20), [&f] { return f.fatta; }))
                break;
        }
        if (eventi)
            eventi();
    }
    filo.join();
}

void aparte::eventiSenzaInput() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void aparte::riprendiInput()
{
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
        d->wakeUp();
}
