// The office operations of the LibreOffice engine, driven through a session against a real office.
#include "integration/SharedOffice.h"
#include "support/TestSupport.h"

#include "automation/MacroNames.h"
#include "core/Error.h"
#include "core/PathRules.h"
#include "engines/libreoffice/LibreOfficeEngine.h"
#include "engines/libreoffice/OfficeInstance.h"
#include "engines/libreoffice/WorkbookStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Excel's number of the format a workbook of the session was loaded in.
std::int32_t FileFormatOf(OfficeSession& session, WorkbookId workbook)
{
    return lo::FileFormatNumber(lo::LoadedFilter(InstanceOf(session).document(workbook)));
}

// Names in the folder that a save may have left behind (its temporary files).
std::vector<std::string> leftovers(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".zarododi", 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

// A library and a source workbook in a fresh folder; instances open the library first, then the source.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        library = folder.path("Engine Lib.xlsm");
        WriteTestLibrary(library);
        source = folder.path("source.xlsx");
        CreateWorkbook(Office(), source, {{"Data", "A1", Variant("original")}});
    }

    // A session with the library open (workbook 1), then the source (workbook 2).
    std::unique_ptr<OfficeSession> openBoth(const std::string& sourcePath)
    {
        auto app = NewSession();
        app->openHidden(library);
        app->openHidden(sourcePath);
        return app;
    }

    void run(OfficeSession& app, const std::string& macro, const MacroArguments& args = {})
    {
        RunMacro(app, 1, macro, args);
    }

    void saveSource(OfficeSession& app, const std::string& target) { app.saveAs(2, target); }

    TestFolder folder;
    std::string library;
    std::string source;
};

TEST_F(EngineTest, TheWorkbookOpenedLastIsActiveAndTheMacroWritesIntoIt)
{
    auto app = openBoth(source);
    EXPECT_EQ(InstanceOf(*app).workbookCount(), 2u);
    EXPECT_EQ(FileNamePart(InstanceOf(*app).pathOf(1)), "Engine Lib.xlsm");
    EXPECT_EQ(InstanceOf(*app).pathOf(InstanceOf(*app).activeWorkbook()), source);

    run(*app, "Stamp");
    const std::string target = folder.path("out.xlsx");
    saveSource(*app, target);
    app->quit();

    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "stamped");         // ActiveSheet
    EXPECT_EQ(CellText(Office(), target, "Data", "B1"), "Engine Lib.xlsm"); // ThisWorkbook is the library
    EXPECT_EQ(CellText(Office(), source, "Data", "A1"), "original");        // the source file is untouched
}

TEST_F(EngineTest, ArgumentsArriveWithTheirKindsAndOmittedOnesAreMissing)
{
    auto app = openBoth(source);
    run(*app, "Kinds", {Variant(std::int32_t(7)), Variant(2.5), Variant("text"), Variant(true)});
    run(*app, "Missing", {Variant("A3"), Variant::omitted(), Variant("given")}); // a blank position
    run(*app, "Missing", {Variant("A6"), Variant("given"), Variant::omitted()}); // a trailing omitted argument
    run(*app, "Missing", {Variant("A7"), Variant(), Variant::omitted()});        // empty is a value, not missing
    run(*app, "Module1.Twice", {Variant(std::int32_t(21))});                     // a Function, module named
    const std::string target = folder.path("kinds.xlsx");
    saveSource(*app, target);
    app->quit();

    EXPECT_EQ(CellText(Office(), target, "Data", "A2"), "Long|Double|String|Boolean");
    EXPECT_EQ(CellText(Office(), target, "Data", "A3"), "True|False");
    EXPECT_EQ(CellText(Office(), target, "Data", "A6"), "False|True");
    EXPECT_EQ(CellText(Office(), target, "Data", "A7"), "False|True");
    EXPECT_EQ(CellText(Office(), target, "Data", "A4"), "42");
}

TEST_F(EngineTest, AnUnqualifiedNameRunsTheFirstStandardModuleThatHasIt)
{
    auto app = openBoth(source);
    run(*app, "stamp"); // letter case does not matter; Module1 comes before Module2
    const std::string first = folder.path("first.xlsx");
    saveSource(*app, first);
    run(*app, "Module2.Stamp");
    const std::string second = folder.path("second.xlsx");
    saveSource(*app, second);
    app->quit();

    EXPECT_EQ(CellText(Office(), first, "Data", "A1"), "stamped");
    EXPECT_EQ(CellText(Office(), second, "Data", "A1"), "stamped by Module2");
}

