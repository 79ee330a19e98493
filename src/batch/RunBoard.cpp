#include "batch/RunBoard.h"

#include "automation/AutomationFactory.h"
#include "core/PathRules.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

namespace zarododi {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto IdleInterval = 50ms;
constexpr auto AbortRepeatInterval = 2s;

// The time the file was last written; nothing when there is no such file.
std::optional<fs::file_time_type> lastWriteTime(const std::string& path)
{
    std::error_code ec;
    const auto time = fs::last_write_time(PathFromUtf8(path), ec);
    return ec ? std::nullopt : std::optional<fs::file_time_type>(time);
}

// Removes the file when it was written since `before` (or made, when there was none then).
void removeResultWrittenSince(const std::string& path, const std::optional<fs::file_time_type>& before)
{
    const auto now = lastWriteTime(path);
    if (now && now != before) {
        std::error_code ec;
        fs::remove(PathFromUtf8(path), ec);
    }
}

double secondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The plan puts a workbook before the one whose result replaces its source; workers running side by side must
// keep that order too.
std::vector<std::optional<std::size_t>> earlierReplacedSources(const std::vector<WorkItem>& items)
{
    std::vector<std::optional<std::size_t>> replaced = SourcesReplacedByResults(items);
    for (std::size_t i = 0; i < replaced.size(); ++i)
        if (replaced[i] && *replaced[i] > i)
            replaced[i].reset();
    return replaced;
}

} // namespace

RunBoard::RunBoard(const RunPlan& plan, const WorkbookRunner& run, const RunSettings& settings)
    : plan_(plan), run_(run), settings_(settings), waitsFor_(earlierReplacedSources(plan.items)),
      state_(plan.items.size(), State::Waiting), message_(plan.items.size()), timedOut_(plan.items.size(), false),
      abandoned_(plan.items.size(), false), startedAt_(plan.items.size()), abortedAt_(plan.items.size()),
      runningOn_(plan.items.size())
{
}

bool RunBoard::ended(State state)
{
    return state == State::Succeeded || state == State::Failed || state == State::Interrupted;
}

void RunBoard::workAndReportOnCallingThread(RunObserver& observer)
{
    while (const auto i = takeNext()) {
        reportPass(observer);
        runWorkbook(*i);
        reportPass(observer);
    }
}

void RunBoard::workOnThreadsAndReport(RunObserver& observer)
{
    const std::size_t count = std::min(std::max<std::size_t>(settings_.jobs, 1), plan_.items.size());
    std::vector<std::thread> threads;
    try {
        for (std::size_t w = 0; w < count; ++w) {
            {
                std::lock_guard lock(mutex_);
                ++activeWorkers_;
            }
            try {
                threads.emplace_back([this] {
                    work();
                    {
                        std::lock_guard lock(mutex_);
                        --activeWorkers_;
                    }
                    changed_.notify_all();
                });
            } catch (...) {
                std::lock_guard lock(mutex_);
                --activeWorkers_;
                throw;
            }
        }
        while (!reportPass(observer)) {
            observer.idle();
            std::unique_lock lock(mutex_);
            if (activeWorkers_ > 0)
                changed_.wait_for(lock, IdleInterval);
        }
    } catch (...) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (auto& thread : threads)
            thread.join();
        throw;
    }
    for (auto& thread : threads)
        thread.join();
}

void RunBoard::finish(RunObserver& observer)
{
    bool undone = false;
    for (std::size_t i = 0; i < plan_.items.size(); ++i) {
        if (state_[i] == State::Waiting) {
            const WorkbookOutcome outcome{
                WorkbookStatus::Interrupted,
                stopRequested_ ? InterruptedMessages::NotStarted : InterruptedMessages::AfterFailure, 0};
            observer.workbookEnded(i, plan_.items[i], outcome);
        }
        undone = undone || state_[i] == State::Waiting || state_[i] == State::Interrupted;
    }
    if (undone && stopRequested_)
        throw RunInterrupted();
    if (stoppedAt_) {
        const WorkbookFailure& failure = failures_.back();
        throw RunFailure(failure.message, failure.item, *stoppedAt_);
    }
    if (!failures_.empty())
        throw RunFailure(failures_, succeeded_);
}

void RunBoard::work()
{
    while (const auto i = takeNext())
        runWorkbook(*i);
}

std::optional<std::size_t> RunBoard::takeNext()
{
    std::size_t i = 0;
    {
        std::unique_lock lock(mutex_);
        if (stopped() || next_ >= plan_.items.size())
            return std::nullopt;
        i = next_++;
        if (const auto before = waitsFor_[i])
            changed_.wait(lock, [&] { return stop_ || ended(state_[*before]); });
        if (stopped())
            return std::nullopt;
        state_[i] = State::Running;
        startedAt_[i] = Clock::now();
        runningOn_[i] = std::this_thread::get_id();
    }
    changed_.notify_all();
    return i;
}

