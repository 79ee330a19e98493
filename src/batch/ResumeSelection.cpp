/*
 * Decides what a resumed run still has to do: one function refuses a report of another job, the
 * other splits the run's list by the report and the files on disk, without comparing library,
 * macro or parameters itself.
 */
#include "batch/ResumeSelection.h"

#include "batch/RunReport.h"
#include "core/PathRules.h"
#include "core/ValidationError.h"

#include <unordered_map>

namespace zarododi {

void CheckSameJob(const ParsedReport& report, const ReportRunRecord& job, const std::string& reportPath)
{
    for (const auto& run : report.runs) {
        // Mode, subfolders, file kinds and shard are not compared, so runs differing only in those
        // pass.
        for (auto [name, theirs, ours] : {std::tuple{"library", &run.library, &job.library},
                                          {"macro", &run.macro, &job.macro},
                                          {"parameters", &run.parameters, &job.parameters},
                                          {"source", &run.source, &job.source},
                                          {"target", &run.target, &job.target}}) {
            if (*theirs != *ours)
                throw ValidationError("The report \"" + reportPath + "\" is of another job: its " + name + " is \"" +
                                          *theirs + "\", this run's is \"" + *ours + "\"",
                                      RunField::Source);
        }
    }
}

ResumeSelection SelectUnfinished(const ParsedReport& report, std::vector<WorkItem> items)
{
    // Later records overwrite earlier ones, so a workbook done first and failed afterwards runs
    // again. The pointers refer into the report.
    std::unordered_map<std::string, const ReportWorkbookRecord*> last;
    for (const auto& record : report.workbooks)
        last[PathKey(record.source)] = &record;

    ResumeSelection selection;
    for (auto& item : items) {
        const auto found = last.find(PathKey(item.source));
        if (found != last.end()) {
            const ReportWorkbookRecord& record = *found->second;
            const bool made = record.status == WorkbookStatus::Done || record.status == WorkbookStatus::Skipped;
            // Testing record.result first makes the dereference below valid.
            if (made && record.result && PathKey(record.target) == PathKey(item.target) &&
                StampOf(item.target) == record.result) {
                selection.alreadyDone.emplace_back(std::move(item), *record.result);
                // The item has been moved from, so it must not reach toRun.
                continue;
            }
        }
        selection.toRun.push_back(std::move(item));
    }
    return selection;
}

} // namespace zarododi
