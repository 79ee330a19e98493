// A job from its choices to its outcome, with a runner standing in for the office: the outcome's exit status and
// texts for each way a job ends, the arguments parsed once, the report, resuming from it, and the history.
#include "job/RunJob.h"

#include "batch/ReportRecords.h"
#include "core/Error.h"
#include "core/PathRules.h"
#include "core/ValidationError.h"
#include "core/WholeFile.h"
#include "job/ExitCodes.h"
#include "unit/SettingsTestFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>

using namespace zarododi;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A library folder with the default library and a source folder with three workbooks; the data home is the
// scratch folder, so the job's history stays in it.
struct Workspace
{
    // Must stay the first member: the paths below are initialized in declaration order, and each
    // calls a method of scratch, which has to be constructed by then.
    settingstest::ScratchFolder scratch;
    std::string libraryFolder = scratch.makeFolder("lib/");
    std::string library = scratch.write("lib/RozirUzez.izi", "library");
    std::string source = scratch.makeFolder("in/");
    std::string target = scratch.file("out");

    Workspace()
    {
        for (const char* name : {"a.xls", "b.xls", "c.xls"})
            scratch.write(std::string("in/") + name, name);
    }

    // The library is named without its folder, which the tests hand to RunJob separately. The
    // default parameter string holds two arguments, the number 1 and the text x.
    JobRequest request(const std::string& parameters = "1,\"x\"") const
    {
        JobRequest r;
        r.choices.library = "RozirUzez.izi";
        r.choices.macro = "Mark";
        r.choices.parameters = parameters;
        r.choices.source = source;
        r.choices.target = target;
        return r;
    }
    // Plain joining works only because source ends in a slash; the result has to equal the source
    // path the job puts in its plan, character for character.
    std::string in(const std::string& name) const { return source + name; }
};

struct Recorder : JobObserver
{
    std::vector<std::string> notices;
    std::function<void()> onEnded; // may raise, as an observer that cannot show an event does
    void notice(const std::string& text) override { notices.push_back(text); }
    void workbookEnded(std::size_t, const WorkItem&, const WorkbookOutcome&) override
    {
        // The check is needed because calling an empty std::function throws
        // std::bad_function_call, which would break the runs that set no callback.
        if (onEnded)
            onEnded();
    }
};

class TestStop : public JobStop
{
public:
    explicit TestStop(int status) : status_(status) {}
    const StopRequest& request() const override { return request_; }
    // Reports 0 until the stop is pressed, so a job that is handed a stop nobody uses keeps its
    // own exit status. After press it gives the status from the constructor, which may itself be
    // 0.
    int exitCode() const override { return request_.level() == StopLevel::None ? 0 : status_; }
    void press() { request_.request(StopLevel::Finish); }

private:
    StopRequest request_;
    int status_;
};

// Saves a result for every workbook but those named in failures, which fail with their text.
WorkbookRunner resultsBut(std::map<std::string, std::string> failures,
                          std::function<void(const std::string&)> then = {})
{
    // Both parameters are captured by value, since the returned runner is called after this
    // function has ended. The trailing pack takes whatever else the job passes, which these runs
    // don't look at.
    return [failures, then](const std::string& source, const std::string& target, auto&&...) {
        // Runs before the failure or the result, so a stop pressed here comes while the workbook
        // is under way, and that workbook still ends in its own way.
        if (then)
            then(source);
        // Keeps what follows the last slash, so a source such as /x/in/b.xls is looked up as
        // b.xls. The table can then name workbooks without knowing the scratch folder.
        const auto failure = failures.find(source.substr(source.rfind('/') + 1));
        if (failure != failures.end())
            throw Error(failure->second);
        // The temporary stream is closed at the end of the statement, so the result is complete on
        // disk before the runner returns and the job looks at it.
        std::ofstream(target) << "result of " << source;
    };
}

} // namespace

