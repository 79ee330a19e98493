#pragma once

#include "batch/RunTerms.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zarododi {

// The state of one execution of a plan, shared by its workers and by the thread that reports to the observer
// (the calling thread of ExecuteRun). A worker takes the next workbook that may start, runs it and records how
// it ended; the reporting passes on what happened in source order, watches stop requests and time limits, and
// counts the results. With one worker that is the calling thread itself, the two alternate on that thread.
class RunBoard
{
public:
    RunBoard(const RunPlan& plan, const WorkbookRunner& run, const RunSettings& settings);

    // Runs every workbook on the calling thread, reporting after each step.
    void workAndReportOnCallingThread(RunObserver& observer);

    // Runs the workers (settings.jobs of them, at least one), each on a thread of its own, and reports on the
    // calling thread until they have all ended. An exception the observer raises stops the workers; it is raised
    // again once they have ended.
    void workOnThreadsAndReport(RunObserver& observer);

    // Called once the work has ended: reports the workbooks that never started as interrupted, then raises
    // RunInterrupted when a stop request left any workbook undone, else RunFailure for the failures.
    void finish(RunObserver& observer);

private:
    enum class State { Waiting, Running, Succeeded, Failed, Interrupted };
    enum class Event { Started, Finished, Failed };
    using Clock = std::chrono::steady_clock;

    static bool ended(State state);

    // A worker's loop: takes and runs workbooks until none may start any more.
    void work();
    // The next workbook to run, marked running; nothing once the run stops or every workbook was taken.
    std::optional<std::size_t> takeNext();
    // Runs the workbook and records how it ended.
    void runWorkbook(std::size_t index);

    // Passes on to the observer what happened since the last pass, after taking a stop request and aborting the
    // workbooks over their time. True when the workers have ended and there was nothing left to pass on.
    bool reportPass(RunObserver& observer);
    bool stopped();
    void takeStopRequest(StopLevel level, std::vector<std::thread::id>& toAbort);
    void takeOverruns(std::vector<std::thread::id>& toAbort);

    const RunPlan& plan_;
    const WorkbookRunner& run_;
    const RunSettings& settings_;
    // For each workbook, the earlier one whose source its result replaces: it starts only once that one ended.
    std::vector<std::optional<std::size_t>> waitsFor_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<State> state_;
    std::vector<std::string> message_; // written once, before the state says Failed (or Succeeded: the note)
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

} // namespace zarododi
