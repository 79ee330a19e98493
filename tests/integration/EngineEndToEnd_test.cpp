// The commands' call sequences (RunMacroOnWorkbook, the macro catalogue, library properties) on the real engine.
#include "integration/SharedOffice.h"

#include "automation/MacroNames.h"
#include "automation/RunMacroOnWorkbook.h"
#include "core/Error.h"
#include "libraries/LibraryWorkbook.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Keeps the list's order and its duplicates, which the catalogue test relies on: Stamp is expected
// there twice.
std::vector<std::string> names(const MacroEntryList& list)
{
    std::vector<std::string> result;
    for (const auto& entry : list)
        result.push_back(entry.name);
    return result;
}

// Runs each test once per library format. Folder, library and source belong to the single test, so
// a test may rewrite its library without affecting the next.
class EngineEndToEnd : public ::testing::TestWithParam<LibraryFormat>
{
protected:
    void SetUp() override
    {
        // The file name has a space in it, so every run also covers macro references to a library
        // whose name isn't a single word.
        library = folder.path(GetParam() == LibraryFormat::Xls ? "Macro Lib.xls" : "Macro Lib.xlsm");
        WriteTestLibrary(library, GetParam());
        source = folder.path("source.xls");
        CreateWorkbook(Office(), source, {{"Data", "A1", Variant("original")}});
    }

    TestFolder folder;
    std::string library;
    std::string source;
};

// Three runs build on one another: the first makes the target from the source, the next two take
// the target as both input and output. A1 must still read stamped at the end, which shows that
// processing in place keeps earlier results.
TEST_P(EngineEndToEnd, RunMacroOnWorkbookWritesTheProcessedSourceToTheTarget)
{
    const std::string target = folder.path("out/processed.xls");
    fs::create_directories(folder.path("out"));
    RunMacroOnWorkbook(source, target, library, "Stamp", "");
    RunMacroOnWorkbook(target, target, library, "Kinds", "7,2.5,text,1e3"); // the target processed again in place
    // The arguments are split at the commas, and an empty field counts as an argument left out. A3
    // is expected to hold True|False: True for the gap between the two commas, False for the word
    // given.
    RunMacroOnWorkbook(target, target, library, "Missing", "A3,,given");

    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "stamped");
    EXPECT_EQ(CellText(Office(), target, "Data", "A2"), "Long|Double|String|Double");
    EXPECT_EQ(CellText(Office(), target, "Data", "A3"), "True|False");
    EXPECT_EQ(CellText(Office(), source, "Data", "A1"), "original");
}

TEST_P(EngineEndToEnd, AFailingOrMissingMacroEndsTheRunWithoutATarget)
{
    const std::string target = folder.path("processed.xls");
    // The inner handler checks the message and then throws the error on, because EXPECT_THROW has
    // to see it leave the block. Catching it for good would make the outer check fail.
    EXPECT_THROW(
        {
            try {
                RunMacroOnWorkbook(source, target, library, "Fail", "");
            } catch (const Error& e) {
                EXPECT_STREQ(e.what(), "Deliberate failure");
                throw;
            }
        },
        Error);
    // The message names the library by file name without its folder, for example Macro
    // Lib.xlsm!NoSuchMacro.
    const std::string reference = fs::path(library).filename().string() + "!NoSuchMacro";
    try {
        RunMacroOnWorkbook(source, target, library, "NoSuchMacro", "");
        // Reached only when the run ends without an error; without this line such a run would pass
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), MacroNotFoundMessage(reference));
    }
    // Both failing runs above used this same target path, so one check covers them both.
    EXPECT_FALSE(fs::exists(target));
}

TEST_P(EngineEndToEnd, TheCatalogueListsTheSubsOfTheStandardModulesInOrder)
{
    MacroEntryList list;
    ListLibraryMacros(Office().office(), library, list);
    // Order and repeats count here: Stamp opens the list and also closes it, so a catalogue that
    // merged equal names would fail.
    EXPECT_THAT(names(list), ElementsAre("Stamp", "Kinds", "Missing", "Fail", "FailBelow", "Helper", "FailWithoutText",
                                         "AddSheet", "OpenAnother", "AddWorkbook", "ActivateLibrary", "Spin", "Stamp"));
    // Stops the test before list[0] is read from an empty list.
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].code, "Sub Stamp()\r\n"
                            "    ActiveSheet.Range(\"A1\").Value = \"stamped\"\r\n"
                            "    ActiveWorkbook.Worksheets(1).Range(\"B1\").Value = ThisWorkbook.Name\r\n"
                            "End Sub\r\n");
}

// Writes the properties into the library, reads them back, then lists and runs its macros, since a
// rewritten file could return the right properties and still have lost its project.
TEST_P(EngineEndToEnd, LibraryPropertiesRoundTripAndTheLibraryStaysUsable)
{
    LibraryProperties written;
    written.Title = "Test macros";
    written.Author = "Zarododi tests";
    // A long text with a line break: 300 letters, the break and 18 more characters, 319 in all. A
    // cut-off or a changed line ending would break the comparison below.
    written.Comments = std::string(300, 'x') + "\nwith a second line";
    WriteLibraryProperties(Office().office(), written, library);

    LibraryProperties read;
    ReadLibraryProperties(Office().office(), read, library);
    EXPECT_EQ(read.Title, written.Title);
    EXPECT_EQ(read.Author, written.Author);
    EXPECT_EQ(read.Comments, written.Comments);

    MacroEntryList list;
    ListLibraryMacros(Office().office(), library, list);
    // The same thirteen entries the catalogue test names one by one, counting Stamp twice.
    EXPECT_EQ(list.size(), 13u);
    const std::string target = folder.path("after.xls");
    RunMacroOnWorkbook(source, target, library, "Stamp", "");
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "stamped");
}

INSTANTIATE_TEST_SUITE_P(Libraries, EngineEndToEnd, ::testing::Values(LibraryFormat::Xlsm, LibraryFormat::Xls),
                         [](const auto& info) { return info.param == LibraryFormat::Xls ? "xls" : "xlsm"; });

} // namespace
} // namespace zarododi::test
