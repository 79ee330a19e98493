// A library kept loaded in a reused office process gives the results of a library loaded afresh for every
// workbook: its macros' variables start empty, and a macro that changes or closes it leaves the next workbook
// a library loaded from its file.
#include "integration/SharedOffice.h"

#include "automation/RunMacroOnWorkbook.h"
#include "batch/RunExecution.h"
#include "engines/libreoffice/LibreOfficeEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;

// Each macro writes into B1 of the active workbook a count it keeps somewhere else.
const char* const CountingModule = "Dim moduleCount As Long\n"
                                   "Public publicCount As Long\n"
                                   "Global globalCount As Long\n"
                                   "Sub CountInDim()\n"
                                   "    moduleCount = moduleCount + 1\n"
                                   "    ActiveWorkbook.Worksheets(1).Range(\"B1\").Value = moduleCount\n"
                                   "End Sub\n"
                                   "Sub CountInPublic()\n"
                                   "    publicCount = publicCount + 1\n"
                                   "    ActiveWorkbook.Worksheets(1).Range(\"B1\").Value = publicCount\n"
                                   "End Sub\n"
                                   "Sub CountInGlobal()\n"
                                   "    globalCount = globalCount + 1\n"
                                   "    ActiveWorkbook.Worksheets(1).Range(\"B1\").Value = globalCount\n"
                                   "End Sub\n"
                                   "Sub CountInStatic()\n"
                                   "    Static calls As Long\n"
                                   "    calls = calls + 1\n"
                                   "    ActiveWorkbook.Worksheets(1).Range(\"B1\").Value = calls\n"
                                   "End Sub\n"
                                   "Sub CountInOtherModule()\n"
                                   "    otherCount = otherCount + 1\n"
                                   "    ActiveWorkbook.Worksheets(1).Range(\"B1\").Value = otherCount\n"
                                   "End Sub\n"
                                   "Sub CountInLibraryCell()\n"
                                   "    With ThisWorkbook.Worksheets(1).Range(\"A1\")\n"
                                   "        .Value = .Value + 1\n"
                                   "        ActiveWorkbook.Worksheets(1).Range(\"B1\").Value = .Value\n"
                                   "    End With\n"
                                   "End Sub\n"
                                   "Sub ReportLibrarySaved()\n"
                                   "    ActiveWorkbook.Worksheets(1).Range(\"B1\").Value = CStr(ThisWorkbook.Saved)\n"
                                   "End Sub\n"
                                   "Sub CountThenCloseLibrary()\n"
                                   "    moduleCount = moduleCount + 1\n"
                                   "    ActiveWorkbook.Worksheets(1).Range(\"B1\").Value = moduleCount\n"
                                   "    ThisWorkbook.Close False\n"
                                   "End Sub\n"
                                   "Sub ChangeAndSaveLibrary()\n"
                                   "    ThisWorkbook.Worksheets(1).Range(\"A1\").Value = \"changed\"\n"
                                   "    ThisWorkbook.Save\n"
                                   "End Sub\n"
                                   "Sub SaveLibraryForFirstBook()\n"
                                   "    If ActiveWorkbook.Worksheets(1).Range(\"A1\").Value = \"book0.xlsx\" Then "
                                   "ThisWorkbook.Save\n"
                                   "    ActiveWorkbook.Worksheets(1).Range(\"B1\").Value = \"ran\"\n"
                                   "End Sub\n"
                                   // The office runs what it has waiting while a macro calls DoEvents.
                                   "Sub CloseLibraryThenGoOn()\n"
                                   "    Dim i As Long\n"
                                   "    ThisWorkbook.Close False\n"
                                   "    For i = 1 To 200\n"
                                   "        DoEvents\n"
                                   "    Next\n"
                                   "    ActiveWorkbook.Worksheets(1).Range(\"B1\").Value = \"went on\"\n"
                                   "    Err.Raise 5\n"
                                   "End Sub\n";

const char* const OtherModule = "Public otherCount As Long\n";

struct KeptCase
{
    const char* macro;
    const char* expected; // B1 of every result, or how every workbook failed
    bool reusedAfterFirst;
};

void PrintTo(const KeptCase& c, std::ostream* out)
{
    *out << c.macro;
}

class KeptLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plan.libraryPath = folder.path("Counting.xlsm");
        fs::create_directories(folder.path("in"));
        Office().createLibrary(plan.libraryPath, {{"Module1", CountingModule}, {"Module2", OtherModule}},
                               LibraryFormat::Xlsm);
        for (int i = 0; i < 3; ++i) {
            const std::string name = "book" + std::to_string(i) + ".xlsx";
            CreateWorkbook(Office(), folder.path("in/" + name), {{"", "A1", Variant(name)}});
            sources.push_back(folder.path("in/" + name));
        }
    }

    std::unique_ptr<zarododi::Office> engine(bool keepLibrary, const std::string& profiles)
    {
        LibreOfficeEngineOptions options;
        options.profileRoot = folder.path(profiles);
        options.reuseProcess = true;
        options.keepLibrary = keepLibrary;
        return lo::MakeLibreOffice(options);
    }

    // B1 of each result, or the failure's text, after a run of the workbooks one after another on one process.
    std::vector<std::string> runAll(bool keepLibrary, const std::string& macro)
    {
        const std::string out = keepLibrary ? "out-kept" : "out-fresh";
        plan.macro = macro;
        plan.items.clear();
        for (const std::string& source : sources)
            plan.items.push_back({source, folder.path(out + "/" + fs::path(source).filename().string())});
        struct Failures : RunObserver
        {
            std::map<std::size_t, std::string> messages;
            void workbookFailed(std::size_t index, const WorkItem&, const std::string& message) override
            {
                messages[index] = message;
            }
        } observer;
        RunSettings settings;
        settings.jobs = 1;
        settings.keepGoing = true;
        {
            const auto office = engine(keepLibrary, out + "-profiles");
            try {
                ExecuteRun(plan, observer, WorkbookRunner::OnOffice(*office), settings);
            } catch (const RunFailure&) {
                // the failures are compared below
            }
        }
        std::vector<std::string> results;
        for (std::size_t i = 0; i < plan.items.size(); ++i)
            results.push_back(observer.messages.count(i) ? "failed: " + observer.messages[i]
                                                         : CellText(Office(), plan.items[i].target, "", "B1"));
        return results;
    }

    // One session as a run makes it, on the fixture's office: opens both workbooks, runs the macro of the library
    // and saves the second workbook beside itself as "<name>.out.xlsx". Returns whether it took the kept library;
    // the failure of the macro or the save is kept in `failure`.
    bool runInstance(const std::string& first, const std::string& second, const std::string& macro)
    {
        const auto session = office->start();
        const WorkbookId opened = session->openHidden(first);
        const WorkbookId workbook = session->openHidden(second);
        try {
            RunMacro(*session, first == plan.libraryPath ? opened : workbook, macro);
            session->saveAs(workbook, second + ".out.xlsx");
        } catch (const Error& e) {
            failure = e.what();
        }
        session->quit();
        return lo::LibreOfficeReusedLibrary(*session);
    }

    TestFolder folder;
    std::unique_ptr<zarododi::Office> office;
    RunPlan plan;
    std::vector<std::string> sources;
    std::string failure; // of the last instance's macro
};

class KeptLibrary : public KeptLibraryTest, public ::testing::WithParamInterface<KeptCase>
{
};

TEST_P(KeptLibrary, GivesTheResultsOfALibraryLoadedForEveryWorkbook)
{
    const std::vector<std::string> fresh = runAll(false, GetParam().macro);
    EXPECT_EQ(fresh, std::vector<std::string>(sources.size(), GetParam().expected));
    EXPECT_EQ(runAll(true, GetParam().macro), fresh);
}

// Whether the next instance takes the library the last one kept, after that one ran the macro.
TEST_P(KeptLibrary, IsReloadedOnlyAfterAMacroChangedOrClosedIt)
{
    office = engine(true, "profiles");
    std::vector<bool> reused;
    for (const std::string& source : sources)
        reused.push_back(runInstance(plan.libraryPath, source, GetParam().macro));
    const bool again = GetParam().reusedAfterFirst;
    EXPECT_EQ(reused, (std::vector<bool>{false, again, again}));
}