TEST_F(EngineTest, AFailingMacroRaisesItsErrorText)
{
    auto app = openBoth(source);
    EXPECT_EQ(ErrorText([&] { run(*app, "Fail"); }), "Deliberate failure"); // trailing full stop and blanks cut
    EXPECT_THAT(ErrorText([&] { run(*app, "FailBelow"); }), HasSubstr("Division by zero"));
    EXPECT_EQ(ErrorText([&] { run(*app, "FailWithoutText"); }), "Run-time error '1001'");
    // The instance goes on working after a failed macro.
    run(*app, "Stamp");
    app->quit();
}

TEST_F(EngineTest, AMacroTheLibraryLacksRaisesTheMissingMacroText)
{
    auto app = openBoth(source);
    const std::vector<MacroName> missing = {{"", "NoSuchMacro"}, {"Module2", "Kinds"},   {"Counter", "Add"},
                                            {"", "Stamp()"},     {"", "Stamp\nEnd Sub"}, {"", ""}};
    for (const MacroName& macro : missing) {
        SCOPED_TRACE(macro.text());
        EXPECT_EQ(ErrorText([&] { app->runMacro(1, macro, {}); }),
                  MacroNotFoundMessage("Engine Lib.xlsm!" + macro.text()));
    }
    // A workbook without the macro is no library of it.
    EXPECT_EQ(ErrorText([&] { app->runMacro(2, {"", "Stamp"}, {}); }), MacroNotFoundMessage("source.xlsx!Stamp"));
    // Letter case does not matter.
    app->runMacro(1, {"MODULE1", "STAMP"}, {});
    app->quit();
}

TEST_F(EngineTest, TheSourceIsSavedWhateverTheMacroMadeActive)
{
    auto app = openBoth(source);
    run(*app, "AddSheet");        // a new sheet of the source becomes the active sheet
    run(*app, "ActivateLibrary"); // the library becomes the active workbook
    EXPECT_EQ(InstanceOf(*app).pathOf(2), source);
    const std::string target = folder.path("out.xlsx");
    saveSource(*app, target);
    app->quit();

    EXPECT_THAT(SheetNames(Office(), target), ::testing::UnorderedElementsAre("Data", "Added"));
    EXPECT_EQ(CellText(Office(), target, "Added", "A1"), "on the added sheet");
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "original");
}

// A macro's Workbooks.Open and Workbooks.Add load into a visible window of the headless office: the macro gets
// a workbook it can write, save and close, the instance lists it after the source, and quit closes what the
// macro left open, so that the office is fit for the next instance.
TEST_F(EngineTest, AMacroOpensAnotherWorkbookWhichJoinsAfterTheSource)
{
    const std::string other = folder.path("other.xlsx");
    CreateWorkbook(Office(), other, {{"Other", "A1", Variant("other")}});
    auto app = openBoth(source);
    const int pid = LibreOfficeProcessId(*app);
    run(*app, "OpenAnother", {Variant(other)});
    ASSERT_EQ(InstanceOf(*app).workbookCount(), 3u);
    EXPECT_EQ(InstanceOf(*app).pathOf(InstanceOf(*app).workbook(2)), source);
    const WorkbookId third = InstanceOf(*app).workbook(3);
    EXPECT_EQ(FileNamePart(InstanceOf(*app).pathOf(third)), "other.xlsx");
    const std::string otherCopy = folder.path("other copy.xlsx");
    app->saveAs(third, otherCopy);
    const std::string target = folder.path("out.xlsx");
    saveSource(*app, target);
    app->quit();
    // The shared office keeps a process only once every document in it is closed.
    EXPECT_EQ(LibreOfficeProcessId(*NewSession()), pid);

    EXPECT_EQ(CellText(Office(), otherCopy, "Other", "C1"), "written by the macro");
    EXPECT_EQ(CellText(Office(), otherCopy, "Other", "A1"), "other");
    EXPECT_EQ(CellText(Office(), other, "Other", "C1"), ""); // never saved in place
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "original");
    EXPECT_EQ(CellText(Office(), target, "Data", "C1"), "");
}

