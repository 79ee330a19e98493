/*
 * Checks how the choices of a run become a plan: a resolved library, parsed arguments and a list
 * of source and target workbooks. The tests build real files in a scratch folder, change valid
 * choices in one respect or a few, and call PrepareRun. Wrong choices must end in a
 * ValidationError that names the message and the field, and the first failing check decides which.
 * The folder tests then compare the planned pairs, including those for a target folder within the
 * source folder.
 */
#include "job/PrepareRun.h"

#include "core/PathRules.h"
#include "core/ValidationError.h"
#include "job/RunMessages.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace zarododi;
using ::testing::ElementsAre;

namespace fs = std::filesystem;

namespace {

// A library folder with the default library, a source folder with one workbook.
struct Workspace
{
    // Must stay the first member: members are initialized in the order of their declaration, and
    // the ones below use it to create their files.
    test::ScratchFolder scratch{"zarododi-preparerun"};
    std::string libraryFolder = scratch.makeFolder("data/lib/");
    std::string library = scratch.write("data/lib/RozirUzez.izi", "data/lib/RozirUzez.izi");
    std::string workbook = scratch.write("in/a.xls", "in/a.xls");

    // Choices for file mode that pass validation as they are. The library is given without a
    // directory, so it is looked up in libraryFolder. The target need not exist.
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

