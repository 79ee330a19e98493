#pragma once

#include "batch/ReportRecords.h"
#include "batch/RunPlan.h"
#include "batch/RunTerms.h"
#include "batch/Shard.h"
#include "job/ExecutionChoices.h"
#include "job/JobObserver.h"
#include "job/JobOutcome.h"
#include "job/RunChoices.h"
#include "settings/HistoryLists.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarododi {

class ReportWriter;

// A job as a front end asks for it: its choices and, for a run without a window, the share of the workbooks, the
// report of an earlier run to resume and the report to write.
struct JobRequest
{
    RunChoices choices;
    std::optional<Shard> shard;
    // The report of an earlier run of the job: the workbooks it records as made whose results are unchanged are
    // left out, and the run's records are added to it unless reportTo names another report.
    std::optional<std::string> resumeFrom;
    std::optional<std::string> reportTo;
};

// One job from its choices to its outcome, the same for every front end, in three steps:
// - constructed: the choices validated and the workbooks listed (PrepareRun), the share kept, those the resumed
//   report records as made left out, the files that are no workbooks taken out; no file is touched;
// - begin(): the report started, the job added to the history lists;
// - execute(): the workbooks run; the outcome gives the texts and the exit status of how the job ended.
// The observer hears of each step on the thread that calls it.
class RunJob
{
public:
    // Raises ValidationError for choices that fail validation, a report to resume that cannot be read or is of
    // another job.
    RunJob(JobRequest request, const std::string& libraryFolder, JobObserver& observer);
    ~RunJob();
    RunJob(const RunJob&) = delete;
    RunJob& operator=(const RunJob&) = delete;

    const RunChoices& choices() const { return request_.choices; }
    // The workbooks the run processes, in order.
    const RunPlan& plan() const { return plan_; }
    // The files named like workbooks that are none (TakeOutNonRegularFiles); the run lists them as skipped.
    const std::vector<WorkItem>& notWorkbooks() const { return notWorkbooks_; }
    // The files left out of the run: those made by an earlier run, and those that are no workbooks.
    std::size_t skipped() const { return alreadyDone_.size() + notWorkbooks_.size(); }

    // Starts the report, when there is one, with the run's record and those of the files left out (raises
    // ValidationError naming the report when it cannot be written), and adds the job to the history list files.
    // Returns the lists as saved; nothing when they could not be saved, which is a notice: the job goes on.
    std::optional<HistoryLists> begin();

    // Runs the workbooks as the execution asks (RunSettingsFor), stopped when the stop asks; the runner as
    // ExecuteRun takes it. A failed workbook, a stop and an error of the run itself end up in the outcome.
    JobOutcome execute(const ExecutionChoices& execution, const JobStop* stop, const WorkbookRunner& runner);

private:
    void leaveOutWhatTheReportRecordsAsMade(const std::string& reportPath);
    std::optional<std::string> reportPath() const;

    JobRequest request_;
    JobObserver& observer_;
    RunPlan plan_;
    ReportRunRecord record_; // the run's record in its report
    std::vector<std::pair<WorkItem, TargetStamp>> alreadyDone_;
    std::vector<WorkItem> notWorkbooks_;
    std::unique_ptr<ReportWriter> report_;
};

} // namespace zarododi