// As many workbooks as before, but not the same: the instance's list follows the office's, and workbook 2 is the
// one the macro opened.
TEST_F(EngineTest, AMacroThatClosesTheSourceAndOpensAnotherLeavesThatOneAsWorkbook2)
{
    const std::string other = folder.path("other.xlsx");
    CreateWorkbook(Office(), other, {{"Other", "A1", Variant("other")}});
    const std::string swapper = folder.path("Swapper.xlsm");
    Office().createLibrary(swapper,
                           {{"Swap", "Sub Swap(path)\n"
                                     "    ActiveWorkbook.Close False\n"
                                     "    Workbooks.Open path\n"
                                     "End Sub\n"}},
                           LibraryFormat::Xlsm);
    // An office of its own, ended with the test: the documents the macro closed and opened go with it.
    lo::LibreOfficeEngineOptions options;
    options.profileRoot = folder.path("profiles");
    options.reuseProcess = true;
    const auto office = lo::MakeLibreOffice(options);
    auto app = office->start();
    app->openHidden(swapper);
    app->openHidden(source);
    RunMacro(*app, 1, "Swap", {Variant(other)});
    ASSERT_EQ(InstanceOf(*app).workbookCount(), 2u);
    EXPECT_EQ(FileNamePart(InstanceOf(*app).pathOf(InstanceOf(*app).workbook(2))), "other.xlsx");
    app->quit();
}

TEST_F(EngineTest, AMacroAddsWorkbooksItCanSaveAndClose)
{
    auto app = openBoth(source);
    const int pid = LibreOfficeProcessId(*app);
    const std::string added = folder.path("added.ods");
    run(*app, "AddWorkbook", {Variant(added)});
    // the one it closed is gone, the one it left open follows the source
    ASSERT_EQ(InstanceOf(*app).workbookCount(), 3u);
    EXPECT_EQ(InstanceOf(*app).pathOf(InstanceOf(*app).workbook(2)), source);
    const std::string target = folder.path("out.xlsx");
    saveSource(*app, target);
    app->quit();
    // The shared office keeps a process only once every document in it is closed.
    EXPECT_EQ(LibreOfficeProcessId(*NewSession()), pid);

    const auto sheets = SheetNames(Office(), added);
    ASSERT_FALSE(sheets.empty());
    EXPECT_EQ(CellText(Office(), added, sheets.front(), "A1"), "added by the macro");
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "original");
}

TEST_F(EngineTest, OpeningWhatIsNoWorkbookRaisesAnErrorNamingThePath)
{
    auto app = NewSession();
    const std::string missing = folder.path("missing.xlsx");
    EXPECT_THAT(ErrorText([&] { app->openHidden(missing); }), StartsWith("'" + missing + "' could not be found"));
    EXPECT_THAT(ErrorText([&] { app->openHidden(folder.folder().string()); }), HasSubstr(folder.folder().string()));
    const std::string garbage = folder.path("garbage.xlsx");
    std::ofstream(garbage, std::ios::binary) << std::string("PK\x03\x04 this is no zip file", 26);
    EXPECT_THAT(ErrorText([&] { app->openHidden(garbage); }), HasSubstr(garbage));
    const std::string text = folder.path("notes.txt"); // a text document, no workbook
    std::ofstream(text) << "just some words\n";
    EXPECT_EQ(ErrorText([&] { app->openHidden(text); }),
              "The workbook '" + text + "' cannot be processed: it is not an Excel workbook");
    EXPECT_EQ(InstanceOf(*app).workbookCount(), 0u);
    app->quit();
}

TEST_F(EngineTest, CallsAfterQuitAndOnAClosedWorkbookRaiseErrors)
{
    auto app = openBoth(source);
    app->close(1);
    EXPECT_NE(ErrorText([&] { app->properties(1); }), "(no error)");
    EXPECT_NE(ErrorText([&] { app->runMacro(1, {"", "Stamp"}, {}); }), "(no error)");
    app->quit();
    EXPECT_EQ(ErrorText([&] { app->properties(2); }), lo::DisconnectedMessage);
    app->quit(); // a second quit is harmless
}

struct FormatCase
{
    const char* source;
    const char* target;
    std::int32_t fileFormat; // Excel's number of the written target's format
};

class SaveFormatTest : public EngineTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(SaveFormatTest, TheTargetExtensionChoosesTheFormat)
{
    const FormatCase& c = GetParam();
    const std::string sourcePath = folder.path(std::string("source.") + c.source);
    CreateWorkbook(Office(), sourcePath, {{"Data", "A1", Variant("original")}});
    auto app = openBoth(sourcePath);
    run(*app, "Stamp");
    const std::string target = folder.path(std::string("result.") + c.target);
    saveSource(*app, target);
    app->quit();

