#include "batch/ParallelRun.h"

#include "automation/AutomationFactory.h"
#include "core/PathRules.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace zarododi {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto IdleInterval = 50ms;
constexpr auto AbortRepeatInterval = 2s;

enum class State { Waiting, Running, Succeeded, Failed, Interrupted };

bool ended(State state)
{
    return state == State::Succeeded || state == State::Failed || state == State::Interrupted;
}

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

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// For each workbook, the earlier workbook whose source its result replaces: it must not start before that one
// has ended (the plan puts such a workbook first; workers running side by side must keep that order too).
std::vector<std::optional<std::size_t>> overwriteDependencies(const std::vector<WorkItem>& items)
{
    std::unordered_map<std::string, std::size_t> sourceIndex;
    for (std::size_t i = 0; i < items.size(); ++i)
        sourceIndex.emplace(PathKey(items[i].source), i);
    std::vector<std::optional<std::size_t>> dependencies(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto found = sourceIndex.find(PathKey(items[i].target));
        if (found != sourceIndex.end() && found->second < i)
            dependencies[i] = found->second;
    }
    return dependencies;
}

// What the workers and the reporting thread share, guarded by mutex.
class Board
{
public:
    Board(const RunPlan& plan, const WorkbookRunner& run, const RunSettings& settings)
        : plan_(plan), run_(run), settings_(settings), dependencies_(overwriteDependencies(plan.items)),
          state_(plan.items.size(), State::Waiting), message_(plan.items.size()), timedOut_(plan.items.size(), false),
          abandoned_(plan.items.size(), false), startedAt_(plan.items.size()), abortedAt_(plan.items.size()),
          runningOn_(plan.items.size())
    {
    }

    void work()
    {
        for (;;) {
            std::size_t i = 0;
            {
                std::unique_lock lock(mutex_);
                if (stopped() || next_ >= plan_.items.size())
                    break;
                i = next_++;
                if (const auto before = dependencies_[i])
                    changed_.wait(lock, [&] { return stop_ || ended(state_[*before]); });
                if (stopped())
                    break;
                state_[i] = State::Running;
                startedAt_[i] = Clock::now();
                runningOn_[i] = std::this_thread::get_id();
            }
            changed_.notify_all();
            const WorkItem& item = plan_.items[i];
            std::optional<std::string> failure;
            const std::optional<std::filesystem::file_time_type> targetBefore = lastWriteTime(item.target);
            try {
                MakeTargetFolder(plan_, item);
                run_(item.source, item.target, plan_.libraryPath, plan_.macro, plan_.parameters);
            } catch (const std::exception& e) {
                failure = e.what();
            } catch (...) {
                failure = "The workbook ended with an unknown error";
            }
            {
                std::lock_guard lock(mutex_);
                WorkbookOutcome outcome;
                outcome.seconds = secondsBetween(startedAt_[i], Clock::now());
                // A workbook that was aborted never counts as done, even if it got to its end meanwhile: a result
                // it stored before it was stopped goes, so that no target stands as if it were a result.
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
                    }
                }
                endedQueue_.emplace_back(i, std::move(outcome));
            }
            changed_.notify_all();
        }
        {
            std::lock_guard lock(mutex_);
            --activeWorkers_;
        }
        changed_.notify_all();
    }

    // Runs the workers and reports on the calling thread until they have all ended.
    void runAndReport(RunObserver& observer)
    {
        const std::size_t count = std::min<std::size_t>(std::max<std::size_t>(settings_.jobs, 1), plan_.items.size());
        std::vector<std::thread> workers;
        try {
            for (std::size_t w = 0; w < count; ++w) {
                {
                    std::lock_guard lock(mutex_);
                    ++activeWorkers_;
                }
                try {
                    workers.emplace_back([this] { work(); });
                } catch (...) {
                    std::lock_guard lock(mutex_);
                    --activeWorkers_;
                    throw;
                }
            }
            report(observer);
        } catch (...) {
            {
                std::lock_guard lock(mutex_);
                stop_ = true;
            }
            changed_.notify_all();
            for (auto& worker : workers)
                worker.join();
            throw;
        }
        for (auto& worker : workers)
            worker.join();
    }

    // Reports the workbooks that never started as interrupted; true when a stop request left any workbook
    // undone. Called once the workers have ended.
    bool reportUnstarted(RunObserver& observer)
    {
        bool interrupted = false;
        for (std::size_t i = 0; i < plan_.items.size(); ++i) {
            if (state_[i] == State::Waiting) {
                WorkbookOutcome outcome{
                    WorkbookStatus::Interrupted,
                    stopRequested_ ? InterruptedMessages::NotStarted : InterruptedMessages::AfterFailure, 0};
                observer.workbookEnded(i, plan_.items[i], outcome);
            }
            interrupted = interrupted || state_[i] == State::Waiting || state_[i] == State::Interrupted;
        }
        return interrupted && stopRequested_;
    }

    std::optional<std::size_t> stoppedAt() const { return stoppedAt_; }
    const std::vector<WorkbookFailure>& failures() const { return failures_; }
    std::size_t succeeded() const { return succeeded_; }