INSTANTIATE_TEST_SUITE_P(Macros, KeptLibrary,
                         ::testing::Values(KeptCase{"CountInDim", "1", true}, KeptCase{"CountInPublic", "1", true},
                                           KeptCase{"CountInGlobal", "1", true}, KeptCase{"CountInStatic", "1", true},
                                           KeptCase{"CountInOtherModule", "1", true},
                                           KeptCase{"CountInLibraryCell", "1", false},
                                           KeptCase{"ReportLibrarySaved", "TRUE", true},
                                           KeptCase{"CountThenCloseLibrary", "failed: Subscript out of range", false},
                                           KeptCase{"CloseLibraryThenGoOn", "failed: Subscript out of range", false}),
                         [](const auto& info) { return std::string(info.param.macro); });

// Excel would write the library; the office would write it with the code prepared for it, so the workbook fails.
TEST_F(KeptLibraryTest, AMacroThatSavesItsLibraryFailsItsWorkbookAndLeavesTheLibraryAsItWas)
{
    const std::string before = ReadBytes(plan.libraryPath);
    for (const bool keep : {false, true})
        for (const std::string& result : runAll(keep, "ChangeAndSaveLibrary")) {
            EXPECT_THAT(result, ::testing::StartsWith("failed: The macro saves the workbook it runs from ('" +
                                                      plan.libraryPath + "', ThisWorkbook.Save)"));
        }
    EXPECT_EQ(ReadBytes(plan.libraryPath), before);
    EXPECT_FALSE(fs::exists(folder.path("out-fresh/book0.xlsx")));
}

// The save a macro asked for fails its own workbook only: the next workbook's macro starts with none asked.
TEST_F(KeptLibraryTest, ASaveTheMacroAskedForOneWorkbookFailsThatWorkbookOnly)
{
    const std::vector<std::string> fresh = runAll(false, "SaveLibraryForFirstBook");
    ASSERT_EQ(fresh.size(), 3u);
    EXPECT_THAT(fresh[0], ::testing::StartsWith("failed: The macro saves the workbook it runs from"));
    EXPECT_EQ(fresh[1], "ran");
    EXPECT_EQ(fresh[2], "ran");
    EXPECT_EQ(runAll(true, "SaveLibraryForFirstBook"), fresh);
    office = engine(true, "profiles");
    std::vector<bool> reused;
    for (const std::string& source : sources)
        reused.push_back(runInstance(plan.libraryPath, source, "SaveLibraryForFirstBook"));
    EXPECT_EQ(reused, (std::vector<bool>{false, true, true}));
}

TEST_F(KeptLibraryTest, ALibraryWhoseFileChangedIsLoadedFromTheFile)
{
    office = engine(true, "profiles");
    EXPECT_FALSE(runInstance(plan.libraryPath, sources[0], "CountInStatic"));
    Office().createLibrary(plan.libraryPath,
                           {{"Module1", "Sub CountInStatic()\n"
                                        "    ActiveWorkbook.Worksheets(1).Range(\"B1\").Value = \"rewritten\"\n"
                                        "End Sub\n"}},
                           LibraryFormat::Xlsm);
    EXPECT_FALSE(runInstance(plan.libraryPath, sources[1], "CountInStatic"));
    EXPECT_EQ(failure, "");
    EXPECT_EQ(CellText(Office(), sources[1] + ".out.xlsx", "", "B1"), "rewritten");
}

TEST_F(KeptLibraryTest, AnInstanceThatOpensAnotherWorkbookFirstLoadsTheLibrary)
{
    office = engine(true, "profiles");
    EXPECT_FALSE(runInstance(plan.libraryPath, sources[0], "CountInStatic"));
    EXPECT_FALSE(runInstance(sources[1], plan.libraryPath, "CountInStatic"));
}

// Runs prepare the kept library's code for the office and add a module that calls the macro: a save of the
// library by a later instance writes what its file holds.
TEST_F(KeptLibraryTest, ASaveOfAKeptLibraryWritesTheFilesOwnProject)
{
    office = engine(true, "profiles");
    runInstance(plan.libraryPath, sources[0], "CountInStatic");
    const std::string copy = folder.path("copy.xlsm");
    const auto session = office->start();
    session->saveAs(session->openHidden(plan.libraryPath), copy);
    session->quit();
    EXPECT_TRUE(lo::LibreOfficeReusedLibrary(*session));

    auto other = NewSession();
    std::vector<std::string> names;
    for (const LibraryModule& module : other->modules(other->openHidden(copy)))
        names.push_back(module.name);
    other->quit();
    EXPECT_THAT(names, ::testing::UnorderedElementsAre("Module1", "Module2"));
}

} // namespace
} // namespace zarododi::test
