#pragma once
// On which threads the statements whose engine text holds a given piece ran: for the
// tests that check that a step is read off the window's thread. The statements are
// watched while the object lives.

#include "platform/engine.h"

#include <QSet>
#include <QString>
#include <QThread>

#include <mutex>

class FiliIstruzioni {
public:
    explicit FiliIstruzioni(QString testo) : finestra_(QThread::currentThreadId())
    {
        db::Database::setLogHook([this, testo = std::move(testo)](const QString& jet, const QString&) {
            if (jet.contains(testo)) {
                const std::lock_guard<std::mutex> lock(mutex_);
                sulFiloFinestra_.insert(QThread::currentThreadId() == finestra_);
            }
        });
    }
    ~FiliIstruzioni() { db::Database::setLogHook(nullptr); }
    FiliIstruzioni(const FiliIstruzioni&) = delete;
    FiliIstruzioni& operator=(const FiliIstruzioni&) = delete;

    // For the statements met: whether each ran on the thread that made this object.
    QSet<bool> sulFiloFinestra() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return sulFiloFinestra_;
    }

private:
    const Qt::HANDLE finestra_;
    mutable std::mutex mutex_;
    QSet<bool> sulFiloFinestra_;
};