private:
    enum class Event { Started, Finished, Failed };

    void report(RunObserver& observer)
    {
        const std::size_t total = plan_.items.size();
        std::unique_lock lock(mutex_);
        for (;;) {
            std::vector<std::thread::id> overran;
            if (settings_.stop && settings_.stop->level() != StopLevel::None)
                takeStopRequest(settings_.stop->level(), overran);
            if (settings_.timeoutSeconds > 0) {
                const auto limit = std::chrono::duration<double>(settings_.timeoutSeconds);
                const auto now = Clock::now();
                for (std::size_t i = 0; i < total; ++i) {
                    if (state_[i] != State::Running || now - startedAt_[i] <= limit || abandoned_[i])
                        continue;
                    // Aborted again while it goes on: an abort that came while the worker was between two office
                    // processes found nothing to end.
                    if (timedOut_[i] && now - abortedAt_[i] < AbortRepeatInterval)
                        continue;
                    timedOut_[i] = true;
                    abortedAt_[i] = now;
                    overran.push_back(runningOn_[i]);
                }
            }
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
                if (reportedStarted_ < total && state_[reportedStarted_] != State::Waiting) {
                    events.emplace_back(Event::Started, reportedStarted_++);
                    continue;
                }
                break;
            }
            const bool finished = activeWorkers_ == 0 && events.empty() && overran.empty() && endings.empty();

            // Under the lock: the worker cannot have gone on to its next workbook meanwhile.
            for (const auto thread : overran)
                AbortAutomationOnThread(thread);
            lock.unlock();
            for (const auto& [i, outcome] : endings)
                observer.workbookEnded(i, plan_.items[i], outcome);
            for (const auto& [event, i] : events) {
                const WorkItem& item = plan_.items[i];
                if (event == Event::Started)
                    observer.workbookStarted(i, item);
                else if (event == Event::Finished)
                    observer.workbookFinished(i, item);
                else
                    observer.workbookFailed(i, item, message_[i]);
            }
            if (finished)
                return;
            observer.idle();
            lock.lock();
            if (activeWorkers_ > 0)
                changed_.wait_for(lock, IdleInterval);
        }
    }

    // Under the lock: whether a workbook may still start. A stop request is taken here too, so that a worker
    // that ends a workbook right after the request starts no other before the reporting thread polls it.
    bool stopped()
    {
        if (!stop_ && settings_.stop && settings_.stop->level() != StopLevel::None) {
            stopRequested_ = true;
            stop_ = true;
        }
        return stop_;
    }

    // Under the lock. Finish: no workbook starts any more. Abandon: the workbooks under way are aborted as well
    // (again every AbortRepeatInterval while they go on) and count as interrupted whatever they reach.
    void takeStopRequest(StopLevel level, std::vector<std::thread::id>& toAbort)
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

    const RunPlan& plan_;
    const WorkbookRunner& run_;
    const RunSettings& settings_;
    const std::vector<std::optional<std::size_t>> dependencies_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<State> state_;
    std::vector<std::string> message_; // written once, before the state says Failed
    std::vector<bool> timedOut_;
    std::vector<bool> abandoned_;
    std::vector<std::pair<std::size_t, WorkbookOutcome>> endedQueue_; // ended, not yet passed to workbookEnded
    bool stopRequested_ = false;                                      // under the lock while the workers run
    std::vector<Clock::time_point> startedAt_;
    std::vector<Clock::time_point> abortedAt_;
    std::vector<std::thread::id> runningOn_;
    std::size_t next_ = 0;
    std::size_t activeWorkers_ = 0;
    bool stop_ = false;

    // the reporting thread's own
    std::size_t reportedStarted_ = 0;
    std::size_t reportedDone_ = 0;
    std::size_t succeeded_ = 0;
    std::optional<std::size_t> stoppedAt_;
    std::vector<WorkbookFailure> failures_;
};

} // namespace

std::string TimeoutMessage(double timeoutSeconds)
{
    std::ostringstream text;
    text << "The workbook did not finish within " << timeoutSeconds
         << " seconds; it was stopped and its office process ended";
    return text.str();
}

void ExecuteRunOnWorkers(const RunPlan& plan, RunObserver& observer, const WorkbookRunner& run,
                         const RunSettings& settings)
{
    observer.runStarted(plan.items.size());
    if (plan.items.empty())
        return;
    Board board(plan, run, settings);
    board.runAndReport(observer);
    if (board.reportUnstarted(observer))
        throw RunInterrupted();
    if (const auto failed = board.stoppedAt()) {
        const WorkbookFailure& failure = board.failures().back();
        throw RunFailure(failure.message, failure.item, *failed);
    }
    if (!board.failures().empty())
        throw RunFailure(board.failures(), board.succeeded());
}

} // namespace zarododi
