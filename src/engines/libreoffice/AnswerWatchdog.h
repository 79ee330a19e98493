#pragma once

// A bound on how long the office may take to answer a call that should come back at once. After some macros the
// office can stop answering for good (a macro that closed its own library has been seen to leave a thread of the
// office holding its main lock); without a bound the run would wait for ever. Past the bound the watchdog kills
// the office process, which makes the call return with a dead office.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace zarododi::lo {

// The text of a workbook whose office the watchdog ended.
inline constexpr const char* OfficeStoppedAnsweringMessage =
    "The office stopped answering after the macro had ended and was ended after %d s; the workbook was not saved";

class AnswerWatchdog
{
public:
    // Watches from now until the object goes; past the bound, on a thread of its own, calls end (which kills the
    // office process). seconds <= 0 watches nothing.
    AnswerWatchdog(std::function<void()> end, int seconds);
    ~AnswerWatchdog();
    AnswerWatchdog(const AnswerWatchdog&) = delete;
    AnswerWatchdog& operator=(const AnswerWatchdog&) = delete;

    // True when the bound passed and end was called.
    bool fired() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    bool fired_ = false;
    std::thread thread_;
};

// The message for a watchdog bound of so many seconds.
std::string OfficeStoppedAnsweringText(int seconds);

} // namespace zarododi::lo
