/*
 * Gives the shared wording of statuses and time limits, and prepares target folders for a run.
 */
#include "batch/RunTerms.h"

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
    // Interrupted comes here through its break, so the function returns a word on every path.
    return "interrupted";
}

std::string TimeoutMessage(double timeoutSeconds)
{
    // A stream writes 30 as "30" and 2.5 as "2.5", where std::to_string would give "30.000000".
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

} // namespace zarododi