// Each row sets the runner's failures, the moment of the stop and the observer's behaviour, then
// gives all that the outcome must show. Kind and exit status are separate columns because they can
// disagree: a stop pressed during c.xls, the last workbook, leaves the kind Finished with 3 of 3
// processed, yet the status is the stop's 130. Pressed during a.xls, it lets that one finish and
// leaves 2 not started.
TEST(RunJob, EachWayAJobEndsHasItsExitStatusAndTexts)
{
    struct Case
    {
        const char* name;
        std::map<std::string, std::string> failures;
        bool keepGoing;
        const char* stopAt; // the workbook whose start presses the stop, with the stop's status below
        int stopStatus;
        bool observerFails;
        JobOutcome::Kind kind;
        int exitCode;
        std::string errorLines; // <in> stands for the source folder
        std::string summary;    // <out> stands for the target
        std::string message;
    };
    const std::string counts3 = "3 of 3 workbooks were processed into <out>.";
    const Case cases[] = {
        {"every workbook done",
         {},
         false,
         "",
         0,
         false,
         JobOutcome::Kind::Finished,
         ExitSuccess,
         "",
         counts3,
         "OK! Process successfully finished.\n\n" + counts3},
        {"a failure stops the run",
         {{"b.xls", "Deliberate failure"}},
         false,
         "",
         0,
         false,
         JobOutcome::Kind::Failed,
         ExitRunFailure,
         "Deliberate failure\nFailed on: <in>b.xls\n1 of 3 workbooks were processed before the failure.\n",
         "Failed. 1 of 3 workbooks were processed into <out>. 1 failed. 1 was not started.",
         "Deliberate failure.\n\nWorkbook: <in>b.xls\nMacro: Mark\n1 of 3 workbooks were processed into <out>. 1 "
         "failed. 1 was not started."},
        {"failures listed when the run keeps going",
         {{"a.xls", "first"}, {"c.xls", "third"}},
         true,
         "",
         0,
         false,
         JobOutcome::Kind::Failed,
         ExitRunFailure,
         "2 of 3 workbooks failed:\n<in>a.xls: first\n<in>c.xls: third\n",
         "Failed. 1 of 3 workbooks were processed into <out>. 2 failed.",
         "first.\n\nWorkbook: <in>a.xls\nMacro: Mark\n1 of 3 workbooks were processed into <out>. 2 failed."},
        {"stopped by a signal",
         {},
         false,
         "a.xls",
         143,
         false,
         JobOutcome::Kind::Interrupted,
         143,
         "The run was interrupted\n",
         "Cancelled: 1 of 3 workbooks were processed into <out>. 2 were not started.",
         "Cancelled: 1 of 3 workbooks were processed into <out>. 2 were not started."},
        {"stopped by a stop that names no status",
         {},
         false,
         "a.xls",
         0,
         false,
         JobOutcome::Kind::Interrupted,
         ExitInterrupted,
         "The run was interrupted\n",
         "Cancelled: 1 of 3 workbooks were processed into <out>. 2 were not started.",
         "Cancelled: 1 of 3 workbooks were processed into <out>. 2 were not started."},
        {"stopped once the last workbook was under way",
         {},
         false,
         "c.xls",
         130,
         false,
         JobOutcome::Kind::Finished,
         130,
         "The run was interrupted after every workbook was processed\n",
         counts3,
         "OK! Process successfully finished.\n\n" + counts3},
        {"the run itself broke",
         {},
         false,
         "",
         0,
         true,
         JobOutcome::Kind::Broken,
         ExitRunFailure,
         "Cannot write to the report\n",
         "Failed. 1 of 3 workbooks were processed into <out>.",
         "Cannot write to the report."},
    };
    // A new workspace for each row keeps results and history of one row from reaching the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace w;
        Recorder recorder;
        // Raised after the first workbook has ended, which is why that row expects 1 of 3
        // processed and none counted as failed: the error belongs to the run, not to a workbook.
        if (c.observerFails)
            recorder.onEnded = [] { throw Error("Cannot write to the report"); };
        TestStop stop(c.stopStatus);
        ExecutionChoices execution;
        execution.keepGoing = c.keepGoing;
        RunJob job(w.request(), w.libraryFolder, recorder);
        job.begin();

        // The reference captures are fine because the runner is used only during execute. An empty
        // stopAt means that the stop is passed to the job but not pressed.
        const JobOutcome outcome = job.execute(execution, &stop, resultsBut(c.failures, [&](const std::string& source) {
                                                   if (*c.stopAt && source == w.in(c.stopAt))
                                                       stop.press();
                                               }));

        // Puts this row's real folders in place of the marks, since the scratch paths are known
        // only at run time. The inner loop searches again after each replacement until the mark is
        // gone, so a text may hold it several times, as the list of two failed workbooks does. It
        // ends only because the paths do not contain the marks themselves.
        const auto shown = [&](std::string text) {
            for (const auto& [mark, path] : {std::pair{"<in>", w.source}, {"<out>", w.target}})
                for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
                    text.replace(at, std::string(mark).size(), path);
            return text;
        };
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.exitCode(), c.exitCode);
        EXPECT_EQ(outcome.errorLines(), shown(c.errorLines));
        EXPECT_EQ(outcome.summary(), shown(c.summary));
        EXPECT_EQ(outcome.message(), shown(c.message));
    }
}

// The arguments are checked in the constructor, so the error comes before begin or execute could
// be called, and the target folder is not created. A plain Error, by contrast, maps to the status
// of a failed run.
TEST(RunJob, AValidationErrorEndsTheJobBeforeAnyWorkbookWithStatus2)
{
    Workspace w;
    Recorder recorder;
    try {
        RunJob job(w.request("1,2,3,4,5,6,7,8,9,10,11"), w.libraryFolder, recorder);
        // Reached only if the constructor returns; without it the test would pass when nothing is
        // thrown.
        FAIL() << "eleven arguments were taken";
    } catch (const ValidationError& e) {
        EXPECT_THAT(e.what(), HasSubstr("11 arguments"));
        EXPECT_EQ(e.field(), RunField::Parameters);
        EXPECT_EQ(ExitCodeForError(e), ExitValidation);
    }
    EXPECT_EQ(ExitCodeForError(Error("The office could not start")), ExitRunFailure);
    EXPECT_FALSE(FolderExists(w.target));
}

