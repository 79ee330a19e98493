/*
 * Carries out a run plan on the calling thread, one workbook after another in plan order, and
 * tells the observer of each step. When the settings ask for jobs, a time limit or a stop request,
 * the whole run goes to ExecuteRunOnWorkers instead. For a workbook the order is target folder,
 * start report, runner, then the report of its end.
 */
#include "batch/RunJob.h"

#include "automation/RunMacroOnWorkbook.h"
#include "batch/ParallelRun.h"
#include "core/PathRules.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <system_error>

namespace zarododi {

namespace fs = std::filesystem;

const char* StatusWord(WorkbookStatus status)
{
    switch (status) {
    case WorkbookStatus::Done:
        return "done";
    case WorkbookStatus::Failed:
        return "failed";
    case WorkbookStatus::Skipped:
        return "skipped";
    case WorkbookStatus::Interrupted:
        break;
    }
    return "interrupted";
}

void MakeTargetFolder(const RunPlan& plan, const WorkItem& item)
{
    if (!plan.folderMode)
        return;
    // The error code overload returns filesystem errors instead of throwing them, so the runner
    // still gets its turn.
    std::error_code ignored;
    fs::create_directories(PathFromUtf8(DirectoryPart(item.target)), ignored);
}

void ExecuteRun(const RunPlan& plan, RunObserver& observer, const WorkbookRunner& runner)
{
    ExecuteRun(plan, observer, runner, RunSettings{});
}

void ExecuteRun(const RunPlan& plan, RunObserver& observer, const WorkbookRunner& runner, const RunSettings& settings)
{
    // The conditional yields a temporary, which this const reference keeps alive until the
    // function returns.
    const WorkbookRunner& run = runner ? runner : WorkbookRunner(RunMacroOnWorkbook);
    // A stop request is watched by the reporting thread while a worker runs the workbooks.
    if (settings.jobs > 0 || settings.timeoutSeconds > 0 || settings.stop) {
        ExecuteRunOnWorkers(plan, observer, run, settings);
        return;
    }
    observer.runStarted(plan.items.size());
    std::vector<WorkbookFailure> failures;
    for (std::size_t i = 0; i < plan.items.size(); ++i) {
        const WorkItem& item = plan.items[i];
        MakeTargetFolder(plan, item);
        observer.workbookStarted(i, item);
        const auto started = std::chrono::steady_clock::now();
        const auto seconds = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        };
        // The try covers the runner alone: an exception from an observer is not taken for a failed
        // workbook and leaves the run.
        try {
            run(item.source, item.target, plan.libraryPath, plan.macro, plan.parameters);
        } catch (const std::exception& failure) {
            observer.workbookEnded(i, item, {WorkbookStatus::Failed, failure.what(), seconds()});
            if (!settings.keepGoing) {
                // Later workbooks still get their end report before the throw. With 5 workbooks
                // and a failure at index 2, 3 and 4 are reported as interrupted and the RunFailure
                // counts 2 as done.
                for (std::size_t rest = i + 1; rest < plan.items.size(); ++rest)
                    observer.workbookEnded(rest, plan.items[rest],
                                           {WorkbookStatus::Interrupted, InterruptedMessages::AfterFailure, 0});
                throw RunFailure(failure.what(), item, i);
            }
            failures.push_back({i, item, failure.what()});
            observer.workbookFailed(i, item, failure.what());
            continue;
        }
        observer.workbookEnded(i, item, {WorkbookStatus::Done, {}, seconds()});
        observer.workbookFinished(i, item);
    }
    // With 5 workbooks and 2 failures, 3 are counted as succeeded.
    if (!failures.empty())
        throw RunFailure(failures, plan.items.size() - failures.size());
}

} // namespace zarododi
