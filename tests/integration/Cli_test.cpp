// zarododi-cli against a real office: the commands that open libraries and workbooks.
#include "CliRunner.h"
#include "integration/SharedOffice.h"
#include "support/TestSupport.h"

#include "batch/ReportRecords.h"
#include "batch/RunPlan.h"
#include "core/WholeFile.h"
#include "settings/ListFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;

// A data folder of the test's own (XDG_DATA_HOME), a library "Jobs.izi" in its library folder made by the
// make-library command, and a source tree of workbooks.
class CliTest : public ::testing::Test
{
protected:
    // The library goes into the folder where the tool looks under the data home, which is why
    // tests can name it just "Jobs.izi". A failed ASSERT here makes GoogleTest skip the test body.
    void SetUp() override
    {
        libraryFolder = folder.path("data/Vovarev/lib");
        fs::create_directories(libraryFolder);
        library = libraryFolder + "/Jobs.izi";
        auto made = RunCli({"make-library", library, std::string(ZARODODI_TEST_DATA) + "/cli/Jobs.bas"});
        ASSERT_EQ(made.exitCode, 0) << made.err;

        source = folder.path("in");
        fs::create_directories(source + "/sub");
        // The counts in the tests rest on these three: a run with subfolders takes a.xlsx and
        // sub/b.xls, a run without them only a.xlsx, and skipped.xlsm is left out by its type in
        // both.
        CreateWorkbook(Office(), source + "/a.xlsx", {{"", "A1", Variant("a")}});
        CreateWorkbook(Office(), source + "/sub/b.xls", {{"", "A1", Variant("b")}});
        CreateWorkbook(Office(), source + "/skipped.xlsm", {{"", "A1", Variant("c")}});
        target = folder.path("out");
    }

    // Reads what the Mark macro leaves: its argument, or "none" when it was given no argument. An
    // empty text means that the macro did not write to this workbook.
    std::string cell(const std::string& path) { return CellText(Office(), path, "", "B1"); }

    // Declared before dataHome because that member's initializer uses it.
    TestFolder folder;
    ScopedDataHome dataHome{folder.path("data")};
    std::string libraryFolder, library, source, target;
};

