#pragma once

#include "batch/RunPlan.h"
#include "core/Error.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace zarododi {

// The terms a run of a plan is carried out and followed in: how a workbook ended, what a front end is told, a stop
// request, a run's failures, its settings, and the unit of work. ExecuteRun (RunExecution.h) carries a run out.

// How a workbook of a run ended. Skipped: an earlier run already made its result (the run leaves it out).
// Interrupted: the run ended before the workbook was processed, or gave it up while it was under way.
enum class WorkbookStatus { Done, Failed, Skipped, Interrupted };

// The lower-case word of a status: done, failed, skipped, interrupted.
const char* StatusWord(WorkbookStatus status);

struct WorkbookOutcome
{
    WorkbookStatus status = WorkbookStatus::Done;
    std::string message; // the engine's text of a failure, why a workbook was interrupted, a note on a result
    double seconds = 0;  // from its start to its end; 0 for a workbook never started
};

// What a front end shows while a run goes on. Every call comes on the thread that called ExecuteRun. An
// exception an observer raises ends the run: no workbook starts after it, those in progress are finished first,
// and the exception reaches the caller of ExecuteRun.
class RunObserver
{
public:
    virtual ~RunObserver() = default;
    virtual void runStarted(std::size_t /*total*/) {}
    // In source order; a workbook is reported started before it is reported finished or failed.
    virtual void workbookStarted(std::size_t /*index*/, const WorkItem& /*item*/) {}
    // In source order; note: the engine's note on the result (WorkbookRunner), empty when there is none.
    virtual void workbookFinished(std::size_t /*index*/, const WorkItem& /*item*/, const std::string& /*note*/) {}
    // A workbook failed and the run goes on (RunSettings::keepGoing); the failures are raised again at the end.
    // In source order, among the workbookFinished calls.
    virtual void workbookFailed(std::size_t /*index*/, const WorkItem& /*item*/, const std::string& /*message*/) {}
    // Called about every 50 ms while the calling thread waits for workers, so that a window can process its
    // events.
    virtual void idle() {}
    // Once for every workbook of the plan, as soon as it has ended, in the order the workbooks end (not source
    // order): done, failed, or interrupted, the last also for those the run never started.
    virtual void workbookEnded(std::size_t /*index*/, const WorkItem& /*item*/, const WorkbookOutcome& /*outcome*/) {}
};

// How far a request to stop a run goes.
enum class StopLevel : int {
    None = 0,
    Finish = 1,  // no workbook starts any more; those under way finish
    Abandon = 2, // those under way are given up as well: their offices are ended, no result of theirs is left
};

// A request to stop a run, set from anywhere (a signal handler included: setting it is a lock-free store) and
// polled by the run about every 50 ms. A request never goes back to a lower level.
class StopRequest
{
public:
    void request(StopLevel level)
    {
        int current = level_.load();
        while (current < static_cast<int>(level) && !level_.compare_exchange_weak(current, static_cast<int>(level))) {
        }
    }
    StopLevel level() const { return static_cast<StopLevel>(level_.load()); }

private:
    std::atomic<int> level_{0};
    static_assert(std::atomic<int>::is_always_lock_free);
};

// A run that a StopRequest ended before all its workbooks were done.
class RunInterrupted : public Error
{
public:
    RunInterrupted() : Error("The run was interrupted") {}
};

// The messages of workbooks the run did not process.
namespace InterruptedMessages {
inline constexpr const char* NotStarted = "not started: the run was interrupted";
inline constexpr const char* Abandoned = "given up while under way: the run was interrupted";
inline constexpr const char* AfterFailure = "not started: the run stopped at a failed workbook";
} // namespace InterruptedMessages

// One workbook that failed: its position in the plan, the workbook and the engine's text.
struct WorkbookFailure
{
    std::size_t index = 0;
    WorkItem item;
    std::string message;
};

// A failure during a run: the engine's text, the workbook it failed on and how many were done before. A run
// that kept going past failures raises the first one, with every failure in source order and the number of
// workbooks that succeeded.
class RunFailure : public Error
{
public:
    RunFailure(const std::string& message, WorkItem item, std::size_t done)
        : Error(message), item_(item), done_(done), failures_{{done, std::move(item), message}}
    {
    }
    RunFailure(std::vector<WorkbookFailure> failures, std::size_t succeeded)
        : Error(failures.at(0).message), item_(failures.at(0).item), done_(succeeded), failures_(std::move(failures))
    {
    }
    const WorkItem& item() const { return item_; }
    std::size_t done() const { return done_; }
    const std::vector<WorkbookFailure>& failures() const { return failures_; }

private:
    WorkItem item_;
    std::size_t done_;
    std::vector<WorkbookFailure> failures_;
};

// How a run is carried out.
struct RunSettings
{
    // The number of workers, each running one workbook at a time. 0: one worker, which is the calling thread
    // itself (a time limit or a stop request moves it to a thread of its own, as the calling thread then watches
    // it). N >= 1: N workers, each on a thread of its own. The observer is always called on the calling thread.
    // Whether an office process is reused across workbooks is the installed engine's choice.
    std::size_t jobs = 0;
    // Go on after a failed workbook and raise the failures at the end, instead of stopping at the first.
    bool keepGoing = false;
    // A workbook that runs longer fails, and the engine's objects of its worker are aborted (the office process
    // behind them is killed). 0: no limit.
    double timeoutSeconds = 0;
    // When set, the run polls it: Finish starts no further workbook, Abandon also aborts those under way. The
    // workbooks not done are reported as interrupted, and the run raises RunInterrupted at its end (after a
    // RunFailure's reports, instead of the RunFailure).
    const StopRequest* stop = nullptr;
};

// The text of a workbook that overran the time limit.
std::string TimeoutMessage(double timeoutSeconds);

// In folder mode, creates the folder of the item's target with its missing parents. A folder that cannot be
// made is not reported here: saving the result into it fails then.
void MakeTargetFolder(const RunPlan& plan, const WorkItem& item);

// The unit of work, RunMacroOnWorkbook by default; replaceable for tests. It returns the engine's note on the
// result (empty when there is none), which becomes the message of a done workbook; a runner that returns nothing
// has no notes.
class WorkbookRunner
{
public:
    using Function =
        std::function<std::string(const std::string& source, const std::string& target, const std::string& library,
                                  const std::string& macro, const std::string& parameters)>;

    WorkbookRunner() = default;
    template <class F>
    requires std::is_invocable_v<F&, const std::string&, const std::string&, const std::string&, const std::string&,
                                 const std::string&>
    WorkbookRunner(F run)
    {
        using Result = std::invoke_result_t<F&, const std::string&, const std::string&, const std::string&,
                                            const std::string&, const std::string&>;
        if constexpr (std::is_void_v<Result>)
            run_ = [run](const auto&... arguments) mutable {
                run(arguments...);
                return std::string();
            };
        else
            run_ = std::move(run);
    }

    explicit operator bool() const { return static_cast<bool>(run_); }
    std::string operator()(const std::string& source, const std::string& target, const std::string& library,
                           const std::string& macro, const std::string& parameters) const
    {
        return run_(source, target, library, macro, parameters);
    }

private:
    Function run_;
};

} // namespace zarododi
