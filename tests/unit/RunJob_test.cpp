#include "batch/RunJob.h"

#include "core/PathRules.h"
#include "support/TestSupport.h"
#include "unit/FakeEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

using namespace zarododi;
using ::testing::ElementsAre;

namespace fs = std::filesystem;

namespace {

// A library folder with the default library, a source folder with one workbook.
struct Workspace
{
    test::ScratchFolder scratch{"zarododi-runjob"};
    std::string libraryFolder = scratch.makeFolder("data/lib/");
    std::string library = scratch.write("data/lib/RozirUzez.izi", "data/lib/RozirUzez.izi");
    std::string workbook = scratch.write("in/a.xls", "in/a.xls");

    RunChoices fileChoices() const
    {
        RunChoices c;
        c.library = "RozirUzez.izi";
        c.macro = "Macro1";
        c.parameters = "1,\"x\"";
        c.folderMode = false;
        c.source = workbook;
        c.target = scratch.file("out/a.xls");
        return c;
    }

    RunChoices folderChoices() const
    {
        RunChoices c = fileChoices();
        c.folderMode = true;
        c.source = scratch.file("in");
        c.target = scratch.file("out");
        return c;
    }
};

std::vector<std::pair<std::string, std::string>> mapping(const RunPlan& plan, const test::ScratchFolder& scratch)
{
    const std::string root = scratch.file("");
    std::vector<std::pair<std::string, std::string>> result;
    for (const auto& item : plan.items)
        result.emplace_back(item.source.substr(root.size()), item.target.substr(root.size()));
    return result;
}

using Pair = std::pair<std::string, std::string>;

} // namespace

TEST(PrepareRun, ValidatesInTheFixedOrder)
{
    Workspace s;
    struct Case
    {
        const char* what;
        std::function<void(RunChoices&)> change;
        const char* message;
        RunField field;
    };
    const Case cases[] = {
        {"library missing, all else empty",
         [](RunChoices& c) {
             c = RunChoices{};
             c.library = "Missing.xls";
         },
         RunMessages::LibraryNotFound, RunField::Library},
        {"library is a folder", [&](RunChoices& c) { c.library = s.libraryFolder; }, RunMessages::LibraryNotFound,
         RunField::Library},
        {"library with a directory part is not looked up in the library folder",
         [](RunChoices& c) { c.library = "sub/RozirUzez.izi"; }, RunMessages::LibraryNotFound, RunField::Library},
        {"macro empty, source and target empty too",
         [](RunChoices& c) {
             c.macro.clear();
             c.source.clear();
             c.target.clear();
         },
         RunMessages::MacrosNotFound, RunField::Macro},
        {"file mode: source missing, target empty",
         [&](RunChoices& c) {
             c.source = s.scratch.file("in/none.xls");
             c.target.clear();
         },
         RunMessages::SourceFileNotFound, RunField::Source},
        {"file mode: source is a folder", [&](RunChoices& c) { c.source = s.scratch.file("in"); },
         RunMessages::SourceFileNotFound, RunField::Source},
        {"file mode: target empty", [](RunChoices& c) { c.target.clear(); }, RunMessages::TargetFileMissing,
         RunField::Target},
        {"folder mode: source missing, target empty",
         [&](RunChoices& c) {
             c.folderMode = true;
             c.source = s.scratch.file("nowhere");
             c.target.clear();
         },
         RunMessages::SourceFolderNotFound, RunField::Source},
        {"folder mode: source is a file",
         [&](RunChoices& c) {
             c.folderMode = true;
             c.source = s.workbook;
         },
         RunMessages::SourceFolderNotFound, RunField::Source},
        {"folder mode: target empty",
         [&](RunChoices& c) {
             c.folderMode = true;
             c.source = s.scratch.file("in");
             c.target.clear();
         },
         RunMessages::TargetFolderMissing, RunField::Target},
    };
    for (const auto& c : cases) {
        RunChoices choices = s.fileChoices();
        c.change(choices);
        try {
            PrepareRun(choices, s.libraryFolder);
            ADD_FAILURE() << "no error: " << c.what;
        } catch (const ValidationError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.what;
            EXPECT_EQ(e.field(), c.field) << c.what;
        }
    }
}

