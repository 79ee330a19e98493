// Large runs with zarododi-cli and a real office: reports, resuming a killed run, shares of one job (also as GNU
// parallel runs them), and stopping on SIGINT and SIGTERM.
#include "CliRunner.h"
#include "integration/SharedOffice.h"
#include "support/TestSupport.h"

#include "batch/ReportRecords.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include <signal.h>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

// The tests rest on there being eight names: three shares of them are 3, 3 and 2 workbooks, and a
// share of 1/8 is a single one. Both file formats and three folder depths occur, and the file-mode
// test takes the first name.
const std::vector<std::string> Workbooks = {"a.xlsx",          "b.xls",  "sub/c.xlsx", "sub/d.xls",
                                            "sub/deep/e.xlsx", "f.xlsx", "g.xls",      "h.xlsx"};

// A library made by make-library, a source tree of workbooks (each holding its own name in A1), a data folder
// of the test's own and a temporary folder for the offices' profiles, so that the test sees its offices.
class LargeRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        library = folder.path("Jobs.xlsm");
        auto made = RunCli({"make-library", library, std::string(ZARODODI_TEST_DATA) + "/cli/Jobs.bas"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        source = folder.path("in");
        for (const auto& name : Workbooks) {
            fs::create_directories(fs::path(source + "/" + name).parent_path());
            // The name in A1 makes the workbooks differ, so comparing a resumed run with an
            // uninterrupted one shows a result that went to the wrong file.
            CreateWorkbook(Office(), source + "/" + name, {{"", "A1", Variant(name)}});
        }
        // Must exist before start passes it on as TMPDIR. RunCli is not given it, so
        // OfficesUsing(profiles) tells about the runs made by start and by the GNU parallel
        // command.
        fs::create_directories(profiles);
    }

    // The job shared by the tests: the macro Mark with the parameter done, which shows as done in
    // B1 of a finished workbook. A resumed run must repeat these arguments, since a report is
    // bound to its macro, parameters, source and target.
    std::vector<std::string> runArgs(const std::string& target, std::vector<std::string> more = {}) const
    {
        std::vector<std::string> args{"run",  "--library", library, "--macro",  "Mark", "--parameters",
                                      "done", "--source",  source,  "--target", target, "--subfolders"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    // Returns while the program is still running, so that a test can signal it; the test then
    // collects it with WaitCli. The name gives the run its own output folder, so it should be new
    // for each run within a test.
    StartedCli start(const std::vector<std::string>& args, const std::string& name)
    {
        const fs::path output = folder.path(name);
        fs::create_directories(output);
        return StartCli(args, output, {"TMPDIR=" + profiles});
    }

    static ParsedReport report(const std::string& path) { return ParseReport(ReportFormatFor(path), ReadBytes(path)); }

    // Cuts off the folder and the slash after it: /t/in/sub/c.xlsx with /t/in gives sub/c.xlsx,
    // the form of the names in Workbooks. The path must lie below the folder, and the folder must
    // not end in a slash; neither is checked.
    static std::string relative(const std::string& path, const std::string& folder)
    {
        return path.substr(folder.size() + 1);
    }

    // Waits until the report holds at least count workbook records of the status (false after two minutes).
    static bool awaitRecords(const std::string& path, WorkbookStatus status, std::size_t count)
    {
        // The pause stands in the loop's step, so the continue below waits 50 ms too instead of
        // spinning. The steady clock keeps the limit right when the system time is changed.
        for (auto until = std::chrono::steady_clock::now() + 120s; std::chrono::steady_clock::now() < until;
             std::this_thread::sleep_for(50ms)) {
            // Counted anew from the whole report in each round; a sum kept over the rounds would
            // count the same record again.
            std::size_t found = 0;
            try {
                for (const auto& record : report(path).workbooks)
                    found += record.status == status;
            } catch (const Error&) {
                continue; // not written yet
            }
            if (found >= count)
                return true;
        }
        return false;
    }

    // Fails for any temporary of a save left below the folder, and for any office left on the test's profiles.
    void expectNothingLeft(const std::string& target)
    {
        // A run stopped early may have made no target folder, and the iterator throws on a folder
        // that doesn't exist.
        if (fs::exists(target)) {
            for (const auto& entry : fs::recursive_directory_iterator(target)) {
                EXPECT_EQ(entry.path().filename().string().rfind(".zarododi-save-", 0), std::string::npos)
                    << entry.path();
            }
        }
        EXPECT_THAT(OfficesUsing(profiles), ::testing::IsEmpty());
    }

    std::string cell(const std::string& path, const char* address) { return CellText(Office(), path, "", address); }

    // Must stay ahead of dataHome and profiles, which build their paths from it when they are
    // initialized. It is also destroyed after them.
    TestFolder folder;
    ScopedDataHome dataHome{folder.path("data")};
    std::string library, source;
    std::string profiles = folder.path("tmp");
};

TEST_F(LargeRunTest, TheSharesOfATreeTogetherProcessEveryWorkbookOnce)
{
    const std::string target = folder.path("out");
    std::string joined;
    for (int k = 1; k <= 3; ++k) {
        const std::string path = folder.path("shard-" + std::to_string(k) + ".csv");
        auto run = RunCli(runArgs(target, {"--shard", std::to_string(k) + "/3", "--report", path}));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Shares of 8: positions 0, 3, 6 / 1, 4, 7 / 2, 5.
        EXPECT_THAT(run.out, HasSubstr("Processed " + std::to_string(k < 3 ? 3 : 2) + ", failed 0, skipped 0 in "));
        // This join keeps the header line of each report, so the parser has to take a header in
        // the middle of the text; the GNU parallel test joins them under one header.
        joined += ReadBytes(path);
    }
    const ParsedReport whole = ParseReport(ReportFormat::Csv, joined);
    ASSERT_EQ(whole.runs.size(), 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(whole.runs[k].shard, std::to_string(k + 1) + "/3");
    std::map<std::string, int> done;
    for (const auto& record : whole.workbooks) {
        EXPECT_EQ(record.status, WorkbookStatus::Done) << record.source << ": " << record.message;
        ++done[relative(record.source, source)];
    }
    for (const auto& name : Workbooks) {
        EXPECT_EQ(done[name], 1) << name;
        EXPECT_EQ(cell(target + "/" + name, "B1"), "done") << name;
    }
    // Looking up done[name] above adds a missing name with 0, so by now the map holds all eight; a
    // larger size means a record for a file outside the list.
    EXPECT_EQ(done.size(), Workbooks.size());
}

// The run is killed once three workbooks are done, and the same job is resumed from its report.
// More than three may be done by the time the signal lands, so the later numbers come from the
// report and not from that three.
TEST_F(LargeRunTest, AKilledRunResumedFromItsReportProcessesExactlyTheRestWithTheSameResults)
{
    const std::string target = folder.path("out"), path = folder.path("run.csv");
    auto killed = start(runArgs(target, {"--report", path}), "killed");
    ASSERT_TRUE(awaitRecords(path, WorkbookStatus::Done, 3));
    ::kill(killed.pid, SIGKILL);
    EXPECT_EQ(WaitCli(killed).signal, SIGKILL);
    // The offices may end a little after the program: up to 100 rounds of 100 ms give them about
    // ten seconds before the check.
    for (int i = 0; i < 100 && !OfficesUsing(profiles).empty(); ++i)
        std::this_thread::sleep_for(100ms);
    EXPECT_THAT(OfficesUsing(profiles), ::testing::IsEmpty()) << "the offices die with the program";

    std::set<std::string> doneFirst;
    for (const auto& record : report(path).workbooks) {
        ASSERT_EQ(record.status, WorkbookStatus::Done) << record.source;
        doneFirst.insert(relative(record.source, source));
    }
    // With all eight done there would be nothing to resume, and the checks below would prove
    // nothing.
    ASSERT_LT(doneFirst.size(), Workbooks.size()) << "killed in the middle";

    auto resumed = RunCli(runArgs(target, {"--resume", path}));
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    EXPECT_THAT(resumed.out, HasSubstr("Processed " + std::to_string(Workbooks.size() - doneFirst.size()) +
                                       ", failed 0, skipped " + std::to_string(doneFirst.size()) + " in "));
    const ParsedReport after = report(path);
    ASSERT_EQ(after.runs.size(), 2u) << "the resumed run goes on in the same report";
    std::set<std::string> skipped, doneSecond;
    // The resumed run appends, so its records begin behind those of the first run: with three done
    // before the kill they are at index 3 to 10, five of them Done and three Skipped.
    for (std::size_t i = doneFirst.size(); i < after.workbooks.size(); ++i) {
        const auto& record = after.workbooks[i];
        ASSERT_TRUE(record.status == WorkbookStatus::Done || record.status == WorkbookStatus::Skipped)
            << record.source << ": " << record.message;
        (record.status == WorkbookStatus::Done ? doneSecond : skipped).insert(relative(record.source, source));
    }
    EXPECT_EQ(skipped, doneFirst);
    std::set<std::string> rest(Workbooks.begin(), Workbooks.end());
    for (const auto& name : doneFirst)
        rest.erase(name);
    EXPECT_EQ(doneSecond, rest);

    const std::string whole = folder.path("whole");
    auto uninterrupted = RunCli(runArgs(whole));
    ASSERT_EQ(uninterrupted.exitCode, 0) << uninterrupted.err;
    for (const auto& name : Workbooks)
        for (const char* address : {"A1", "B1"})
            EXPECT_EQ(cell(target + "/" + name, address), cell(whole + "/" + name, address)) << name << address;
}

// After one signal the workbooks under way finish; a second need not leave them that time. Either
// way the run must clean up, write a record for the workbooks it did not finish and say how to
// resume.
TEST_F(LargeRunTest, SignalsStopTheRunWithNoPartialTargetAndNoOffice)
{
    struct Case
    {
        const char* name;
        std::vector<int> signals;
        const char* jobs;
        // 128 plus the number of the signal, as shells report it: 128 + 2 for SIGINT is 130, 128 +
        // 15 for SIGTERM is 143.
        int exitCode;
    };
    const Case cases[] = {
        {"interrupt", {SIGINT}, "0", 130},
        {"terminate", {SIGTERM}, "0", 143},
        {"interrupt-twice", {SIGINT, SIGINT}, "0", 130},
        {"interrupt-twice-on-workers", {SIGINT, SIGINT}, "2", 130},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = folder.path(std::string("out-") + c.name);
        const std::string path = folder.path(std::string(c.name) + ".jsonl");
        auto run = start(runArgs(target, {"--jobs", c.jobs, "--report", path}), c.name);
        // The signal must fall into a run under way: one finished workbook shows that the work has
        // begun, with others still to come.
        ASSERT_TRUE(awaitRecords(path, WorkbookStatus::Done, 1));
        for (int signal : c.signals) {
            ::kill(run.pid, signal);
            // Signals of one kind that are still pending merge into one, so the pause lets the
            // first arrive before the second is sent.
            std::this_thread::sleep_for(150ms);
        }
        const CliResult result = WaitCli(run);
        EXPECT_EQ(result.exitCode, c.exitCode) << "signal " << result.signal << "\n" << result.err;
        EXPECT_THAT(result.err, HasSubstr("--resume " + path));
        expectNothingLeft(target);

        std::map<std::string, int> records;
        std::size_t interrupted = 0;
        for (const auto& record : report(path).workbooks) {
            ++records[relative(record.source, source)];
            if (record.status == WorkbookStatus::Done) {
                EXPECT_EQ(cell(record.target, "B1"), "done") << record.target;
                continue;
            }
            ASSERT_EQ(record.status, WorkbookStatus::Interrupted) << record.source << ": " << record.message;
            ++interrupted;
            EXPECT_FALSE(fs::exists(record.target)) << "no result of a workbook not done: " << record.target;
            // After two signals a workbook may have been stopped in its work and carry another
            // message; after one signal an interrupted workbook must never have been started.
            if (c.signals.size() == 1) {
                EXPECT_EQ(record.message, InterruptedMessages::NotStarted) << "those under way finish";
            }
        }
        EXPECT_GT(interrupted, 0u);
        EXPECT_EQ(records.size(), Workbooks.size()) << "every workbook has its record";
        for (const auto& [name, count] : records)
            EXPECT_EQ(count, 1) << name;
    }
}

// A stop asked for while the one workbook of a file-mode run is under way: it finishes, and the status says a stop
// was asked for, as after a folder run.
TEST_F(LargeRunTest, ASignalDuringAFileModeRunEndsWithItsStatus)
{
    for (const auto& [signal, status] : {std::pair{SIGTERM, 143}, std::pair{SIGINT, 130}}) {
        SCOPED_TRACE(signal);
        const std::string target = folder.path("one-" + std::to_string(signal) + ".xlsx");
        std::vector<std::string> args = runArgs(target, {"--file-mode"});
        // Replaces the value after --source, here index 8, with the path of one workbook, as file
        // mode needs. runArgs puts --source into the list itself, so find has a match.
        args[std::find(args.begin(), args.end(), "--source") - args.begin() + 1] = source + "/" + Workbooks.front();
        auto run = start(args, "file-mode-" + std::to_string(signal));
        std::this_thread::sleep_for(300ms); // the office is starting: the workbook is under way
        ::kill(run.pid, signal);
        const CliResult result = WaitCli(run);
        EXPECT_EQ(result.exitCode, status) << result.out << result.err;
        if (fs::exists(target)) {
            EXPECT_EQ(cell(target, "B1"), "done");
        }
        // The test makes no folder called none, so the walk for temporaries is skipped and the
        // check for offices remains.
        expectNothingLeft(fs::path(target).parent_path().string() + "/none");
    }
}

TEST_F(LargeRunTest, AReportOfAnotherJobIsRefusedAndNothingRuns)
{
    const std::string target = folder.path("out"), path = folder.path("run.csv");
    auto first = RunCli(runArgs(target, {"--shard", "1/8", "--report", path}));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string before = ReadBytes(path);
    const std::string other = folder.path("other");

    struct Case
    {
        std::vector<std::string> args;
        const char* field;
    };
    // The rows also show which difference is named first: the first row differs in parameters and
    // target too but must be refused for its macro, and the second differs in target too but is
    // refused for its parameters.
    const Case cases[] = {
        {{"run", "--library", library, "--macro", "Fail", "--source", source, "--target", other}, "macro"},
        {{"run", "--library", library, "--macro", "Mark", "--parameters", "else", "--source", source, "--target",
          other},
         "parameters"},
        {runArgs(other), "target"},
        {{"run", "--library", library, "--macro", "Mark", "--parameters", "done", "--source", source + "/sub",
          "--target", target},
         "source"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--resume", path});
        auto refused = RunCli(args);
        EXPECT_EQ(refused.exitCode, 2) << c.field;
        EXPECT_THAT(refused.err, HasSubstr("The report \"" + path + "\" is of another job: its " + c.field + " is"));
        EXPECT_EQ(ReadBytes(path), before) << "the report is left as it was";
        EXPECT_FALSE(fs::exists(other)) << c.field;
    }
    auto badShard = RunCli(runArgs(target, {"--shard", "4/3"}));
    EXPECT_EQ(badShard.exitCode, 1);
    EXPECT_THAT(badShard.err, HasSubstr("--shard needs K/N"));
}

// The README's GNU parallel recipe, run on this machine instead of over ssh: each share a separate process with
// a data folder of its own; the shares' reports joined as the README joins them.
TEST_F(LargeRunTest, TheGnuParallelRecipeRunsTheSharesAsSeparateProcesses)
{
    ASSERT_EQ(std::system("command -v parallel >/dev/null"), 0) << "GNU parallel is needed (tools/dependencies.sh)";
    const std::string target = folder.path("out"), reports = folder.path("reports");
    fs::create_directories(reports);
    // For share 2, parallel puts 2 in place of {} in data-2, --shard 2/3 and shard-2.csv. The cd
    // makes the report names relative to reports. The first failure stops the other shares, and &&
    // then keeps the reports from being joined. head takes the header from the first report, and
    // tail takes the records of all three without theirs. The paths stand unquoted in the inner
    // command, so they must hold no blanks.
    const std::string command = "cd '" + reports + "' && TMPDIR='" + profiles +
                                "' parallel --jobs 3 --halt now,fail=1 " + "'XDG_DATA_HOME=" + folder.path("data-") +
                                "{} " + ZARODODI_CLI_PATH + " run --library " + library +
                                " --macro Mark --parameters done --source " + source + " --target " + target +
                                " --subfolders --shard {}/3 --report shard-{}.csv' ::: 1 2 3 >/dev/null" +
                                " && { head -n 1 shard-1.csv; tail -q -n +2 shard-*.csv; } > job.csv";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const std::string joined = ReadBytes(reports + "/job.csv");
    EXPECT_EQ(joined.find(CsvHeaderLine()), 0u);
    EXPECT_EQ(joined.find(CsvHeaderLine(), 1), std::string::npos) << "one header line";
    const ParsedReport whole = ParseReport(ReportFormat::Csv, joined);
    EXPECT_EQ(whole.runs.size(), 3u);
    std::map<std::string, int> done;
    for (const auto& record : whole.workbooks)
        done[relative(record.source, source)] += record.status == WorkbookStatus::Done;
    for (const auto& name : Workbooks) {
        EXPECT_EQ(done[name], 1) << name;
        EXPECT_EQ(cell(target + "/" + name, "B1"), "done") << name;
    }
    // The file shows that XDG_DATA_HOME reached each process: had the shares used one common data
    // folder, these three paths would not all exist.
    for (int k = 1; k <= 3; ++k)
        EXPECT_TRUE(fs::exists(folder.path("data-" + std::to_string(k) + "/Vovarev/sfolist.dat"))) << k;
    expectNothingLeft(target);
}

} // namespace
} // namespace zarododi::test