void RunBoard::runWorkbook(std::size_t i)
{
    const WorkItem& item = plan_.items[i];
    std::optional<std::string> failure;
    std::string note;
    const std::optional<fs::file_time_type> targetBefore = lastWriteTime(item.target);
    try {
        MakeTargetFolder(plan_, item);
        note = run_(item.source, item.target, plan_.libraryPath, plan_.macro, plan_.arguments);
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "The workbook ended with an unknown error";
    }
    {
        std::lock_guard lock(mutex_);
        WorkbookOutcome outcome;
        outcome.seconds = secondsBetween(startedAt_[i], Clock::now());
        // A workbook that was aborted never counts as done, even if it got to its end meanwhile: a result it
        // stored before it was stopped goes, so that no target stands as if it were a result.
        if (abandoned_[i] || timedOut_[i])
            removeResultWrittenSince(item.target, targetBefore);
        if (abandoned_[i]) {
            state_[i] = State::Interrupted;
            outcome.status = WorkbookStatus::Interrupted;
            outcome.message = InterruptedMessages::Abandoned;
        } else {
            if (timedOut_[i])
                failure = TimeoutMessage(settings_.timeoutSeconds);
            state_[i] = failure ? State::Failed : State::Succeeded;
            if (failure) {
                message_[i] = *failure;
                outcome.status = WorkbookStatus::Failed;
                outcome.message = *failure;
                // No workbook starts after a failure; those before it that are still running finish.
                stop_ = stop_ || !settings_.keepGoing;
            } else {
                message_[i] = note;
                outcome.message = std::move(note);
            }
        }
        endedQueue_.emplace_back(i, std::move(outcome));
    }
    changed_.notify_all();
}

bool RunBoard::reportPass(RunObserver& observer)
{
    std::unique_lock lock(mutex_);
    std::vector<std::thread::id> toAbort;
    if (settings_.stop && settings_.stop->level() != StopLevel::None)
        takeStopRequest(settings_.stop->level(), toAbort);
    takeOverruns(toAbort);

    std::vector<std::pair<std::size_t, WorkbookOutcome>> endings;
    endings.swap(endedQueue_);
    std::vector<std::pair<Event, std::size_t>> events;
    while (!stoppedAt_) {
        if (reportedDone_ < reportedStarted_ && ended(state_[reportedDone_])) {
            const std::size_t i = reportedDone_++;
            if (state_[i] == State::Interrupted)
                continue;
            if (state_[i] == State::Succeeded) {
                events.emplace_back(Event::Finished, i);
                ++succeeded_;
                continue;
            }
            failures_.push_back({i, plan_.items[i], message_[i]});
            if (!settings_.keepGoing) {
                stoppedAt_ = i;
                stop_ = true;
                changed_.notify_all();
                break;
            }
            events.emplace_back(Event::Failed, i);
            continue;
        }
        if (reportedStarted_ < plan_.items.size() && state_[reportedStarted_] != State::Waiting) {
            events.emplace_back(Event::Started, reportedStarted_++);
            continue;
        }
        break;
    }
    const bool finished = activeWorkers_ == 0 && events.empty() && toAbort.empty() && endings.empty();

    // Under the lock: the worker cannot have gone on to its next workbook meanwhile.
    for (const auto thread : toAbort)
        AbortAutomationOnThread(thread);
    lock.unlock();
    for (const auto& [i, outcome] : endings)
        observer.workbookEnded(i, plan_.items[i], outcome);
    for (const auto& [event, i] : events) {
        const WorkItem& item = plan_.items[i];
        if (event == Event::Started)
            observer.workbookStarted(i, item);
        else if (event == Event::Finished)
            observer.workbookFinished(i, item, message_[i]);
        else
            observer.workbookFailed(i, item, message_[i]);
    }
    return finished;
}

// Under the lock: whether a workbook may still start. A stop request is taken here too, so that a worker that
// ends a workbook right after the request starts no other before the reporting thread polls it.
bool RunBoard::stopped()
{
    if (!stop_ && settings_.stop && settings_.stop->level() != StopLevel::None) {
        stopRequested_ = true;
        stop_ = true;
    }
    return stop_;
}

// Under the lock. Finish: no workbook starts any more. Abandon: the workbooks under way are aborted as well
// (again every AbortRepeatInterval while they go on) and count as interrupted whatever they reach.
void RunBoard::takeStopRequest(StopLevel level, std::vector<std::thread::id>& toAbort)
{
    if (!stopRequested_ || !stop_) {
        stopRequested_ = true;
        stop_ = true;
        changed_.notify_all();
    }
    if (level != StopLevel::Abandon)
        return;
    const auto now = Clock::now();
    for (std::size_t i = 0; i < plan_.items.size(); ++i) {
        if (state_[i] != State::Running || (abandoned_[i] && now - abortedAt_[i] < AbortRepeatInterval))
            continue;
        abandoned_[i] = true;
        abortedAt_[i] = now;
        toAbort.push_back(runningOn_[i]);
    }
}

// Under the lock: marks the workbooks running past the time limit as timed out and notes their threads.
void RunBoard::takeOverruns(std::vector<std::thread::id>& toAbort)
{
    if (settings_.timeoutSeconds <= 0)
        return;
    const auto limit = std::chrono::duration<double>(settings_.timeoutSeconds);
    const auto now = Clock::now();
    for (std::size_t i = 0; i < plan_.items.size(); ++i) {
        if (state_[i] != State::Running || now - startedAt_[i] <= limit || abandoned_[i])
            continue;
        // Aborted again while it goes on: an abort that came while the worker was between two office processes
        // found nothing to end.
        if (timedOut_[i] && now - abortedAt_[i] < AbortRepeatInterval)
            continue;
        timedOut_[i] = true;
        abortedAt_[i] = now;
        toAbort.push_back(runningOn_[i]);
    }
}

} // namespace zarododi