TEST(PrepareRun, FileModeRunsTheSourceIntoTheTargetAsTyped)
{
    Workspace s;
    RunChoices choices = s.fileChoices();
    choices.target = s.scratch.file("missing folder/result.xlsx");

    const RunPlan plan = PrepareRun(choices, s.libraryFolder);

    EXPECT_EQ(plan.libraryPath, s.library);
    EXPECT_EQ(plan.macro, "Macro1");
    EXPECT_EQ(plan.parameters, "1,\"x\"");
    EXPECT_FALSE(plan.folderMode);
    ASSERT_EQ(plan.items.size(), 1u);
    EXPECT_EQ(plan.items[0].source, s.workbook);
    EXPECT_EQ(plan.items[0].target, choices.target);
    EXPECT_FALSE(fs::exists(s.scratch.file("missing folder")));

    // A library text with a directory part is used as it is.
    choices.library = s.library;
    EXPECT_EQ(PrepareRun(choices, "/elsewhere/").libraryPath, s.library);
}

TEST(FilterWorkbookExtensions, KeepsOnlyExactLowerCaseExtensions)
{
    const std::vector<std::string> files = {"/in/a.xls",  "/in/b.XLS",  "/in/c.Xlsx",    "/in/d.xlsm",
                                            "/in/e.xlsb", "/in/f.xlsx", "/in/g.xls.bak", "/in/h.xls"};
    struct Case
    {
        bool xls;
        bool xlsx;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {true, true, {"/in/a.xls", "/in/f.xlsx", "/in/h.xls"}},
        {true, false, {"/in/a.xls", "/in/h.xls"}},
        {false, true, {"/in/f.xlsx"}},
        {false, false, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> list = files;
        FilterWorkbookExtensions(list, c.xls, c.xlsx);
        EXPECT_EQ(list, c.kept) << c.xls << c.xlsx;
    }
}

TEST(PrepareRun, FolderModeMapsEachWorkbookIntoTheTargetFolder)
{
    Workspace s;
    s.scratch.write("in/sub/b.xlsx", "in/sub/b.xlsx");
    s.scratch.write("in/sub/deep/c.xls", "in/sub/deep/c.xls");
    s.scratch.write("in/sub/skip.xlsm", "in/sub/skip.xlsm");
    s.scratch.write("in/notes.txt", "in/notes.txt");

    RunChoices choices = s.folderChoices(); // "<root>in" and "<root>out", without delimiters
    choices.includeSubfolders = true;
    RunPlan plan = PrepareRun(choices, s.libraryFolder);
    EXPECT_TRUE(plan.folderMode);
    EXPECT_THAT(mapping(plan, s.scratch),
                ElementsAre(Pair("in/a.xls", "out/a.xls"), Pair("in/sub/b.xlsx", "out/sub/b.xlsx"),
                            Pair("in/sub/deep/c.xls", "out/sub/deep/c.xls")));
    EXPECT_FALSE(fs::exists(s.scratch.file("out"))) << "preparing touches no file";

    // Delimiters already there are not doubled; without sub-folders only the top folder counts.
    choices.source = s.scratch.file("in/");
    choices.target = s.scratch.file("out/");
    choices.includeSubfolders = false;
    plan = PrepareRun(choices, s.libraryFolder);
    EXPECT_THAT(mapping(plan, s.scratch), ElementsAre(Pair("in/a.xls", "out/a.xls")));

    // The format options filter the collected workbooks.
    choices.includeSubfolders = true;
    choices.enableXls = false;
    plan = PrepareRun(choices, s.libraryFolder);
    EXPECT_THAT(mapping(plan, s.scratch), ElementsAre(Pair("in/sub/b.xlsx", "out/sub/b.xlsx")));
    choices.enableXlsx = false;
    EXPECT_TRUE(PrepareRun(choices, s.libraryFolder).items.empty());
}

TEST(PrepareRun, FolderWithoutWorkbooksGivesAnEmptyPlan)
{
    Workspace s;
    RunChoices choices = s.folderChoices();
    choices.source = s.scratch.makeFolder("empty");
    choices.includeSubfolders = true;
    EXPECT_TRUE(PrepareRun(choices, s.libraryFolder).items.empty());

    s.scratch.write("odd/Book.XLS", "odd/Book.XLS");
    s.scratch.write("odd/Book.xlsm", "odd/Book.xlsm");
    choices.source = s.scratch.file("odd");
    EXPECT_TRUE(PrepareRun(choices, s.libraryFolder).items.empty());
}

TEST(PrepareRun, TargetFolderEqualToTheSourceSavesEachWorkbookOverItself)
{
    Workspace s;
    s.scratch.write("in/sub/b.xlsx", "in/sub/b.xlsx");
    RunChoices choices = s.folderChoices();
    choices.target = choices.source;
    choices.includeSubfolders = true;

    const RunPlan plan = PrepareRun(choices, s.libraryFolder);

    EXPECT_THAT(mapping(plan, s.scratch),
                ElementsAre(Pair("in/a.xls", "in/a.xls"), Pair("in/sub/b.xlsx", "in/sub/b.xlsx")));
}

TEST(PrepareRun, AWorkbookIsRunBeforeAResultLandsOnIt)
{
    // Target folder inside the source folder, results of an earlier run still there: a.xls's result would
    // replace Out/a.xls, whose own result would replace Out/Out/a.xls. Each must be run before it is replaced.
    Workspace s;
    s.scratch.write("in/Out/a.xls", "in/Out/a.xls");
    s.scratch.write("in/Out/Out/a.xls", "in/Out/Out/a.xls");
    s.scratch.write("in/z.xls", "in/z.xls");
    RunChoices choices = s.folderChoices();
    choices.target = s.scratch.file("in/Out");
    choices.includeSubfolders = true;

    const RunPlan plan = PrepareRun(choices, s.libraryFolder);

    EXPECT_THAT(mapping(plan, s.scratch),
                ElementsAre(Pair("in/Out/Out/a.xls", "in/Out/Out/Out/a.xls"), Pair("in/Out/a.xls", "in/Out/Out/a.xls"),
                            Pair("in/a.xls", "in/Out/a.xls"), Pair("in/z.xls", "in/Out/z.xls")));

    // The same folder written another way, or reached through a link, is the same folder.
    std::filesystem::create_directory_symlink(s.scratch.file("in"), s.scratch.file("link"));
    for (const char* spelling : {"in/./Out", "in/none/../Out", "link/Out"}) {
        choices.target = s.scratch.file(spelling);
        const RunPlan other = PrepareRun(choices, s.libraryFolder);
        std::vector<std::string> sources;
        for (const auto& [source, target] : mapping(other, s.scratch))
            sources.push_back(source);
        EXPECT_THAT(sources, ElementsAre("in/Out/Out/a.xls", "in/Out/a.xls", "in/a.xls", "in/z.xls")) << spelling;
    }
}

namespace {

// Records what a run shows and does.
struct Recorder : RunObserver
{
    std::vector<std::string> events;
    void runStarted(std::size_t total) override { events.push_back("started " + std::to_string(total)); }
    void workbookStarted(std::size_t index, const WorkItem& item) override
    {
        events.push_back("begin " + std::to_string(index) + " " + FileNamePart(item.source));
    }
    void workbookFinished(std::size_t index, const WorkItem&) override
    {
        events.push_back("end " + std::to_string(index));
    }
};

RunPlan planOf(bool folderMode, std::vector<WorkItem> items)
{
    RunPlan plan;
    plan.libraryPath = "/lib/L.xlsm";
    plan.macro = "M";
    plan.parameters = "1";
    plan.folderMode = folderMode;
    plan.items = std::move(items);
    return plan;
}

} // namespace

TEST(ExecuteRun, FolderModeCreatesEachTargetFolderBeforeItsWorkbook)
{
    test::ScratchFolder scratch{"zarododi-runjob"};
    const RunPlan plan =
        planOf(true, {{"/in/a.xls", scratch.file("out/a.xls")}, {"/in/x/y/b.xlsx", scratch.file("out/x/y/b.xlsx")}});
    Recorder recorder;
    std::vector<std::string> runs;

    ExecuteRun(plan, recorder,
               [&](const std::string& source, const std::string& target, const std::string& library,
                   const std::string& macro, const std::string& parameters) {
                   runs.push_back(source + " > " + target.substr(scratch.file("").size()) + " " + library + " " +
                                  macro + " " + parameters + (FolderExists(DirectoryPart(target)) ? " (folder)" : ""));
               });

    EXPECT_THAT(runs, ElementsAre("/in/a.xls > out/a.xls /lib/L.xlsm M 1 (folder)",
                                  "/in/x/y/b.xlsx > out/x/y/b.xlsx /lib/L.xlsm M 1 (folder)"));
    EXPECT_THAT(recorder.events, ElementsAre("started 2", "begin 0 a.xls", "end 0", "begin 1 b.xlsx", "end 1"));
}

TEST(ExecuteRun, FileModeCreatesNoFolder)
{
    test::ScratchFolder scratch{"zarododi-runjob"};
    const RunPlan plan = planOf(false, {{"/in/a.xls", scratch.file("missing/a.xls")}});
    Recorder recorder;
    int runs = 0;
    ExecuteRun(plan, recorder, [&](auto&&...) { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(fs::exists(scratch.file("missing")));
}

TEST(ExecuteRun, StopsAtTheFirstFailureNamingTheWorkbookAndTheCountDone)
{
    const std::vector<std::function<void()>> failures = {
        [] { throw Error("Cannot run the macro"); },
        [] { throw fs::filesystem_error("cannot write", std::make_error_code(std::errc::permission_denied)); },
    };
    for (const auto& fail : failures) {
        const RunPlan plan =
            planOf(false, {{"/in/a.xls", "/out/a.xls"}, {"/in/b.xls", "/out/b.xls"}, {"/in/c.xls", "/out/c.xls"}});
        Recorder recorder;
        std::vector<std::string> runs;
        std::string expected;
        try {
            fail();
        } catch (const std::exception& e) {
            expected = e.what();
        }

        try {
            ExecuteRun(plan, recorder, [&](const std::string& source, auto&&...) {
                runs.push_back(source);
                if (source == "/in/b.xls")
                    fail();
            });
            ADD_FAILURE() << "no failure";
        } catch (const RunFailure& e) {
            EXPECT_EQ(e.what(), expected);
            EXPECT_EQ(e.item().source, "/in/b.xls");
            EXPECT_EQ(e.item().target, "/out/b.xls");
            EXPECT_EQ(e.done(), 1u);
        }
        EXPECT_THAT(runs, ElementsAre("/in/a.xls", "/in/b.xls"));
        EXPECT_THAT(recorder.events, ElementsAre("started 3", "begin 0 a.xls", "end 0", "begin 1 b.xls"));
    }
}

TEST(ExecuteRun, EmptyPlanIsNoFailure)
{
    Recorder recorder;
    int runs = 0;
    ExecuteRun(planOf(true, {}), recorder, [&](auto&&...) { ++runs; });
    EXPECT_EQ(runs, 0);
    EXPECT_THAT(recorder.events, ElementsAre("started 0"));
}

TEST(ExecuteRun, WithoutARunnerTheMacroIsAppliedThroughTheEngine)
{
    fake::InstalledFakeEngine engine;
    fake::FakeWorkbook library;
    library.modules.push_back({"Module1", 1, "Sub M(a)\r\nEnd Sub"});
    engine.addFile("/lib/L.xlsm", library);
    engine.addFile("/in/a.xls");
    Recorder recorder;

    ExecuteRun(planOf(false, {{"/in/a.xls", "/out/a.xls"}}), recorder);

    EXPECT_THAT(engine.log(), ::testing::Contains("call Run L.xlsm!M 1"));
    ASSERT_EQ(engine.saves().size(), 1u);
    EXPECT_EQ(engine.saves()[0].target, "/out/a.xls");
}

TEST(History, MovesTheTextToTheTopReplacingItsFirstCaseInsensitiveMatch)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> before;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"Abc", {"abc", "xyz"}, {"Abc", "xyz"}},
        {"new", {"abc", "xyz"}, {"new", "abc", "xyz"}},
        {"xyz", {"abc", "XYZ", "xyz"}, {"xyz", "abc", "xyz"}},
        {"", {"abc"}, {"abc"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> list = c.before;
        AddItemToHistory(list, c.text);
        EXPECT_EQ(list, c.after) << c.text;
    }

    // The text may be an entry of the list itself.
    std::vector<std::string> list = {"abc", "xyz"};
    AddItemToHistory(list, list[1]);
    EXPECT_EQ(list, (std::vector<std::string>{"xyz", "abc"}));
}

TEST(History, UpdatesEachBoxWithItsOwnText)
{
    std::vector<std::string> parameters = {"1,2"};
    std::vector<std::string> sources = {"/in", "/other"};
    std::vector<std::string> targets = {"/out"};
    const std::string parameterText = "3";
    const std::string sourceText = "/OTHER";
    const std::string targetText;

    AddItemToComboBoxes({{parameterText, parameters}, {sourceText, sources}, {targetText, targets}});

    EXPECT_EQ(parameters, (std::vector<std::string>{"3", "1,2"}));
    EXPECT_EQ(sources, (std::vector<std::string>{"/OTHER", "/in"}));
    EXPECT_EQ(targets, (std::vector<std::string>{"/out"}));
}