    const std::string bytes = ReadBytes(target).substr(0, 4);
    if (c.fileFormat == 56) {
        EXPECT_EQ(bytes, "\xD0\xCF\x11\xE0"); // a compound file: Excel 97-2003
    } else {
        EXPECT_EQ(bytes, "PK\x03\x04"); // an Office Open XML package
        app = NewSession();
        EXPECT_EQ(FileFormatOf(*app, app->openHidden(target)), c.fileFormat);
        app->quit();
    }
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "stamped");
}

INSTANTIATE_TEST_SUITE_P(Formats, SaveFormatTest,
                         ::testing::Values(FormatCase{"xls", "xls", 56}, FormatCase{"xls", "xlsx", 51},
                                           FormatCase{"xlsx", "xlsm", 52}, FormatCase{"xlsm", "xls", 56},
                                           FormatCase{"xlsm", "xlsx", 51}, FormatCase{"xlsx", "XLS", 56},
                                           FormatCase{"xls", "dat", 56}, FormatCase{"xlsm", "bak", 52}),
                         [](const auto& info) { return std::string(info.param.source) + "_to_" + info.param.target; });

TEST_F(EngineTest, SaveAsWithAFormatUsesThatFormat)
{
    auto app = openBoth(source);
    const std::string target = folder.path("numbered.xls");
    app->saveAs(2, target, SaveFormat::Xlsx);
    EXPECT_EQ(ReadBytes(target).substr(0, 2), "PK"); // an xlsx package despite the name
    EXPECT_EQ(ErrorText([&] { app->saveAs(2, folder.path("b.xlsb"), SaveFormat::Xlsb); }),
              "LibreOffice cannot write the Excel Binary Workbook format (.xlsb)");
    app->quit();
    EXPECT_FALSE(fs::exists(folder.path("b.xlsb")));
}

TEST_F(EngineTest, SaveAsReplacesAnExistingFileAndAFailedSaveLeavesNothing)
{
    const std::string target = folder.path("target.xlsx");
    CreateWorkbook(Office(), target, {{"Old", "A1", Variant("old content")}});
    auto app = openBoth(source);
    run(*app, "Stamp");
    saveSource(*app, target);

    const std::string xlsb = folder.path("result.xlsb");
    EXPECT_THAT(ErrorText([&] { saveSource(*app, xlsb); }), HasSubstr(".xlsb"));
    const std::string noFolder = folder.path("no/such/folder/out.xlsx");
    EXPECT_THAT(ErrorText([&] { saveSource(*app, noFolder); }), HasSubstr(noFolder));
    EXPECT_THAT(ErrorText([&] { saveSource(*app, folder.folder().string()); }), HasSubstr(folder.folder().string()));
    app->quit();

    EXPECT_EQ(SheetNames(Office(), target), std::vector<std::string>{"Data"});
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "stamped");
    EXPECT_FALSE(fs::exists(xlsb));
    EXPECT_TRUE(leftovers(folder.folder()).empty());
}

TEST_F(EngineTest, SaveAsThroughASymbolicLinkWritesWhereItPoints)
{
    fs::create_directories(folder.path("real"));
    const std::string real = folder.path("real/target.xlsx");
    CreateWorkbook(Office(), real, {{"Old", "A1", Variant("old content")}});
    const std::string link = folder.path("link.xlsx");
    fs::create_symlink(real, link);

    auto app = openBoth(source);
    run(*app, "Stamp");
    saveSource(*app, link);
    app->quit();

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(CellText(Office(), real, "Data", "A1"), "stamped");
}

TEST_F(EngineTest, TheLibraryModulesAreListedWithTypesAndSource)
{
    auto app = NewSession();
    std::vector<std::string> names;
    std::map<std::string, std::int32_t> types;
    std::map<std::string, std::string> texts;
    for (const LibraryModule& module : app->modules(app->openHidden(library))) {
        names.push_back(module.name);
        types[module.name] = module.type;
        texts[module.name] = module.text;
    }
    app->quit();

    EXPECT_THAT(names, ::testing::UnorderedElementsAre("Module1", "Module2", "Counter"));
    EXPECT_LT(std::find(names.begin(), names.end(), "Module1"), std::find(names.begin(), names.end(), "Module2"));
    EXPECT_EQ(types["Module1"], 1);
    EXPECT_EQ(types["Module2"], 1);
    EXPECT_NE(types["Counter"], 1);
    // The source as the VBA editor shows it: no lines the office adds, no Attribute lines, CR LF line breaks.
    std::string expected = EngineModule("Module1.bas").code;
    for (std::size_t at = expected.find('\n'); at != std::string::npos; at = expected.find('\n', at + 2))
        expected.replace(at, 1, "\r\n");
    EXPECT_THAT(texts["Module1"] + "\r\n", StartsWith(expected));
    EXPECT_THAT(texts["Module1"], StartsWith("' Macros the engine tests run"));
    EXPECT_THAT(texts["Counter"], ::testing::Not(HasSubstr("Attribute")));
    EXPECT_THAT(texts["Counter"], ::testing::Not(HasSubstr("VBASupport")));
}

