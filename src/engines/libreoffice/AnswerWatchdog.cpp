/*
 * Runs one thread that waits on a condition variable for either the destructor's finished_ or the
 * time bound; the mutex guards both flags.
 */
#include "engines/libreoffice/AnswerWatchdog.h"

#include <chrono>
#include <cstdio>

namespace zarododi::lo {

AnswerWatchdog::AnswerWatchdog(std::function<void()> end, int seconds)
{
    if (seconds <= 0)
        return;
    thread_ = std::thread([this, end = std::move(end), seconds] {
        std::unique_lock lock(mutex_);
        // The predicate ignores spurious wake-ups and sees finished_ even when it was set before
        // the wait began.
        if (done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return finished_; }))
            return;
        fired_ = true;
        // The mutex is still held, so fired() and the destructor wait until end returns.
        end();
    });
}

AnswerWatchdog::~AnswerWatchdog()
{
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    done_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

bool AnswerWatchdog::fired() const
{
    std::lock_guard lock(mutex_);
    return fired_;
}

std::string OfficeStoppedAnsweringText(int seconds)
{
    char text[256];
    std::snprintf(text, sizeof text, OfficeStoppedAnsweringMessage, seconds);
    return text;
}

} // namespace zarododi::lo
