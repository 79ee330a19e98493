/*
 * Checks listing a library's macros and reading or writing its document properties, all against a
 * fake engine that holds workbooks in memory. Each operation is one session that starts, opens the
 * library, does its work and quits, and the engine's log is compared to prove that order. Errors
 * must reach the caller with the engine's own text, and a session that has started must be ended
 * on failure too.
 */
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

// The key under which the fake engine holds the library; no test here creates such a file on disk.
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

// Keeps order and duplicates, so that two macros of the same name can be told from one.
std::vector<std::string> names(const MacroEntryList& list)
{
    std::vector<std::string> result;
    for (const auto& entry : list)
        result.push_back(entry.name);
    return result;
}

} // namespace

TEST(ListLibraryMacros, ListsTheMacrosOfStandardModulesInComponentOrder)
{
    FakeEngine engine;
    engine.addFile(LibraryPath, catalogueLibrary());
    MacroEntryList list;
    // An entry already in the list shows that macros are appended and do not replace what the
    // caller has.
    list.push_back({"Earlier", ""});

    ListLibraryMacros(engine, LibraryPath, list);

    // "First" appears twice because Module1 and Module2 both define it, and neither hides the
    // other.
    EXPECT_THAT(names(list), ElementsAre("Earlier", "First", "Second", "First"));
    // A macro's code runs from its Sub line to its End Sub and always ends in a line break, even
    // where the module text has none. The blank line between the two macros belongs to neither.
    EXPECT_EQ(list[1].code, "Sub First()\r\nEnd Sub\r\n");
    EXPECT_EQ(list[2].code, "Private Sub Second(x)\r\n  x = 1\r\nEnd Sub\r\n");
    // The LF breaks of Module2 come out as CR LF.
    EXPECT_EQ(list[3].code, "Public Sub First()\r\nEnd Sub\r\n");
    EXPECT_THAT(engine.log, ElementsAre("start", "open " + LibraryPath, "modules " + LibraryPath, "quit"));
    EXPECT_TRUE(engine.saves.empty());
    EXPECT_EQ(engine.sessionsRunning, 0);
}

TEST(ListLibraryMacros, LibraryWithoutStandardModulesAddsNothing)
{
    FakeEngine engine;
    FakeWorkbook library;
    // One module has a macro but is not a standard module, and the other is a standard module
    // without any text, so neither adds an entry.
    library.modules = {{"ThisWorkbook", 100, "Sub Workbook_Open()\r\nEnd Sub"}, {"Module1", 1, ""}};
    engine.addFile(LibraryPath, library);
    MacroEntryList list;

    ListLibraryMacros(engine, LibraryPath, list);

    EXPECT_TRUE(list.empty());
    EXPECT_EQ(engine.sessionsRunning, 0);
}

TEST(ListLibraryMacros, AnOfficeThatCannotStartLeavesTheListUntouchedWithTheEnginesText)
{
    FakeEngine engine;
    engine.addFile(LibraryPath, catalogueLibrary());
    // The refusal strikes before a session exists, so there is nothing to quit and the count of
    // started sessions stays at zero.
    engine.refusal = "LibreOffice cannot be started from '/nowhere'";
    MacroEntryList list;
    list.push_back({"Kept", "Sub Kept()\r\nEnd Sub\r\n"});
    const MacroEntryList before = list;

    EXPECT_EQ(test::ErrorText([&] { ListLibraryMacros(engine, LibraryPath, list); }),
              "LibreOffice cannot be started from '/nowhere'");

    EXPECT_EQ(list, before);
    EXPECT_EQ(engine.sessionsStarted, 0);
}

TEST(ListLibraryMacros, FailureAfterTheSessionStartedEndsIt)
{
    FakeEngine engine;
    engine.addFile(LibraryPath, catalogueLibrary());
    // This failure comes after start and open, so the session must still be ended by a final
    // "quit".
    engine.failOn("modules", "Programmatic access to Visual Basic Project is not trusted");
    MacroEntryList list;

    EXPECT_EQ(test::ErrorText([&] { ListLibraryMacros(engine, LibraryPath, list); }),
              "Programmatic access to Visual Basic Project is not trusted");

    EXPECT_TRUE(list.empty());
    EXPECT_EQ(engine.log.back(), "quit");
    EXPECT_EQ(engine.sessionsRunning, 0);
}