TEST_F(CliTest, FolderRunProcessesTheFilteredTreeAndKeepsHistory)
{
    // The inner quotes keep the comma inside one argument: the macro receives the text done, twice
    // without quotes, while the history below keeps the parameters as typed, quotes included.
    auto result = RunCli({"run", "--library", "Jobs.izi", "--macro", "Mark", "--parameters", "\"done, twice\"",
                          "--source", source, "--target", target, "--subfolders"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.out, EndsWith("OK! Process successfully finished.\n"));
    EXPECT_EQ(cell(target + "/a.xlsx"), "done, twice");
    EXPECT_EQ(cell(target + "/sub/b.xls"), "done, twice");
    EXPECT_FALSE(fs::exists(target + "/skipped.xlsm"));
    EXPECT_EQ(cell(source + "/a.xlsx"), "") << "the source is never written";

    const std::string data = folder.path("data/Vovarev/");
    // Parameters, source and target each have a list of their own, and after one run each holds
    // just that run's entry.
    EXPECT_EQ(LoadListFile(data + "plist.dat"), std::vector<std::string>{"\"done, twice\""});
    EXPECT_EQ(LoadListFile(data + "sfolist.dat"), std::vector<std::string>{source});
    EXPECT_EQ(LoadListFile(data + "tfolist.dat"), std::vector<std::string>{target});
}

TEST_F(CliTest, ParameterFileGivesTheChoicesAndOptionsOverrideThem)
{
    const std::string file = folder.path("job.zez");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before the tool reads it.
    std::ofstream(file) << "[General]\r\nLibrary=Jobs.izi\r\nMacro=Mark\r\nSource=" << source << "\r\nTarget=" << target
                        << "\r\nIncludeSubfolders=1\r\n";
    // The file asks for subfolders and the option takes that back, so the plan is the one line for
    // a.xlsx; if the file won, sub/b.xls would be listed too.
    auto dry = RunCli({"run", file, "--dry-run", "--no-subfolders"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(dry.out, source + "/a.xlsx -> " + target + "/a.xlsx\n");
    EXPECT_FALSE(fs::exists(target)) << "a dry run writes nothing";

    // The options replace the folders of the file with a single source and a single target, while
    // library and macro still come from the file. The source is an .xls and the result an .xlsx.
    auto fileMode =
        RunCli({"run", file, "--file-mode", "--source", source + "/sub/b.xls", "--target", folder.path("single.xlsx")});
    ASSERT_EQ(fileMode.exitCode, 0) << fileMode.err;
    EXPECT_EQ(cell(folder.path("single.xlsx")), "none") << "no parameters: the argument is missing";
}

TEST_F(CliTest, LibraryOfAParameterFileInOtherLetterCaseAndAnUnwritableDataFolder)
{
    auto made =
        RunCli({"make-library", libraryFolder + "/Cased.xls", std::string(ZARODODI_TEST_DATA) + "/cli/Jobs.bas"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string file = folder.path("cased.zez");
    // The library was made as Cased.xls, so on a file system that tells letter case apart, this
    // name is found only if the lookup ignores case.
    std::ofstream(file) << "[General]\r\nLibrary=CASED.XLS\r\nMacro=Mark\r\nSource=" << source
                        << "\r\nTarget=" << target << "\r\n";
    auto run = RunCli({"run", file});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(cell(target + "/a.xlsx"), "none");

    // A data folder that cannot be made: the job still runs, the history is only warned about.
    const std::string blocked = folder.path("blocked");
    // No folder can be created below a plain file, so every attempt to make the data folder fails,
    // whatever rights the test runs with.
    std::ofstream(blocked) << "a file where the data folder should be";
    // Takes the place of the fixture's data home until the test ends. The library folder lies
    // under the old one, so the next run names the library by its full path.
    ScopedDataHome unwritable(blocked);
    auto again = RunCli({"run", "--library", library, "--macro", "Mark", "--parameters", "again", "--source", source,
                         "--target", target});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_THAT(again.err, HasSubstr("history lists were not saved"));
    // The first run left "none" in this same result, so "again" proves that the second run really
    // processed the workbook and replaced the file.
    EXPECT_EQ(cell(target + "/a.xlsx"), "again");
}

TEST_F(CliTest, ValidationFailuresExitWithTheMessage)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    };
    // Each case has one thing wrong and expects the message for it. The second leaves out --macro,
    // and the fifth gives a folder where --file-mode needs a file.
    const Case cases[] = {
        {{"--library", "Nothing.xls", "--macro", "Mark", "--source", source, "--target", target}, "Library not found"},
        {{"--library", library, "--source", source, "--target", target}, "Macros not found"},
        {{"--library", "Jobs.izi", "--macro", "Mark", "--source", folder.path("none"), "--target", target},
         "Source folder not found"},
        {{"--library", "Jobs.izi", "--macro", "Mark", "--source", source}, "Please specify target folder"},
        {{"--library", "Jobs.izi", "--macro", "Mark", "--file-mode", "--source", source, "--target", target},
         "Source file not found"},
        {{"--library", "Jobs.izi", "--macro", "Mark", "--file-mode", "--source", source + "/a.xlsx"},
         "Please specify target file"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"run"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto result = RunCli(args);
        // These failures exit with 2, which sets them apart from usage errors (1) and from runs
        // that fail in the office (3).
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_EQ(result.err, std::string(c.message) + "\n");
    }
    // One check after the loop is enough: a target folder made by any of the cases would still be
    // there.
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(CliTest, FailingMacroEndsTheRunWithItsTextAndWritesNoTarget)
{
    // Without --keep-going the run ends at a.xlsx, so the summary counts 0 of 2 and the folder for
    // the result of sub/b.xls is never made.
    auto result = RunCli(
        {"run", "--library", library, "--macro", "Fail", "--source", source, "--target", target, "--subfolders"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_THAT(result.err, HasSubstr("deliberate failure"));
    EXPECT_THAT(result.err, HasSubstr("Failed on: " + source + "/a.xlsx"));
    EXPECT_THAT(result.err, HasSubstr("0 of 2 workbooks"));
    EXPECT_THAT(result.out, Not(HasSubstr("OK!")));
    EXPECT_FALSE(fs::exists(target + "/a.xlsx"));
    EXPECT_FALSE(fs::exists(target + "/sub"));
}

TEST_F(CliTest, ParallelRunKeepsGoingPastAFailureAndListsIt)
{
    // A file where the folder of sub/b.xls's result should be: that save fails, a.xlsx's succeeds.
    fs::create_directories(target);
    std::ofstream(target + "/sub") << "in the way";
    auto result = RunCli({"run", "--library", "Jobs.izi", "--macro", "Mark", "--parameters", "\"done\"", "--source",
                          source, "--target", target, "--subfolders", "--jobs", "2", "--keep-going"});
    EXPECT_EQ(result.exitCode, 3);
    // The error text after the path comes from the failed save and is left open; the count and the
    // path are what the test fixes.
    EXPECT_THAT(result.err, HasSubstr("1 of 2 workbooks failed:\n" + source + "/sub/b.xls: "));
    EXPECT_THAT(result.out, Not(HasSubstr("OK!")));
    EXPECT_EQ(cell(target + "/a.xlsx"), "done");

    auto invalid = RunCli(
        {"run", "--library", "Jobs.izi", "--macro", "Mark", "--source", source, "--target", target, "--jobs", "two"});
    EXPECT_EQ(invalid.exitCode, 1);
    EXPECT_THAT(invalid.err, HasSubstr("--jobs needs a whole number"));
    // 257 is the smallest number over the limit of 256, so it pins the bound exactly.
    auto tooMany = RunCli(
        {"run", "--library", "Jobs.izi", "--macro", "Mark", "--source", source, "--target", target, "--jobs", "257"});
    EXPECT_EQ(tooMany.exitCode, 1);
    EXPECT_THAT(tooMany.err, HasSubstr("--jobs takes at most 256 workers, not 257"));
}

TEST_F(CliTest, MacrosListsTheCatalogueAndShowsSourceText)
{
    auto list = RunCli({"macros", "Jobs.izi"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out, "Mark\nFail\n");

    auto code = RunCli({"macros", "Jobs.izi", "--code", "Fail"});
    ASSERT_EQ(code.exitCode, 0) << code.err;
    EXPECT_EQ(code.out, "Sub Fail()\n    Err.Raise 1000, , \"deliberate failure\"\nEnd Sub\n");

    // An unknown library and an unknown macro in a known library both exit with 2.
    EXPECT_EQ(RunCli({"macros", "Missing.xls"}).exitCode, 2);
    EXPECT_EQ(RunCli({"macros", "Jobs.izi", "--code", "Nope"}).exitCode, 2);
}

TEST_F(CliTest, CheckListsModulesFindingsAndMacrosAndExitsWithWhetherAllCompile)
{
    const std::string data = std::string(ZARODODI_TEST_DATA) + "/cli/";
    const std::string windowsOnly = "WindowsOnly.xlsm";
    ASSERT_EQ(
        RunCli({"make-library", libraryFolder + "/" + windowsOnly, data + "Jobs.bas", data + "Windows.bas"}).exitCode,
        0);
    // Shared by both libraries below, since each contains Windows.bas; the line numbers count
    // within the module, so they do not depend on the modules beside it.
    const std::string findings =
        "Module Windows: compiles\n"
        "  line 2: #If VBA7 Then: resolved as true\n"
        "  line 3: Declare of GetTickCount in the DLL \"kernel32\": the LibreOffice engine cannot call Windows DLLs\n"
        "  line 8: CreateObject(\"WScript.Shell\"): Windows COM classes are not available to the LibreOffice engine\n"
        "  line 9: SaveCopyAs: the macro saves a workbook itself, besides the result the tool saves\n";
    auto good = RunCli({"check", windowsOnly});
    // Findings alone do not fail a check: the exit code is 0 and the error output empty as long as
    // every module compiles.
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(good.out, "Module Jobs: compiles\n" + findings + "Macros:\n  Mark\n  Fail\n  Stamp\n");
    EXPECT_EQ(good.err, "");

    const std::string broken = folder.path("broken.xls");
    ASSERT_EQ(RunCli({"make-library", broken, data + "Broken.bas", data + "Windows.bas"}).exitCode, 0);
    auto bad = RunCli({"check", broken});
    EXPECT_EQ(bad.exitCode, 3);
    EXPECT_EQ(bad.out,
              "Module Broken: does not compile, line 6\n" + findings + "Macros:\n  Fine\n  NotFine\n  Stamp\n");
    EXPECT_EQ(bad.err, "The VBA code of module Broken does not compile, line 6\n");

    // Stamp is listed from a library whose other module, Broken, has the error. The run is refused
    // all the same, because one module that does not compile stops the whole library.
    auto run = RunCli({"run", "--library", broken, "--macro", "Stamp", "--source", source + "/a.xlsx", "--target",
                       target + "/a.xlsx", "--file-mode"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_THAT(run.err, HasSubstr("does not compile: module Broken, line 6"));
    EXPECT_FALSE(fs::exists(target + "/a.xlsx"));

    EXPECT_EQ(RunCli({"check", "Missing.xls"}).exitCode, 2);
}

TEST_F(CliTest, CheckOfAFolderGivesALinePerLibraryASummaryAndTheReport)
{
    const std::string data = std::string(ZARODODI_TEST_DATA) + "/cli/";
    const std::string tree = folder.path("libraries");
    fs::create_directories(tree + "/sub");
    // Written here because the test needs a library whose Windows object the engine does provide,
    // as a counterpart to WScript.Shell in Windows.bas.
    const std::string dictionaryModule = folder.path("Counting.bas");
    WriteBytes(dictionaryModule, "Attribute VB_Name = \"Counting\"\nSub Count()\n"
                                 "    Set d = CreateObject(\"Scripting.Dictionary\")\n    d(\"a\") = 1\nEnd Sub\n");
    ASSERT_EQ(RunCli({"make-library", tree + "/Windows.xlsm", data + "Jobs.bas", data + "Windows.bas"}).exitCode, 0);
    ASSERT_EQ(RunCli({"make-library", tree + "/sub/Broken.xls", data + "Broken.bas"}).exitCode, 0);
    ASSERT_EQ(RunCli({"make-library", tree + "/sub/Counting.xlsm", dictionaryModule}).exitCode, 0);
    // Has the name of a library but not the content, so it is counted as one that cannot be
    // checked; notes.txt is not counted at all, which leaves four libraries.
    WriteBytes(tree + "/sub/Junk.xlsm", "not a workbook");
    WriteBytes(tree + "/notes.txt", "not a library");
    const std::string report = folder.path("check.csv");

    auto checked = RunCli({"check", tree, "--report", report});
    EXPECT_EQ(checked.exitCode, 3);
    // The output is checked from both ends because the reason given for Junk.xlsm, which stands
    // between the two parts, is not fixed by this test.
    EXPECT_THAT(checked.out, ::testing::StartsWith(
                                 "sub/Broken.xls: does not compile (Broken line 6); refused constructs: 0; Windows "
                                 "objects: none\n"
                                 "sub/Counting.xlsm: compiles; refused constructs: 0; Windows objects: "
                                 "Scripting.Dictionary (provided)\n"
                                 "sub/Junk.xlsm: cannot be checked: "));
    EXPECT_THAT(checked.out,
                EndsWith("\nWindows.xlsm: compiles; refused constructs: 2; Windows objects: WScript.Shell (not "
                         "provided)\n"
                         "4 libraries: 2 compile, 1 do not compile, 1 cannot be checked; 1 use Windows objects the "
                         "engine does not provide\n"));
    // The two are Broken.xls, which does not compile, and Junk.xlsm, which cannot be opened as a
    // workbook. Windows.xlsm is not among them, although it uses an object the engine lacks.
    EXPECT_EQ(checked.err, "2 of 4 libraries do not compile or cannot be checked\n");
    std::string csv;
    // ReadWholeFile returns something that tests false on success, hence ASSERT_FALSE.
    ASSERT_FALSE(ReadWholeFile(report, csv));
    // Junk.xlsm has empty fields up to its error, even for the refused constructs, where a checked
    // library without any has 0. That keeps "not known" apart from "none".
    EXPECT_THAT(csv, ::testing::StartsWith(
                         "Library,Compiles,Modules not compiling,Refused constructs,Windows objects provided,Windows "
                         "objects not provided,Error\r\n"
                         "sub/Broken.xls,no,Broken line 6,0,,,\r\n"
                         "sub/Counting.xlsm,yes,,0,Scripting.Dictionary,,\r\n"
                         "sub/Junk.xlsm,,,,,,"));
    EXPECT_THAT(csv, EndsWith("\r\nWindows.xlsm,yes,,2,,WScript.Shell,\r\n"));

    // The report belongs to the check of a folder; asking for it with a single library exits with
    // 1.
    EXPECT_EQ(RunCli({"check", "Jobs.izi", "--report", report}).exitCode, 1) << "a usage error";
}

TEST_F(CliTest, PropsWritesAllThreeAndKeepsTheLibraryUsable)
{
    // Written through the bare name and read back through the full path, so both must lead to the
    // same file.
    auto written = RunCli({"props", "Jobs.izi", "--title", "Jobs", "--comments", "line one\nline two"});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    auto read = RunCli({"props", library});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    // The author was not given and still gets its line, with nothing after the label, and the line
    // break inside the comments comes back unchanged.
    EXPECT_EQ(read.out, "Title: Jobs\nAuthor: \nComments: line one\nline two\n");
    EXPECT_EQ(RunCli({"macros", "Jobs.izi"}).out, "Mark\nFail\n") << "the macros survive the save";
}

// A FIFO named like a workbook in a source folder would make the office wait for ever: the run lists it as
// skipped, in its output and its report, and processes the others.
TEST_F(CliTest, AFifoInTheSourceFolderIsListedAsSkipped)
{
    const std::string fifo = source + "/waiting.xlsx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string report = folder.path("run.csv");
    auto result = RunCli({"run", "--library", "Jobs.izi", "--macro", "Mark", "--parameters", "done", "--source", source,
                          "--target", target, "--subfolders", "--report", report});
    // A skipped entry is not a failure, so the run still succeeds.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr("Skipped " + fifo + ": not a regular file"));
    // The two processed are a.xlsx and sub/b.xls. The one skipped is the FIFO; skipped.xlsm does
    // not count, since its type keeps it out of the run altogether.
    EXPECT_THAT(result.out, HasSubstr("Processed 2, failed 0, skipped 1"));
    EXPECT_EQ(cell(target + "/a.xlsx"), "done");
    const ParsedReport parsed = ParseReport(ReportFormat::Csv, ReadBytes(report));
    // Two processed and one skipped make three records. The ASSERT ends the test on another count,
    // so the indexing below cannot reach past the end.
    ASSERT_EQ(parsed.workbooks.size(), 3u);
    // The skipped entry is expected as the first record, ahead of the processed workbooks.
    EXPECT_EQ(parsed.workbooks[0].source, fifo);
    EXPECT_EQ(parsed.workbooks[0].status, WorkbookStatus::Skipped);
    EXPECT_EQ(parsed.workbooks[0].message, NotRegularFileWords);
    EXPECT_FALSE(fs::exists(target + "/waiting.xlsx"));
}

} // namespace
} // namespace zarododi::test
