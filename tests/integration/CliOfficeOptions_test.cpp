// The options of zarododi-cli run that rule its office processes, against a real office: each workbook's macro
// writes the id of the office process that ran it, so the test sees which process served which workbook.
#include "CliRunner.h"
#include "integration/SharedOffice.h"
#include "support/TestSupport.h"

#include "batch/RunExecution.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Runs zarododi-cli on small workbooks and judges which office served each one by the process id
// the macro left in B1, or in napping.pid when the macro naps. SetUp makes the library and the
// source folder but not the target folder, so a test can tell from its absence that a run wrote
// nothing. A test first adds its workbooks, then calls run, and only then reads the ids. The
// parameterised suite covers sharing and replacing offices; the single tests cover time limits and
// refused settings.
class CliOfficeOptions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        library = folder.path("Processes.xlsm");
        auto made = RunCli({"make-library", library, std::string(ZARODODI_TEST_DATA) + "/cli/Processes.bas"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        source = folder.path("in");
        target = folder.path("out");
        fs::create_directories(source);
    }

    // Pairs each text with the file name at the same index, so it takes at most three: {"nap",
    // "b"} makes a.xlsx with "nap" in A1 and b.xlsx with "b", and no c.xlsx. The macro finds the
    // text there, and "nap" is what makes it nap.
    void addWorkbooks(const std::vector<std::string>& firstCells)
    {
        for (std::size_t i = 0; i < firstCells.size(); ++i)
            CreateWorkbook(Office(), source + "/" + names[i], {{"", "A1", Variant(firstCells[i])}});
    }

    CliResult run(const std::string& macro, const std::string& parameters, const std::vector<std::string>& options)
    {
        std::vector<std::string> args{"run",      "--library", library, "--macro",  macro, "--parameters",
                                      parameters, "--source",  source,  "--target", target};
        args.insert(args.end(), options.begin(), options.end());
        return RunCli(args);
    }

    // The office process that ran the macro of the napping workbook, as the macro wrote it.
    int nappingOffice()
    {
        // A missing file leaves office at -1, which no real process has. EXPECT_TRUE is used
        // because the ASSERT macros return without a value and so do not compile in a function
        // that returns int.
        std::ifstream napping(folder.path("napping.pid"));
        int office = -1;
        EXPECT_TRUE(napping >> office) << "the napping macro did not start";
        return office;
    }

    // The office process id the macro wrote into a result.
    std::string officeOf(const std::string& name) { return CellText(Office(), target + "/" + name, "", "B1"); }

    // Must stay before dataHome, whose initializer calls folder.path; members are made in the
    // order of declaration and destroyed in reverse, so the folder also outlives the data home.
    TestFolder folder;
    ScopedDataHome dataHome{folder.path("data")};
    std::string library, source, target;
    const std::vector<std::string> names{"a.xlsx", "b.xlsx", "c.xlsx"};
};

