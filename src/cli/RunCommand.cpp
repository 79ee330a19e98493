#include "cli/Commands.h"

#include "batch/ResumeSelection.h"
#include "batch/RunExecution.h"
#include "batch/RunObservers.h"
#include "batch/RunReport.h"
#include "batch/Shard.h"
#include "cli/RunProgress.h"
#include "cli/StopSignals.h"
#include "core/PathRules.h"
#include "core/ValidationError.h"
#include "core/WholeFile.h"
#include "engine/EngineScope.h"
#include "engine/EngineSettings.h"
#include "job/ExecutionChoices.h"
#include "job/LoadedChoices.h"
#include "job/PrepareRun.h"
#include "job/RunHistory.h"
#include "job/RunMessages.h"
#include "settings/DataFolder.h"
#include "settings/Options.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

namespace zarododi::cli {

namespace {

// A flag given as --NAME or --no-NAME; the last one given wins.
void applySwitch(const CommandLine& line, const std::string& name, bool& value)
{
    for (const auto& arg : line.flagsInOrder()) {
        if (arg == name)
            value = true;
        else if (arg == "no-" + name)
            value = false;
    }
}

// The choices of a run: those of a run without a window (the parameter file first), then the flags.
RunChoices readChoices(const CommandLine& line)
{
    const std::optional<std::string> parameterFile =
        line.positionalCount() > 0 ? std::optional<std::string>(line.positional(0)) : std::nullopt;
    RunChoices choices = ChoicesWithoutWindow(LoadOptions(GetDataFolder()), parameterFile, GetLibraryFolder());
    for (auto [name, text] : {std::pair{"library", &choices.library},
                              {"macro", &choices.macro},
                              {"parameters", &choices.parameters},
                              {"source", &choices.source},
                              {"target", &choices.target}}) {
        if (auto value = line.value(name))
            *text = *value;
    }
    choices.folderMode = !line.has("file-mode");
    applySwitch(line, "subfolders", choices.includeSubfolders);
    applySwitch(line, "xls", choices.enableXls);
    applySwitch(line, "xlsx", choices.enableXlsx);
    return choices;
}

// The value of a numeric option, or the fallback when it is not given.
double numberOption(const CommandLine& line, const std::string& name, double fallback, bool whole)
{
    const auto text = line.value(name);
    if (!text)
        return fallback;
    std::size_t used = 0;
    double value = -1;
    try {
        value = std::stod(*text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text->size() || !(value >= 0 && value <= 1e9) ||
        (whole && value != static_cast<double>(static_cast<long>(value))))
        throw UsageError("--" + name + " needs " + (whole ? "a whole number" : "a number") + " of 0 or more, not '" +
                         *text + "'");
    return value;
}

std::size_t countOption(const CommandLine& line, const std::string& name, std::size_t fallback)
{
    return static_cast<std::size_t>(numberOption(line, name, static_cast<double>(fallback), true));
}

std::optional<Shard> shardOption(const CommandLine& line)
{
    const auto text = line.value("shard");
    if (!text)
        return std::nullopt;
    const auto shard = ParseShard(*text);
    if (!shard)
        throw UsageError("--shard needs K/N with whole numbers 1 <= K <= N, not '" + *text + "'");
    return shard;
}

// The job and options of a run as its report's first record gives them.
ReportRunRecord jobRecord(const RunChoices& choices, const RunPlan& plan, const std::optional<Shard>& shard)
{
    ReportRunRecord record;
    record.time = UtcTimestamp(std::chrono::system_clock::now());
    record.library = plan.libraryPath;
    record.macro = plan.macro;
    record.parameters = plan.parameters;
    record.source = choices.folderMode ? WithTrailingDelimiter(choices.source) : choices.source;
    record.target = choices.folderMode ? WithTrailingDelimiter(choices.target) : choices.target;
    record.folderMode = choices.folderMode;
    record.includeSubfolders = choices.includeSubfolders;
    record.enableXls = choices.enableXls;
    record.enableXlsx = choices.enableXlsx;
    record.shard = shard ? ShardText(*shard) : "";
    return record;
}

// With --resume, leaves out of the plan the workbooks the report records as made whose results are unchanged.
// A report not written yet leaves every workbook in; a report of another job is refused.
std::vector<std::pair<WorkItem, TargetStamp>> applyResume(const CommandLine& line, const ReportRunRecord& job,
                                                          RunPlan& plan, std::ostream& err)
{
    const auto path = line.value("resume");
    if (!path)
        return {};
    std::string text;
    if (std::error_code error = ReadWholeFile(*path, text)) {
        if (error != std::errc::no_such_file_or_directory)
            throw ValidationError("Cannot open file \"" + *path + "\". " + error.message(), RunField::Source);
        err << "No report at " << *path << " yet: every workbook runs.\n";
        return {};
    }
    ParsedReport report;
    try {
        report = ParseReport(ReportFormatFor(*path), text);
    } catch (const Error& e) {
        throw ValidationError("The report \"" + *path + "\" cannot be read. " + e.what(), RunField::Source);
    }
    if (report.runs.empty() && !report.workbooks.empty())
        throw ValidationError("The report \"" + *path + "\" has no run record", RunField::Source);
    CheckSameJob(report, job, *path);
    ResumeSelection selection = SelectUnfinished(report, std::move(plan.items));
    plan.items = std::move(selection.toRun);
    return std::move(selection.alreadyDone);
}

int runRun(const CommandLine& line, std::ostream& out, std::ostream& err)
{
    const RunChoices choices = readChoices(line);
    const std::optional<Shard> shard = shardOption(line);
    RunPlan plan = PrepareRun(choices, GetLibraryFolder());
    if (shard)
        KeepShard(plan.items, *shard);
    const ReportRunRecord job = jobRecord(choices, plan, shard);
    const auto alreadyDone = applyResume(line, job, plan, err);
    const std::vector<WorkItem> notWorkbooks = TakeOutNonRegularFiles(plan);
    for (const auto& item : notWorkbooks)
        out << "Skipped " << item.source << ": " << NotRegularFileWords << '\n';
    if (line.has("dry-run")) {
        for (const auto& item : plan.items)
            out << item.source << " -> " << item.target << '\n';
        return ExitSuccess;
    }

    ExecutionChoices execution;
    execution.workers = countOption(line, "jobs", 0);
    if (execution.workers > static_cast<std::size_t>(MaxWorkers))
        throw UsageError("--jobs takes at most " + std::to_string(MaxWorkers) + " workers, not " +
                         std::to_string(execution.workers));
    execution.keepGoing = line.has("keep-going");
    execution.timeoutSeconds = numberOption(line, "timeout", 0, false);
    execution.workbooksPerProcess = countOption(line, "recycle-after", DefaultWorkbooksPerProcess);
    execution.processMemoryLimitMiB = countOption(line, "memory-limit", DefaultProcessMemoryLimitMiB);
    execution.freshLibrary = line.has("fresh-library");
    RunSettings settings = RunSettingsFor(execution);

    // The report goes where --report says, else it is added to the report the run resumes from.
    std::unique_ptr<ReportWriter> report;
    if (const auto path = line.has("report") ? line.value("report") : line.value("resume")) {
        try {
            report = std::make_unique<ReportWriter>(*path);
            report->write(job);
            for (const auto& [item, stamp] : alreadyDone) {
                ReportWorkbookRecord skipped;
                skipped.time = job.time;
                skipped.source = item.source;
                skipped.target = item.target;
                skipped.status = WorkbookStatus::Skipped;
                skipped.message = "made by an earlier run";
                skipped.result = stamp;
                report->write(skipped);
            }
            for (const auto& item : notWorkbooks) {
                ReportWorkbookRecord skipped;
                skipped.time = job.time;
                skipped.source = item.source;
                skipped.target = item.target;
                skipped.status = WorkbookStatus::Skipped;
                skipped.message = NotRegularFileWords;
                report->write(skipped);
            }
        } catch (const ValidationError&) {
            throw;
        } catch (const Error& e) {
            throw ValidationError(e.what(), RunField::Target);
        }
    }

    // The history is a convenience: a data folder that cannot be written must not stop the job.
    try {
        AddRunToHistoryFiles(choices);
    } catch (const Error& e) {
        err << "Warning: the history lists were not saved: " << e.what() << '\n';
    }

    // Declared before the engine, so that a signal during the engine's shutdown still finds its handler.
    StopSignals signals;
    settings.stop = &signals.request();
    EngineScope engine(EngineSettingsFor(execution));
    RunProgress progress(out, &out == &std::cout && isatty(STDOUT_FILENO));
    progress.setSkipped(alreadyDone.size() + notWorkbooks.size());
    RunObservers observers;
    observers.add(progress);
    if (report)
        observers.add(*report);
    out << RunMessages::Started << '\n';
    out.flush();
    try {
        ExecuteRun(plan, observers, WorkbookRunner::OnOffice(engine.office()), settings);
    } catch (const RunInterrupted& interrupted) {
        progress.finish();
        out << progress.summary() << '\n';
        err << interrupted.what();
        if (report)
            err << ": the workbooks not processed run with --resume " << report->path();
        err << '\n';
        return signals.exitCode() != 0 ? signals.exitCode() : ExitInterrupted;
    } catch (const RunFailure& failure) {
        progress.finish();
        out << progress.summary() << '\n';
        if (settings.keepGoing) {
            err << failure.failures().size() << " of " << plan.items.size() << " workbooks failed:\n";
            for (const auto& failed : failure.failures())
                err << failed.item.source << ": " << failed.message << '\n';
            return ExitRunFailure;
        }
        err << failure.what() << "\nFailed on: " << failure.item().source << '\n'
            << failure.done() << " of " << plan.items.size() << " workbooks were processed before the failure.\n";
        return ExitRunFailure;
    }
    progress.finish();
    out << progress.summary() << '\n';
    // A stop asked for while the last workbooks were under way: they finished, and the status says it was asked.
    if (signals.exitCode() != 0) {
        err << RunInterrupted().what() << " after every workbook was processed\n";
        return signals.exitCode();
    }
    out << RunMessages::Finished << '\n';
    return ExitSuccess;
}

} // namespace

const Command& RunCommand()
{
    static const Command command{
        {"run",
         "apply a macro to a workbook or to the workbooks of a folder",
         "Applies a library macro to every workbook of the source folder (or, with --file-mode, to the\n"
         "source workbook) and saves the results under the target. Values come from PARAMFILE first,\n"
         "then from the options. LIBRARY without a folder names a file in the library folder\n"
         "(default \"RozirUzez.izi\"). Without PARAMFILE the format options are those of the window.",
         {{"PARAMFILE", "a parameter file (.zez)", true}},
         {{"library", "LIBRARY", "the macro library"},
          {"macro", "NAME", "the macro to run"},
          {"parameters", "STRING", "the macro's arguments, e.g. 1,2.5,\"a,b\""},
          {"source", "PATH", "the source folder (or workbook with --file-mode)"},
          {"target", "PATH", "the target folder (or file with --file-mode)"},
          {"file-mode", "", "process one workbook: SOURCE is a workbook, TARGET a file"},
          {"subfolders", "", "include the workbooks of sub-folders"},
          {"no-subfolders", "", "only the workbooks directly in the source folder"},
          {"xls", "", "process .xls workbooks"},
          {"no-xls", "", "leave out .xls workbooks"},
          {"xlsx", "", "process .xlsx workbooks"},
          {"no-xlsx", "", "leave out .xlsx workbooks"},
          {"dry-run", "", "print 'source -> target' for each workbook and run nothing"},
          {"report", "FILE", "add a record per workbook to FILE (CSV, or JSON Lines for .jsonl) as it ends"},
          {"resume", "FILE",
           "leave out the workbooks that FILE, the report of an earlier run of the job, records "
           "as done and whose results are unchanged; the report goes on in FILE"},
          {"shard", "K/N", "process share K of N of the sorted workbook list (workbook i when i % N = K - 1)"},
          {"jobs", "N",
           "run N workbooks at a time on reused office processes, N <= 256 (default 0: a new office each)"},
          {"keep-going", "", "go on after a failed workbook and list the failures at the end"},
          {"timeout", "SECONDS", "a workbook that takes longer fails and its office is ended (default: no limit)"},
          {"recycle-after", "N", "with --jobs: replace an office process after N workbooks (default 100, 0: never)"},
          {"memory-limit", "MIB",
           "with --jobs: replace an office process that uses more memory (default 1024, "
           "0: no limit)"},
          {"fresh-library", "",
           "with --jobs: load the library afresh for every workbook instead of keeping it loaded"}}},
        runRun};
    return command;
}

} // namespace zarododi::cli