// The string splits into four arguments: the number 7, the text a,b whose quoted comma does not
// split it, an omitted one for the empty place, and the number 2.5.
TEST(RunJob, TheParameterStringIsParsedOnceAndEveryWorkbookIsPassedItsArguments)
{
    Workspace w;
    Recorder recorder;
    RunJob job(w.request("7,\"a,b\",,2.5"), w.libraryFolder, recorder);
    std::vector<MacroArguments> passed;
    // This runner saves nothing and the outcome is ignored, as only the plan it receives matters.
    // It is called once for each of the three workbooks, so three equal lists are expected.
    job.execute({}, nullptr, [&](const std::string&, const std::string&, const RunPlan& plan) {
        EXPECT_EQ(plan.macro, "Mark");
        passed.push_back(plan.arguments);
    });
    const MacroArguments expected{Variant(7), Variant("a,b"), Variant::omitted(), Variant(2.5)};
    EXPECT_THAT(passed, ElementsAre(expected, expected, expected));
}

// Both jobs are built from the same request, so the second is recognized as the same job. The
// report file is the only link between them: the first job writes it, and the second reads it in
// its constructor, before begin.
TEST(RunJob, AResumedJobLeavesOutWhatItsReportRecordsAsMadeAndGoesOnInTheReport)
{
    Workspace w;
    const std::string report = w.scratch.file("report.csv");

    // Not there yet: every workbook runs, and the first run starts the report.
    Recorder first;
    JobRequest request = w.request();
    request.resumeFrom = report;
    RunJob firstJob(request, w.libraryFolder, first);
    EXPECT_THAT(first.notices, ElementsAre("No report at " + report + " yet: every workbook runs."));
    EXPECT_EQ(firstJob.plan().items.size(), 3u);
    const std::optional<HistoryLists> history = firstJob.begin();
    ASSERT_TRUE(history);
    EXPECT_EQ(history->sources.at(0), w.source);
    TestStop stop(130);
    // The stop is pressed as a.xls starts. That workbook still gets its result, while b.xls and
    // c.xls are recorded as interrupted and so remain for the second job.
    const JobOutcome stopped = firstJob.execute({}, &stop, resultsBut({}, [&](const std::string&) { stop.press(); }));
    EXPECT_EQ(stopped.exitCode(), 130);
    EXPECT_EQ(stopped.errorLines(),
              "The run was interrupted: the workbooks not processed run with --resume " + report + "\n");

    // The second run leaves out a.xls, whose result is unchanged, and adds its records to the same report.
    Recorder second;
    // Has to come after the first job's execute, because the plan is fixed here from what the
    // report holds at this moment.
    RunJob secondJob(request, w.libraryFolder, second);
    EXPECT_THAT(second.notices, ElementsAre());
    ASSERT_EQ(secondJob.plan().items.size(), 2u);
    EXPECT_EQ(secondJob.plan().items[0].source, w.in("b.xls"));
    EXPECT_EQ(secondJob.skipped(), 1u);
    secondJob.begin();
    const JobOutcome resumed = secondJob.execute({}, nullptr, resultsBut({}));
    EXPECT_EQ(resumed.exitCode(), ExitSuccess);
    // The total counts the planned workbooks, so it is 2 and not 3; the one left out is named
    // separately.
    EXPECT_EQ(resumed.counts(), "2 of 2 workbooks were processed into " + w.target + ". 1 file was skipped.");

    std::string text;
    // A result that tests true means the read failed; the content itself comes back through text.
    ASSERT_FALSE(ReadWholeFile(report, text));
    const ParsedReport parsed = ParseReport(ReportFormat::Csv, text);
    EXPECT_EQ(parsed.runs.size(), 2u);
    std::vector<std::string> endings;
    // Drops the folder and keeps the records in the order written, so the list shows the first
    // run's three endings followed by the second run's three, with a.xls now recorded as skipped.
    for (const auto& record : parsed.workbooks)
        endings.push_back(record.source.substr(w.source.size()) + " " + StatusWord(record.status));
    EXPECT_THAT(endings, ElementsAre("a.xls done", "b.xls interrupted", "c.xls interrupted", "a.xls skipped",
                                     "b.xls done", "c.xls done"));

    // A report of another job is refused before anything runs.
    request.choices.macro = "Other";
    // Only the macro differs from the request that made the report, and that is enough for the
    // constructor to throw.
    EXPECT_THROW(RunJob refused(request, w.libraryFolder, second), ValidationError);
}