struct ProcessCase
{
    std::vector<std::string> options;
    std::vector<int> processes; // which office served each workbook: equal numbers for the same process
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProcessCase; without it a failing case would be shown as raw bytes.
void PrintTo(const ProcessCase& c, std::ostream* out)
{
    *out << "options:";
    for (const auto& option : c.options)
        *out << ' ' << option;
}

// WithParamInterface adds only the parameter, since CliOfficeOptions already brings in
// ::testing::Test; TestWithParam would bring it in a second time.
class CliOfficeProcesses : public CliOfficeOptions, public ::testing::WithParamInterface<ProcessCase>
{
};

TEST_P(CliOfficeProcesses, WorkbooksShareOrGetOfficesAsTheOptionsSay)
{
    const ProcessCase& c = GetParam();
    addWorkbooks({"a", "b", "c"});
    const auto result = run("WriteProcessId", "", c.options);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> offices;
    for (const auto& name : names) {
        offices.push_back(officeOf(name));
        // Two results without an id would compare equal and pass for a shared office, so an empty
        // one ends the test here.
        ASSERT_NE(offices.back(), "") << name;
    }
    // Process ids differ from run to run, so only equality within a pair is compared. For {1, 1,
    // 2} the ids of a and b must match, while a and c, and b and c, must differ.
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            EXPECT_EQ(offices[i] == offices[j], c.processes[i] == c.processes[j])
                << names[i] << " in " << offices[i] << ", " << names[j] << " in " << offices[j];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliOfficeProcesses,
    ::testing::Values(ProcessCase{{}, {1, 2, 3}},              // by default an office for every workbook
                      ProcessCase{{"--jobs", "1"}, {1, 1, 1}}, // one worker keeps its office
                      ProcessCase{{"--jobs", "1", "--recycle-after", "1"}, {1, 2, 3}}, // replaced after every workbook
                      ProcessCase{{"--jobs", "1", "--recycle-after", "2"}, {1, 1, 2}}, // replaced after every second
                      ProcessCase{{"--jobs", "1", "--memory-limit", "1"}, {1, 2, 3}},  // every office is over 1 MiB
                      ProcessCase{{"--jobs", "1", "--recycle-after", "0", "--memory-limit", "0"},
                                  {1, 1, 1}})); // no bounds

// The time limits leave the office ample time to start and open the workbooks before the macro naps.
TEST_F(CliOfficeOptions, AWorkbookOverTheTimeoutFailsAndItsOfficeIsEndedAndReplaced)
{
    addWorkbooks({"nap", "b", "c"});
    // The quoted folder is where the macro leaves napping.pid for nappingOffice to read. With
    // --keep-going the run goes on to b.xlsx and c.xlsx after the failure, and with one worker
    // both depend on the office that replaces the ended one.
    const auto result = run("NapOrWriteProcessId", "\"" + folder.path("") + "\", 600",
                            {"--jobs", "1", "--keep-going", "--timeout", "15"});
    EXPECT_EQ(result.exitCode, 3) << result.out << result.err;
    EXPECT_THAT(result.err, HasSubstr("1 of 3 workbooks failed:\n" + source + "/a.xlsx: " + TimeoutMessage(15)));
    EXPECT_FALSE(fs::exists(target + "/a.xlsx")) << "no result of the stopped workbook";

    const int napper = nappingOffice();
    // RunCli has already returned, so the office must have been ended by the tool itself before it
    // exited.
    EXPECT_FALSE(ProcessAlive(napper)) << "the office of the stopped workbook is still running";
    // The other workbooks ran on a new office, which the worker kept for both.
    EXPECT_NE(officeOf("b.xlsx"), std::to_string(napper));
    EXPECT_EQ(officeOf("b.xlsx"), officeOf("c.xlsx"));
}

TEST_F(CliOfficeOptions, TheTimeoutHoldsWithoutWorkersToo)
{
    // The napping workbook comes first, so a missing b.xlsx shows that the run stopped, not that
    // its turn came before the failure.
    addWorkbooks({"nap", "b"});
    // Neither --jobs nor --keep-going is given, so the failure is told as a single "Failed on"
    // text instead of a list. The limit of 15.5 also shows that --timeout takes fractions, which
    // --recycle-after refuses.
    const auto result = run("NapOrWriteProcessId", "\"" + folder.path("") + "\", 600", {"--timeout", "15.5"});
    EXPECT_EQ(result.exitCode, 3) << result.out << result.err;
    EXPECT_THAT(result.err, HasSubstr(TimeoutMessage(15.5) + "\nFailed on: " + source + "/a.xlsx"));
    EXPECT_FALSE(fs::exists(target + "/a.xlsx"));
    EXPECT_FALSE(fs::exists(target + "/b.xlsx")) << "the run stops at the failure";
    EXPECT_FALSE(ProcessAlive(nappingOffice())) << "the office of the stopped workbook is still running";
}

TEST_F(CliOfficeOptions, BadValuesOfTheOfficeOptionsAreUsageErrorsAndRunNothing)
{
    addWorkbooks({"a"});
    struct Case
    {
        std::vector<std::string> options;
        std::string message;
    };
    // Each value breaks the number rule in its own way: a word, a negative, a unit after the
    // digits, a fraction where a whole number is needed, an empty text, and 1e99, which is refused
    // as a whole number.
    const Case cases[] = {
        {{"--timeout", "soon"}, "--timeout needs a number of 0 or more, not 'soon'"},
        {{"--timeout", "-1"}, "--timeout needs a number of 0 or more, not '-1'"},
        {{"--timeout", "5s"}, "--timeout needs a number of 0 or more, not '5s'"},
        {{"--recycle-after", "1.5"}, "--recycle-after needs a whole number of 0 or more, not '1.5'"},
        {{"--recycle-after", "-2"}, "--recycle-after needs a whole number of 0 or more, not '-2'"},
        {{"--memory-limit", "1G"}, "--memory-limit needs a whole number of 0 or more, not '1G'"},
        {{"--memory-limit", ""}, "--memory-limit needs a whole number of 0 or more, not ''"},
        {{"--jobs", "1", "--memory-limit", "1e99"}, "--memory-limit needs a whole number of 0 or more, not '1e99'"},
    };
    for (const auto& c : cases) {
        const auto result = run("WriteProcessId", "", c.options);
        // A usage error exits with 1, unlike the 3 of a run that fails, and the target folder must
        // not even have been created.
        EXPECT_EQ(result.exitCode, 1) << c.message;
        EXPECT_THAT(result.err, HasSubstr(c.message));
        EXPECT_FALSE(fs::exists(target)) << c.message;
    }
}

TEST_F(CliOfficeOptions, AnEngineNamedByTheEnvironmentThatThisBuildLacksIsRefusedBeforeAnyWork)
{
    addWorkbooks({"a"});
    struct Case
    {
        const char* engine;
        const char* message;
    };
    const Case cases[] = {
        {"word", "ZARODODI_ENGINE is 'word', which names no engine: use libreoffice or excel"},
        {"excel", "ZARODODI_ENGINE is 'excel', but this build has no Excel engine: use libreoffice"},
    };
    for (const auto& c : cases) {
        // The second argument of RunCli sets the environment of this one call, so the engine
        // choice does not leak into the next case.
        const auto result =
            RunCli({"run", "--library", library, "--macro", "WriteProcessId", "--source", source, "--target", target},
                   {std::string("ZARODODI_ENGINE=") + c.engine});
        EXPECT_EQ(result.exitCode, 3) << c.engine;
        // The whole error output is compared, so a second message from work begun in spite of the
        // refusal would fail the test.
        EXPECT_EQ(result.err, std::string(c.message) + "\n");
        EXPECT_FALSE(fs::exists(target)) << c.engine;
        // Listing macros needs no source or target, yet it must refuse the engine with the same
        // text and exit code as run does.
        const auto macros = RunCli({"macros", library}, {std::string("ZARODODI_ENGINE=") + c.engine});
        EXPECT_EQ(macros.exitCode, 3) << c.engine;
        EXPECT_EQ(macros.err, std::string(c.message) + "\n");
    }
    // The engine this build has, named in any letter case, runs.
    const auto chosen =
        RunCli({"run", "--library", library, "--macro", "WriteProcessId", "--source", source, "--target", target},
               {"ZARODODI_ENGINE=LibreOffice"});
    EXPECT_EQ(chosen.exitCode, 0) << chosen.err;
    EXPECT_NE(officeOf("a.xlsx"), "");
}

} // namespace
} // namespace zarododi::test