TEST(ListLibraryMacros, MissingLibraryFailsWithTheEnginesText)
{
    FakeEngine engine;
    MacroEntryList list;

    // The start succeeds and opening fails, so here too the session has to be closed.
    EXPECT_EQ(test::ErrorText([&] { ListLibraryMacros(engine, "/nowhere/L.xlsm", list); }),
              "Sorry, we couldn't find /nowhere/L.xlsm. Is it possible it was moved, renamed or deleted?");
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(engine.sessionsRunning, 0);
}

TEST(LibraryProperties, ReadTakesTheLibrarysProperties)
{
    FakeEngine engine;
    FakeWorkbook library;
    library.properties = {"Tools", "Vova", "First line\r\nSecond line"};
    engine.addFile(LibraryPath, library);
    LibraryProperties item;

    ReadLibraryProperties(engine, item, LibraryPath);

    EXPECT_EQ(item.Title, "Tools");
    EXPECT_EQ(item.Author, "Vova");
    EXPECT_EQ(item.Comments, "First line\r\nSecond line");
    // Reading opens the library and takes its properties without any save.
    EXPECT_THAT(engine.log, ElementsAre("start", "open " + LibraryPath, "properties " + LibraryPath, "quit"));
    EXPECT_TRUE(engine.saves.empty());
}

TEST(LibraryProperties, WriteSavesTheLibraryOverItselfInItsOwnFormat)
{
    FakeEngine engine;
    engine.addFile(LibraryPath, catalogueLibrary());
    LibraryProperties item;
    item.Title = "New title";
    item.Author = "Someone";
    item.Comments = "Line 1\r\nLine 2";

    WriteLibraryProperties(engine, item, LibraryPath);

    // The properties are set on the open workbook and reach the file only through the save, whose
    // source and destination are the same path.
    EXPECT_THAT(engine.log, ElementsAre("start", "open " + LibraryPath,
                                        "setProperties " + LibraryPath + " New title|Someone|Line 1\r\nLine 2",
                                        "saveAs " + LibraryPath + " " + LibraryPath, "quit"));
    ASSERT_EQ(engine.saves.size(), 1u);
    // The library must keep its own file format.
    EXPECT_EQ(engine.saves[0].format, SaveFormat::Own);
    const FakeWorkbook& saved = engine.files.at(LibraryPath);
    EXPECT_EQ(saved.properties.title, "New title");
    EXPECT_EQ(saved.properties.author, "Someone");
    EXPECT_EQ(saved.properties.comments, "Line 1\r\nLine 2");
    // The five modules are still there, so changing the properties loses no code.
    EXPECT_EQ(saved.modules.size(), 5u);
}

TEST(LibraryProperties, FailuresPassOnAndEndTheSession)
{
    {
        FakeEngine engine;
        engine.refusal = "The office cannot be started";
        LibraryProperties item;
        EXPECT_EQ(test::ErrorText([&] { ReadLibraryProperties(engine, item, LibraryPath); }),
                  "The office cannot be started");
    }
    {
        FakeEngine engine;
        FakeWorkbook library;
        library.properties.title = "Old";
        engine.addFile(LibraryPath, library);
        // The save fails after the new title was set on the open workbook. The stored library must
        // still have "Old", since an unsaved change may not show in the file.
        engine.failOn("saveAs", "The file is read-only");
        LibraryProperties item;
        item.Title = "New";
        EXPECT_EQ(test::ErrorText([&] { WriteLibraryProperties(engine, item, LibraryPath); }), "The file is read-only");
        EXPECT_EQ(engine.files.at(LibraryPath).properties.title, "Old");
        EXPECT_EQ(engine.log.back(), "quit");
        EXPECT_EQ(engine.sessionsRunning, 0);
    }
}
