#include "batch/RunExecution.h"

#include "automation/RunMacroOnWorkbook.h"
#include "batch/RunBoard.h"
#include "core/PathRules.h"

#include <filesystem>
#include <sstream>
#include <system_error>

namespace zarododi {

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

std::string TimeoutMessage(double timeoutSeconds)
{
    std::ostringstream text;
    text << "The workbook did not finish within " << timeoutSeconds
         << " seconds; it was stopped and its office process ended";
    return text.str();
}

void MakeTargetFolder(const RunPlan& plan, const WorkItem& item)
{
    if (!plan.folderMode)
        return;
    std::error_code ignored;
    std::filesystem::create_directories(PathFromUtf8(DirectoryPart(item.target)), ignored);
}

void ExecuteRun(const RunPlan& plan, RunObserver& observer, const WorkbookRunner& runner)
{
    ExecuteRun(plan, observer, runner, RunSettings{});
}

void ExecuteRun(const RunPlan& plan, RunObserver& observer, const WorkbookRunner& runner, const RunSettings& settings)
{
    const WorkbookRunner run =
        runner ? runner
               : WorkbookRunner([](const std::string& source, const std::string& target, const std::string& library,
                                   const std::string& macro, const MacroArgumentList& arguments) {
                     return RunMacroOnWorkbook(source, target, library, macro, arguments);
                 });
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