    // The same choices turned to folder mode, with "in" and "out" as folders. "out" has not been
    // created, which validation accepts.
    RunChoices folderChoices() const
    {
        RunChoices c = fileChoices();
        c.folderMode = true;
        c.source = scratch.file("in");
        c.target = scratch.file("out");
        return c;
    }
};

// Cuts the scratch root off both paths, so that the expected pairs can be written as "in/a.xls"
// and "out/a.xls". It cuts by length without comparing the text, so the paths in the plan must lie
// under that root.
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

// Several cases break more than one choice at once. The message that comes out then shows which
// check runs first: library before the rest, parameters and macro before source, source before
// target.
TEST(PrepareRun, ValidatesInTheFixedOrder)
{
    Workspace s;
    struct Case
    {
        const char* what;
        // A std::function rather than a plain function pointer, because some of the changes
        // capture the workspace.
        std::function<void(RunChoices&)> change;
        const char* message;
        RunField field;
    };
    const Case cases[] = {
        {"library missing, all else empty",
         [](RunChoices& c) {
             // Resets the macro, source and target as well, yet the library must be the field
             // reported.
             c = RunChoices{};
             c.library = "Missing.xls";
         },
         RunMessages::LibraryNotFound, RunField::Library},
        {"library is a folder", [&](RunChoices& c) { c.library = s.libraryFolder; }, RunMessages::LibraryNotFound,
         RunField::Library},
        {"library with a directory part is not looked up in the library folder",
         [](RunChoices& c) { c.library = "sub/RozirUzez.izi"; }, RunMessages::LibraryNotFound, RunField::Library},
        {"a line break in the parameters, which no parameter file or history list could keep",
         [](RunChoices& c) {
             c.parameters = "1,\"a\r\nb\"";
             // With the source empty too, the error still has to name the parameters, which shows
             // that they are checked earlier.
             c.source.clear();
         },
         RunMessages::ParametersWithLineBreak, RunField::Parameters},
        {"a line feed alone", [](RunChoices& c) { c.parameters = "a\nb"; }, RunMessages::ParametersWithLineBreak,
         RunField::Parameters},
        {"eleven arguments, of which a macro call would drop the last",
         [](RunChoices& c) {
             // Eleven values separated by commas are one more than the ten allowed. The message
             // carries the number counted.
             c.parameters = "1,2,3,4,5,6,7,8,9,10,11";
             c.source.clear();
         },
         "The parameter string holds 11 arguments; a macro takes at most 10", RunField::Parameters},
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
             // The path exists, but as a file, so existence alone is not enough in folder mode.
             // The case with a folder as source in file mode is its counterpart.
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
        // Each case starts from fresh valid choices, so a change cannot leak into the next one.
        RunChoices choices = s.fileChoices();
        c.change(choices);
        try {
            PrepareRun(choices, s.libraryFolder);
            // ADD_FAILURE does not leave the function, so the remaining cases still run.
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
    // The target has another extension than the source and lies in a folder that does not exist.
    // Both are accepted, the path goes into the plan unchanged, and preparing does not create the
    // folder.
    choices.target = s.scratch.file("missing folder/result.xlsx");

    const RunPlan plan = PrepareRun(choices, s.libraryFolder);

    EXPECT_EQ(plan.libraryPath, s.library);
    EXPECT_EQ(plan.macro, "Macro1");
    EXPECT_EQ(plan.parameters, "1,\"x\"");
    EXPECT_EQ(plan.arguments, (MacroArguments{Variant(1), Variant("x")})) << "parsed once, as the macro is passed them";
    EXPECT_FALSE(plan.folderMode);
    ASSERT_EQ(plan.items.size(), 1u);
    EXPECT_EQ(plan.items[0].source, s.workbook);
    EXPECT_EQ(plan.items[0].target, choices.target);
    EXPECT_FALSE(fs::exists(s.scratch.file("missing folder")));

    // A library text with a directory part is used as it is.
    choices.library = s.library;
    EXPECT_EQ(PrepareRun(choices, "/elsewhere/").libraryPath, s.library);
}

// The list is filtered in place and keeps its order. The extension is compared whole and with its
// case: ".xls" does not let ".xlsx" through, ".XLS" and ".Xlsx" are dropped, and "g.xls.bak"
// counts as ".bak".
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

// A target is the target folder followed by the path of the workbook below the source folder, so
// "in/sub/deep/c.xls" goes to "out/sub/deep/c.xls". The .xlsm and .txt files are not collected.
// ElementsAre compares the order of the items too.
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
    // Turning .xls off removes a.xls and c.xls and leaves b.xlsx. With both formats off the plan
    // is empty, which is not an error.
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

    // This folder does hold files, but an upper-case .XLS and an .xlsm do not count as workbooks,
    // so the plan is empty here as well.
    s.scratch.write("odd/Book.XLS", "odd/Book.XLS");
    s.scratch.write("odd/Book.xlsm", "odd/Book.xlsm");
    choices.source = s.scratch.file("odd");
    EXPECT_TRUE(PrepareRun(choices, s.libraryFolder).items.empty());
}

// The target folder is left out of the search when it lies inside the source tree. When the two
// are the same folder that rule must not apply, or the plan would be empty.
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

TEST(PrepareRun, ATargetFolderInsideTheSourceTreeIsLeftOut)
{
    // Results of an earlier run in the target folder are results, not sources: run again, Out/a.xls's result would
    // land in Out/Out/a.xls, and so on with every run.
    Workspace s;
    s.scratch.write("in/Out/a.xls", "in/Out/a.xls");
    s.scratch.write("in/Out/Out/a.xls", "in/Out/Out/a.xls");
    // "in/Outer" begins with the text "in/Out" but is a different folder. The comparison has to go
    // by whole folder names, or this workbook would be lost.
    s.scratch.write("in/Outer/c.xlsx", "a source in a folder whose name starts like the target's");
    s.scratch.write("in/z.xls", "in/z.xls");
    RunChoices choices = s.folderChoices();
    choices.target = s.scratch.file("in/Out");
    choices.includeSubfolders = true;

    const RunPlan plan = PrepareRun(choices, s.libraryFolder);

    EXPECT_THAT(mapping(plan, s.scratch),
                ElementsAre(Pair("in/a.xls", "in/Out/a.xls"), Pair("in/Outer/c.xlsx", "in/Out/Outer/c.xlsx"),
                            Pair("in/z.xls", "in/Out/z.xls")));

    // The same folder written another way, or reached through a link, is the same folder.
    std::filesystem::create_directory_symlink(s.scratch.file("in"), s.scratch.file("link"));
    // "none" does not exist, so the ".." after it has to be resolved in the text, while "link" can
    // be followed only through the file system. Finding the same folder takes both.
    for (const char* spelling : {"in/./Out", "in/none/../Out", "link/Out/"}) {
        choices.target = s.scratch.file(spelling);
        const RunPlan other = PrepareRun(choices, s.libraryFolder);
        std::vector<std::string> sources;
        // Only the sources are compared, because the question here is which workbooks are left
        // out, whatever the spelling of the target.
        for (const auto& [source, target] : mapping(other, s.scratch))
            sources.push_back(source);
        EXPECT_THAT(sources, ElementsAre("in/a.xls", "in/Outer/c.xlsx", "in/z.xls")) << spelling;
    }
}