class PropertiesTest : public ::testing::TestWithParam<LibraryFormat>
{
};

TEST_P(PropertiesTest, PropertiesWrittenInPlaceKeepTheFormatAndTheMacros)
{
    TestFolder folder;
    const bool xls = GetParam() == LibraryFormat::Xls;
    const std::string library = folder.path(xls ? "props.xls" : "props.xlsm");
    WriteTestLibrary(library, GetParam());
    const std::string comments = "First line\nsecond line";

    auto app = NewSession();
    WorkbookId workbook = app->openHidden(library);
    app->setProperties(workbook, {"The title", "Ann Author", comments});
    app->saveAs(workbook, library);
    app->quit();

    const std::string source = folder.path("source.xlsx");
    CreateWorkbook(Office(), source, {{"Data", "A1", Variant("original")}});
    app = NewSession();
    workbook = app->openHidden(library);
    const WorkbookProperties properties = app->properties(workbook);
    EXPECT_EQ(properties.title, "The title");
    EXPECT_EQ(properties.author, "Ann Author");
    EXPECT_EQ(properties.comments, comments);
    EXPECT_EQ(FileFormatOf(*app, workbook), xls ? 56 : 52);
    const WorkbookId sourceBook = app->openHidden(source);
    RunMacro(*app, workbook, "Stamp");
    const std::string target = folder.path("out.xlsx");
    app->saveAs(sourceBook, target);
    app->quit();
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "stamped");
    EXPECT_TRUE(leftovers(folder.folder()).empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, PropertiesTest, ::testing::Values(LibraryFormat::Xlsm, LibraryFormat::Xls),
                         [](const auto& info) { return info.param == LibraryFormat::Xls ? "xls" : "xlsm"; });

} // namespace
} // namespace zarododi::test

namespace zarododi::test {
namespace {

// Runs the macro of a one-module library against a new workbook and saves the result; returns the error text.
std::string runLibraryMacro(TestFolder& folder, const std::string& code, const std::string& macro,
                            const std::string& target)
{
    const std::string library = folder.path("one.xls");
    Office().createLibrary(library, {{"Only", code}}, LibraryFormat::Xls);
    const std::string source = folder.path("source.xlsx");
    CreateWorkbook(Office(), source, {{"", "A1", Variant("original")}});
    return ErrorText([&] { RunMacroOnWorkbook(source, target, library, macro, ""); });
}

TEST(EngineMacroEnd, AMacroEndingWithEndSucceedsAndABrokenLibraryIsAnError)
{
    TestFolder folder;
    const std::string ended = folder.path("ended.xlsx");
    EXPECT_EQ(runLibraryMacro(folder,
                              "Sub WithEnd()\n    ActiveSheet.Range(\"A1\").Value = \"ended\"\n    End\nEnd Sub\n",
                              "WithEnd", ended),
              "(no error)");
    EXPECT_EQ(CellText(Office(), ended, "", "A1"), "ended");

    const std::string broken = folder.path("broken.xlsx");
    EXPECT_THAT(runLibraryMacro(folder, "Sub Ok()\nEnd Sub\nSub Bad()\n    If Then Else\nEnd Sub\n", "Ok", broken),
                HasSubstr("does not compile"));
    EXPECT_FALSE(fs::exists(broken));
}

TEST(EngineSaveAs, AReadOnlyTargetIsRefusedAndKept)
{
    TestFolder folder;
    const std::string target = folder.path("locked.xlsx");
    CreateWorkbook(Office(), target, {{"", "A1", Variant("kept")}});
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_THAT(runLibraryMacro(folder, "Sub Ok()\nEnd Sub\n", "Ok", target), HasSubstr("read-only"));
    EXPECT_EQ(CellText(Office(), target, "", "A1"), "kept");
}

} // namespace
} // namespace zarododi::test
