/*
 * Carries one job from its choices to an outcome. The constructor settles the work list and the
 * run's record, begin() opens the report and writes down what was left out, and execute() hands
 * the remaining plan to ExecuteRun and turns its exceptions into an outcome kind. The report takes
 * part in execute() only once begin() has created it, so begin() has to come first whenever a
 * report is wanted.
 */
#include "job/RunJob.h"

#include "batch/ResumeSelection.h"
#include "batch/RunExecution.h"
#include "batch/RunObservers.h"
#include "batch/RunReport.h"
#include "core/PathRules.h"
#include "core/ValidationError.h"
#include "core/WholeFile.h"
#include "job/PrepareRun.h"
#include "job/RunHistory.h"
#include "job/RunMessages.h"

#include <chrono>
#include <exception>

namespace zarododi {

namespace {

// The job and options of a run as its report's first record gives them.
ReportRunRecord runRecord(const RunChoices& choices, const RunPlan& plan, const std::optional<Shard>& shard)
{
    ReportRunRecord record;
    record.time = UtcTimestamp(std::chrono::system_clock::now());
    record.library = plan.libraryPath;
    record.macro = plan.macro;
    record.parameters = plan.parameters;
    // A folder is recorded with its trailing delimiter however it was typed, a file path as given.
    record.source = choices.folderMode ? WithTrailingDelimiter(choices.source) : choices.source;
    record.target = choices.folderMode ? WithTrailingDelimiter(choices.target) : choices.target;
    record.folderMode = choices.folderMode;
    record.includeSubfolders = choices.includeSubfolders;
    record.enableXls = choices.enableXls;
    record.enableXlsx = choices.enableXlsx;
    record.shard = shard ? ShardText(*shard) : "";
    return record;
}

// The time is passed in so that the files left out all carry the run record's own time.
ReportWorkbookRecord skippedRecord(const std::string& time, const WorkItem& item, const std::string& message)
{
    ReportWorkbookRecord record;
    record.time = time;
    record.source = item.source;
    record.target = item.target;
    record.status = WorkbookStatus::Skipped;
    record.message = message;
    return record;
}

// Counts how the workbooks of the run ended.
class TallyObserver : public RunObserver
{
public:
    // Counts straight into the caller's tally, which must outlive the observer; the counts made
    // before a failure or a stop therefore stay in the outcome.
    explicit TallyObserver(RunTally& tally) : tally_(tally) {}
    void workbookEnded(std::size_t /*index*/, const WorkItem& /*item*/, const WorkbookOutcome& outcome) override
    {
        tally_.count(outcome.status);
    }

private:
    RunTally& tally_;
};

} // namespace

// Members are initialized in declared order, request_ before plan_; PrepareRun has to read
// request_.choices because the parameter is already moved from.
RunJob::RunJob(JobRequest request, const std::string& libraryFolder, JobObserver& observer)
    : request_(std::move(request)), observer_(observer), plan_(PrepareRun(request_.choices, libraryFolder))
{
    // The share is cut from the full list, before finished workbooks leave it, so that it does not
    // depend on how far an earlier run got.
    if (request_.shard)
        KeepShard(plan_.items, *request_.shard);
    // Built before the resume step, which compares the old report with it.
    record_ = runRecord(request_.choices, plan_, request_.shard);
    if (request_.resumeFrom)
        leaveOutWhatTheReportRecordsAsMade(*request_.resumeFrom);
    notWorkbooks_ = TakeOutNonRegularFiles(plan_);
}

RunJob::~RunJob() = default;

// A report not written yet leaves every workbook in; a report of another job is refused.
void RunJob::leaveOutWhatTheReportRecordsAsMade(const std::string& reportPath)
{
    std::string text;
    // Only a missing file counts as no earlier run; any other read error ends the job instead of
    // running every workbook again.
    if (std::error_code error = ReadWholeFile(reportPath, text)) {
        if (error != std::errc::no_such_file_or_directory)
            throw ValidationError("Cannot open file \"" + reportPath + "\". " + error.message(), RunField::Source);
        observer_.notice("No report at " + reportPath + " yet: every workbook runs.");
        return;
    }
    ParsedReport report;
    try {
        report = ParseReport(ReportFormatFor(reportPath), text);
    } catch (const Error& e) {
        throw ValidationError("The report \"" + reportPath + "\" cannot be read. " + e.what(), RunField::Source);
    }
    // Workbook records alone cannot be tied to a job. A report with no records at all passes this
    // check.
    if (report.runs.empty() && !report.workbooks.empty())
        throw ValidationError("The report \"" + reportPath + "\" has no run record", RunField::Source);
    CheckSameJob(report, record_, reportPath);
    // The items are moved out here, so plan_.items must not be read until the next line refills
    // it.
    ResumeSelection selection = SelectUnfinished(report, std::move(plan_.items));
    plan_.items = std::move(selection.toRun);
    alreadyDone_ = std::move(selection.alreadyDone);
}

// A report named for writing wins over the resumed one: resuming from A and reporting to B reads A
// and writes B.
std::optional<std::string> RunJob::reportPath() const
{
    return request_.reportTo ? request_.reportTo : request_.resumeFrom;
}

std::optional<HistoryLists> RunJob::begin()
{
    // The report comes before the history, so a job ended by a report that cannot be written is
    // not remembered.
    if (const auto path = reportPath()) {
        try {
            report_ = std::make_unique<ReportWriter>(*path);
            report_->write(record_);
            for (const auto& [item, stamp] : alreadyDone_) {
                ReportWorkbookRecord skipped = skippedRecord(record_.time, item, "made by an earlier run");
                // The earlier result's stamp goes along, so this report too holds the result for
                // which the workbook was left out.
                skipped.result = stamp;
                report_->write(skipped);
            }
            for (const auto& item : notWorkbooks_)
                report_->write(skippedRecord(record_.time, item, NotRegularFileWords));
        } catch (const Error& e) {
            throw ValidationError(e.what(), RunField::Target);
        }
    }
    // The history is a convenience: a data folder that cannot be written must not stop the job.
    try {
        return AddRunToHistoryFiles(request_.choices);
    } catch (const Error& e) {
        observer_.notice(RunMessages::HistoryNotSaved + std::string(e.what()));
        return std::nullopt;
    }
}

JobOutcome RunJob::execute(const ExecutionChoices& execution, const JobStop* stop, const WorkbookRunner& runner)
{
    JobOutcome outcome;
    // The total leaves out the skipped files: of 10 listed workbooks, 3 made earlier and 1 not a
    // regular file give a total of 6 and 4 skipped.
    outcome.total = plan_.items.size();
    outcome.skipped = skipped();
    outcome.keptGoing = execution.keepGoing;
    outcome.macro = plan_.macro;
    outcome.target = request_.choices.target;
    outcome.report = report_ ? report_->path() : "";

    RunSettings settings = RunSettingsFor(execution);
    settings.stop = stop ? &stop->request() : nullptr;
    TallyObserver tally(outcome.tally);
    RunObservers observers;
    observers.add(tally);
    observers.add(observer_);
    if (report_)
        observers.add(*report_);
    // The general handler stays last; placed first, it would catch any of the run's own exceptions
    // derived from std::exception and report them as Broken.
    try {
        ExecuteRun(plan_, observers, runner, settings);
        outcome.kind = JobOutcome::Kind::Finished;
    } catch (const RunInterrupted&) {
        outcome.kind = JobOutcome::Kind::Interrupted;
    } catch (const RunFailure& failure) {
        outcome.kind = JobOutcome::Kind::Failed;
        outcome.failure = failure;
    } catch (const std::exception& e) {
        outcome.kind = JobOutcome::Kind::Broken;
        outcome.error = e.what();
    }
    // Read after the run has ended, in whichever way, since a stop may be asked for while
    // workbooks run; 0 when the caller passed none.
    outcome.stopStatus = stop ? stop->exitCode() : 0;
    return outcome;
}

} // namespace zarododi
