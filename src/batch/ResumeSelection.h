#pragma once

#include "batch/ReportRecords.h"
#include "batch/RunExecution.h"

#include <string>
#include <vector>

namespace zarododi {

// A resumed run's workbooks: those an earlier run of the job made, and the rest.
struct ResumeSelection
{
    std::vector<WorkItem> toRun; // in the order of the run's list
    std::vector<std::pair<WorkItem, TargetStamp>> alreadyDone;
};

// Raises ValidationError when a run of the report was of another job: another library, macro, parameter string,
// source or target. The message names the report and the first choice that differs.
void CheckSameJob(const ParsedReport& report, const ReportRunRecord& job, const std::string& reportPath);

// Leaves out the workbooks whose last record in the report says done (or skipped, by an earlier resumed run)
// with the same target, when that target still has the size and time recorded; every other workbook runs.
ResumeSelection SelectUnfinished(const ParsedReport& report, std::vector<WorkItem> items);

} // namespace zarododi
