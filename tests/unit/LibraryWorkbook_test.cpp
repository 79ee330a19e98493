#include "libraries/LibraryWorkbook.h"

#include "core/Error.h"
#include "unit/FakeEngine.h"

#include "support/TestSupport.h"
#include <gmock/gmock.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace zarododi;
using namespace zarododi::fake;
using ::testing::ElementsAre;

namespace {

const std::string LibraryPath = "/data/Vovarev/lib/Tools.xlsm";

// Standard modules 1 and 3 (the second one with LF breaks and a macro name the first one has too), a class
// module, a form and a sheet module whose macros must not be listed.
FakeWorkbook catalogueLibrary()
{
    FakeWorkbook library;
    library.modules = {
        {"Module1", 1, "Sub First()\r\nEnd Sub\r\n\r\nPrivate Sub Second(x)\r\n  x = 1\r\nEnd Sub"},
        {"Class1", 2, "Sub InClass()\r\nEnd Sub"},
        {"Module2", 1, "Public Sub First()\nEnd Sub"},
        {"UserForm1", 3, "Private Sub UserForm_Click()\r\nEnd Sub"},
        {"Sheet1", 100, "Sub OnSheet()\r\nEnd Sub"},
    };
    return library;
}

std::vector<std::string> names(const MacroEntryList& list)
{
    std::vector<std::string> result;
    for (const auto& entry : list)
        result.push_back(entry.name);
    return result;
}

std::vector<std::string> linesBeginningWith(const FakeEngine& engine, const std::string& prefix)
{
    std::vector<std::string> result;
    std::copy_if(engine.log().begin(), engine.log().end(), std::back_inserter(result),
                 [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    return result;
}

} // namespace

TEST(ListLibraryMacros, ListsTheMacrosOfStandardModulesInComponentOrder)
{
    InstalledFakeEngine engine;
    engine.addFile(LibraryPath, catalogueLibrary());
    MacroEntryList list;
    list.push_back({"Earlier", ""});

    ListLibraryMacros(LibraryPath, list);

    EXPECT_THAT(names(list), ElementsAre("Earlier", "First", "Second", "First"));
    EXPECT_EQ(list[1].code, "Sub First()\r\nEnd Sub\r\n");
    EXPECT_EQ(list[2].code, "Private Sub Second(x)\r\n  x = 1\r\nEnd Sub\r\n");
    EXPECT_EQ(list[3].code, "Public Sub First()\r\nEnd Sub\r\n");

    const auto& log = engine.log();
    EXPECT_THAT(std::vector<std::string>(log.begin(), log.begin() + 5),
                ElementsAre("create Excel.Application", "put DisplayAlerts False", "get Workbooks",
                            "call Workbooks.Open " + LibraryPath, "put Visible False"));
    EXPECT_EQ(log.back(), "call Quit");
    EXPECT_EQ(linesBeginningWith(engine, "get VBComponents.Count").size(), 1u);
    EXPECT_THAT(linesBeginningWith(engine, "get VBComponent("),
                ElementsAre("get VBComponent(1).Type", "get VBComponent(1).CodeModule", "get VBComponent(1).CodeModule",
                            "get VBComponent(2).Type", "get VBComponent(3).Type", "get VBComponent(3).CodeModule",
                            "get VBComponent(3).CodeModule", "get VBComponent(4).Type", "get VBComponent(5).Type"));
    // One Lines read per standard module, for all its lines at once.
    EXPECT_THAT(linesBeginningWith(engine, "get CodeModule("),
                ElementsAre("get CodeModule(1).CountOfLines", "get CodeModule(1).Lines 1 6",
                            "get CodeModule(3).CountOfLines", "get CodeModule(3).Lines 1 2"));
    // Every read walks down from the application again: the count, five types, two reads of two modules.
    EXPECT_EQ(std::count(log.begin(), log.end(), "get VBE"), 1 + 5 + 4);
    EXPECT_TRUE(engine.saves().empty());
    EXPECT_EQ(engine.instancesRunning(), 0);
}

TEST(ListLibraryMacros, LibraryWithoutStandardModulesAddsNothing)
{
    InstalledFakeEngine engine;
    FakeWorkbook library;
    library.modules = {{"ThisWorkbook", 100, "Sub Workbook_Open()\r\nEnd Sub"}, {"Module1", 1, ""}};
    engine.addFile(LibraryPath, library);
    MacroEntryList list;

    ListLibraryMacros(LibraryPath, list);

    EXPECT_TRUE(list.empty());
    EXPECT_EQ(engine.instancesRunning(), 0);
}

TEST(ListLibraryMacros, NoInstanceMeansExcelNotFoundAndAnUntouchedList)
{
    InstalledFakeEngine engine;
    engine.addFile(LibraryPath, catalogueLibrary());
    engine.refuseCreation("Class not registered");
    MacroEntryList list;
    list.push_back({"Kept", "Sub Kept()\r\nEnd Sub\r\n"});
    const MacroEntryList before = list;

    EXPECT_EQ(test::ErrorText([&] { ListLibraryMacros(LibraryPath, list); }), "Microsoft Excel not found");

    EXPECT_EQ(list, before);
    EXPECT_EQ(engine.instancesCreated(), 0);
}

TEST(ListLibraryMacros, FailureAfterTheInstanceExistsKeepsTheEntriesSoFarAndEndsTheInstance)
{
    InstalledFakeEngine engine;
    engine.addFile(LibraryPath, catalogueLibrary());
    engine.failOn("get CodeModule(3).Lines", "Programmatic access to Visual Basic Project is not trusted");
    MacroEntryList list;

    EXPECT_EQ(test::ErrorText([&] { ListLibraryMacros(LibraryPath, list); }),
              "Programmatic access to Visual Basic Project is not trusted");

    EXPECT_THAT(names(list), ElementsAre("First", "Second"));
    EXPECT_EQ(engine.log().back(), "call Quit");
    EXPECT_EQ(engine.instancesRunning(), 0);
}

TEST(ListLibraryMacros, MissingLibraryFailsWithTheEnginesText)
{
    InstalledFakeEngine engine;
    MacroEntryList list;

    EXPECT_EQ(test::ErrorText([&] { ListLibraryMacros("/nowhere/L.xlsm", list); }),
              "Sorry, we couldn't find /nowhere/L.xlsm. Is it possible it was moved, renamed or deleted?");
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(engine.instancesRunning(), 0);
}

TEST(LibraryProperties, ReadFetchesTheActiveWorkbookForEachProperty)
{
    InstalledFakeEngine engine;
    FakeWorkbook library;
    library.title = "Tools";
    library.author = "Vova";
    library.comments = "First line\r\nSecond line";
    engine.addFile(LibraryPath, library);
    LibraryProperties item;

    ReadLibraryProperties(item, LibraryPath);

    EXPECT_EQ(item.Title, "Tools");
    EXPECT_EQ(item.Author, "Vova");
    EXPECT_EQ(item.Comments, "First line\r\nSecond line");
    const std::string book = "Workbook(" + LibraryPath + ")";
    EXPECT_THAT(engine.log(),
                ElementsAre("create Excel.Application", "put DisplayAlerts False", "get Workbooks",
                            "call Workbooks.Open " + LibraryPath, "put Visible False", "get ActiveWorkbook",
                            "get " + book + ".Title", "get ActiveWorkbook", "get " + book + ".Author",
                            "get ActiveWorkbook", "get " + book + ".Comments", "call Quit"));
    EXPECT_TRUE(engine.saves().empty());
}

TEST(LibraryProperties, WriteSavesTheLibraryOverItselfWithoutAFileFormat)
{
    InstalledFakeEngine engine;
    engine.addFile(LibraryPath, catalogueLibrary());
    LibraryProperties item;
    item.Title = "New title";
    item.Author = "Someone";
    item.Comments = "Line 1\r\nLine 2";

    WriteLibraryProperties(item, LibraryPath);

    const std::string book = "Workbook(" + LibraryPath + ")";
    EXPECT_THAT(engine.log(),
                ElementsAre("create Excel.Application", "put DisplayAlerts False", "get Workbooks",
                            "call Workbooks.Open " + LibraryPath, "put Visible False", "get ActiveWorkbook",
                            "put " + book + ".Title New title", "get ActiveWorkbook", "put " + book + ".Author Someone",
                            "get ActiveWorkbook", "put " + book + ".Comments Line 1\r\nLine 2", "get Workbooks 1",
                            "call " + book + ".SaveAs " + LibraryPath +
                                " omitted omitted omitted omitted omitted omitted False omitted omitted omitted",
                            "call Quit"));
    ASSERT_EQ(engine.saves().size(), 1u);
    EXPECT_TRUE(engine.saves()[0].format.isOmitted());
    const FakeWorkbook& saved = engine.files().at(LibraryPath);
    EXPECT_EQ(saved.title, "New title");
    EXPECT_EQ(saved.author, "Someone");
    EXPECT_EQ(saved.comments, "Line 1\r\nLine 2");
    EXPECT_EQ(saved.modules.size(), 5u);
}

TEST(LibraryProperties, FailuresPassOnAndEndTheInstance)
{
    {
        // Unlike the listing, the properties report the creation error itself.
        InstalledFakeEngine engine;
        engine.refuseCreation("Class not registered");
        LibraryProperties item;
        EXPECT_EQ(test::ErrorText([&] { ReadLibraryProperties(item, LibraryPath); }),
                  "Class not registered, ProgID: \"Excel.Application\"");
    }
    {
        InstalledFakeEngine engine;
        FakeWorkbook library;
        library.title = "Old";
        engine.addFile(LibraryPath, library);
        engine.failOn("call Workbook(" + LibraryPath + ").SaveAs", "The file is read-only");
        LibraryProperties item;
        item.Title = "New";
        EXPECT_EQ(test::ErrorText([&] { WriteLibraryProperties(item, LibraryPath); }), "The file is read-only");
        EXPECT_EQ(engine.files().at(LibraryPath).title, "Old");
        EXPECT_EQ(engine.log().back(), "call Quit");
        EXPECT_EQ(engine.instancesRunning(), 0);
    }
}
