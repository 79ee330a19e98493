/*
 * Runs a macro over one workbook or a folder of workbooks. The command line is turned into a job
 * request, whose choices start from the saved options and the parameter file and are then
 * overridden by flags, and into a separate set of execution choices. The job is planned first; a
 * dry run prints that plan and stops, a real run begins the job, installs signal handling, starts
 * the engine and executes. One view object receives progress and notices throughout and supplies
 * the closing summary.
 */
#include "cli/Commands.h"

#include "batch/Shard.h"
#include "cli/RunProgress.h"
#include "cli/StopSignals.h"
#include "core/WholeFile.h"
#include "engine/EngineScope.h"
#include "engine/EngineSettings.h"
#include "job/ExecutionChoices.h"
#include "job/LoadedChoices.h"
#include "job/RunJob.h"
#include "job/RunMessages.h"
#include "settings/DataFolder.h"
#include "settings/Options.h"

#include <iostream>
#include <optional>
#include <string>

#include <unistd.h>

namespace zarododi::cli {

namespace {

// A switch given as --NAME or --no-NAME: the last one given wins; the fallback when neither is given.
bool switchValue(const CommandLine& line, const std::string& name, bool fallback)
{
    // The walk is in the order given, so "--no-xls --xls" ends as true and the reverse order as
    // false.
    bool value = fallback;
    for (const auto& arg : line.flagsInOrder()) {
        if (arg == name)
            value = true;
        else if (arg == "no-" + name)
            value = false;
    }
    return value;
}

// The choices of a run: those of a run without a window (the parameter file first), then the flags.
RunChoices readChoices(const CommandLine& line)
{
    const std::optional<std::string> parameterFile =
        line.positionalCount() > 0 ? std::optional<std::string>(line.positional(0)) : std::nullopt;
    RunChoices choices = ChoicesWithoutWindow(LoadOptions(GetDataFolder()), parameterFile, GetLibraryFolder());
    // Pairs each option name with the field it overrides. An option not given leaves the field as
    // loaded, while an empty value that was given still replaces it.
    for (auto [name, text] : {std::pair{"library", &choices.library},
                              {"macro", &choices.macro},
                              {"parameters", &choices.parameters},
                              {"source", &choices.source},
                              {"target", &choices.target}}) {
        if (auto value = line.value(name))
            *text = *value;
    }
    // Set from the flag alone, whatever the loaded choices say, unlike the three switches below,
    // which fall back to the loaded value.
    choices.folderMode = !line.has("file-mode");
    choices.includeSubfolders = switchValue(line, "subfolders", choices.includeSubfolders);
    choices.enableXls = switchValue(line, "xls", choices.enableXls);
    choices.enableXlsx = switchValue(line, "xlsx", choices.enableXlsx);
    return choices;
}

// The value of a numeric option, or the fallback when it is not given.
double numberOption(const CommandLine& line, const std::string& name, double fallback, bool whole)
{
    const auto text = line.value(name);
    if (!text)
        return fallback;
    std::size_t used = 0;
    // Starts at -1 so that a text which cannot be converted fails the range test. An empty text
    // needs this, because its size equals the used count of 0.
    double value = -1;
    try {
        value = std::stod(*text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // The used count refuses trailing text: "12abc" converts only 2 of 5 characters. The range is
    // written as a negation so that NaN, which fails every comparison, is refused too. It is also
    // tested before the cast to long, which keeps the cast within range. For a whole number, 2.5
    // becomes 2 and no longer matches.
    if (used != text->size() || !(value >= 0 && value <= 1e9) ||
        (whole && value != static_cast<double>(static_cast<long>(value))))
        throw UsageError("--" + name + " needs " + (whole ? "a whole number" : "a number") + " of 0 or more, not '" +
                         *text + "'");
    return value;
}

// Going through double loses nothing, because whole numbers up to the limit of 1e9 are exact in
// it.
std::size_t countOption(const CommandLine& line, const std::string& name, std::size_t fallback)
{
    return static_cast<std::size_t>(numberOption(line, name, static_cast<double>(fallback), true));
}

// An empty result means that the option was not given; a text that ParseShard rejects raises
// UsageError instead of running the whole list.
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

// The execution the flags ask for.
ExecutionChoices executionOption(const CommandLine& line)
{
    ExecutionChoices execution;
    execution.workers = countOption(line, "jobs", 0);
    // The general number check lets values up to 1e9 through, so the worker limit needs its own
    // test.
    if (execution.workers > static_cast<std::size_t>(MaxWorkers))
        throw UsageError("--jobs takes at most " + std::to_string(MaxWorkers) + " workers, not " +
                         std::to_string(execution.workers));
    execution.keepGoing = line.has("keep-going");
    // The one number here that may have a fraction, so 1.5 seconds is accepted.
    execution.timeoutSeconds = numberOption(line, "timeout", 0, false);
    execution.workbooksPerProcess = countOption(line, "recycle-after", DefaultWorkbooksPerProcess);
    execution.processMemoryLimitMiB = countOption(line, "memory-limit", DefaultProcessMemoryLimitMiB);
    execution.freshLibrary = line.has("fresh-library");
    return execution;
}

// The command line's view of a job: its progress on the output, its notices on the error stream.
class CommandLineView : public RunProgress
{
public:
    // The flag for the base class is true only when out is std::cout itself and standard output is
    // a terminal. The terminal test says nothing about any other stream, so both conditions are
    // needed.
    CommandLineView(std::ostream& out, std::ostream& err)
        : RunProgress(out, &out == &std::cout && isatty(STDOUT_FILENO)), err_(err)
    {
    }
    void notice(const std::string& text) override { err_ << text << '\n'; }

private:
    // Held by reference, so the stream must outlive the view.
    std::ostream& err_;
};

int runRun(const CommandLine& line, std::ostream& out, std::ostream& err)
{
    JobRequest request;
    request.choices = readChoices(line);
    request.shard = shardOption(line);
    request.resumeFrom = line.value("resume");
    request.reportTo = line.value("report");
    // The view is declared before the job that is given it, so it is destroyed after the job.
    CommandLineView view(out, err);
    // The request is moved into the job and must not be read afterwards.
    RunJob job(std::move(request), GetLibraryFolder(), view);
    for (const auto& item : job.notWorkbooks())
        out << "Skipped " << item.source << ": " << NotRegularFileWords << '\n';
    // Returns before the job begins and before the engine starts, so a dry run needs no office.
    // Skipped items have been printed by then in both kinds of run.
    if (line.has("dry-run")) {
        for (const auto& item : job.plan().items)
            out << item.source << " -> " << item.target << '\n';
        return ExitSuccess;
    }

    // Read before begin(), so that a wrong number ends the command before the job has begun.
    const ExecutionChoices execution = executionOption(line);
    job.begin();
    // Declared before the engine, so that a signal during the engine's shutdown still finds its handler.
    StopSignals signals;
    EngineScope engine(EngineSettingsFor(execution));
    view.setSkipped(job.skipped());
    // Flushed at once, so that the message is visible before the long execute call.
    out << RunMessages::Started << '\n';
    out.flush();
    const JobOutcome outcome = job.execute(execution, &signals, WorkbookRunner::OnOffice(engine.office()));
    // A broken job gets no summary; other outcomes, failures included, close the progress display
    // first and then print the totals.
    if (outcome.kind != JobOutcome::Kind::Broken) {
        view.finish();
        out << view.summary() << '\n';
    }
    // Exactly one of the two is written: the finished message on the output after success, or the
    // error lines on the error stream.
    if (outcome.exitCode() == ExitSuccess)
        out << RunMessages::Finished << '\n';
    else
        err << outcome.errorLines();
    return outcome.exitCode();
}

} // namespace

// PARAMFILE is optional, so readChoices must test the positional count before reading index 0. The
// switches appear as separate "NAME" and "no-NAME" flags because the parser knows no negation;
// switchValue joins each pair again.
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
