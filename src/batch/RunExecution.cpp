#include "batch/RunExecution.h"

#include "automation/RunMacroOnWorkbook.h"
#include "batch/RunBoard.h"

namespace zarododi {

void ExecuteRun(const RunPlan& plan, RunObserver& observer, const WorkbookRunner& runner)
{
    ExecuteRun(plan, observer, runner, RunSettings{});
}

void ExecuteRun(const RunPlan& plan, RunObserver& observer, const WorkbookRunner& runner, const RunSettings& settings)
{
    const WorkbookRunner run = runner ? runner : WorkbookRunner(RunMacroOnWorkbook);
    observer.runStarted(plan.items.size());
    if (plan.items.empty())
        return;
    RunBoard board(plan, run, settings);
    // The calling thread is the one worker unless it must watch a time limit or a stop request while the
    // worker runs.
    if (settings.jobs == 0 && settings.timeoutSeconds <= 0 && !settings.stop)
        board.workAndReportOnCallingThread(observer);
    else
        board.workOnThreadsAndReport(observer);
    board.finish(observer);
}

} // namespace zarododi
