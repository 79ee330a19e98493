// Workbooks the office would read or write only in part are refused with a message naming the workbook and
// what happened, and no target is written; office errors reach the user in words.
#include "integration/SharedOffice.h"
#include "support/TestSupport.h"

#include "automation/RunMacroOnWorkbook.h"
#include "engines/libreoffice/CellName.h"
#include "engines/libreoffice/OfficeErrorText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::AnyOf;
using ::testing::HasSubstr;
using ::testing::Not;

// Everything a run leaves in a folder besides the files named.
std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives entries in no specified order, so the names are sorted before a
    // test compares them with a fixed list. It does not descend, so a subfolder shows up as one
    // name.
    std::sort(names.begin(), names.end());
    return names;
}

// A good .xls workbook with enough cells that its first 3000 bytes are only a part of it.
void writeGoodXls(const std::string& path)
{
    // Writes A1 to A300 on the sheet Data, each cell holding its own row number as text. A300 with
    // "row 300" is the last one, which a test reads back to see that the end of the workbook
    // survived.
    std::vector<CellValue> cells;
    for (int row = 1; row <= 300; ++row)
        cells.push_back({"Data", "A" + std::to_string(row), Variant("row " + std::to_string(row))});
    CreateWorkbook(Office(), path, cells);
}

// Nop leaves the workbook as it is, so a failure of that run comes from opening or saving. WriteAt
// takes a sheet index counted from 1. DeleteEverySheet counts down because a deletion renumbers
// the sheets after it; the error is due at the last sheet, which a workbook must keep. OpenMissing
// fails inside the macro itself, after the source has been opened.
const char* const MacroSource = "Sub Nop()\nEnd Sub\n"
                                "Sub WriteAt(sheetIndex, address)\n"
                                "    ActiveWorkbook.Worksheets(sheetIndex).Range(address).Value = \"far\"\n"
                                "End Sub\n"
                                "Sub DeleteEverySheet()\n"
                                "    Application.DisplayAlerts = False\n"
                                "    Dim i\n"
                                "    For i = ActiveWorkbook.Worksheets.Count To 1 Step -1\n"
                                "        ActiveWorkbook.Worksheets(i).Delete\n"
                                "    Next\n"
                                "End Sub\n"
                                "Sub OpenMissing(path)\n"
                                "    Workbooks.Open path\n"
                                "End Sub\n";

// Gives each test its own folder with a macro library and a two-sheet source workbook, both made
// by the shared office before the test body runs. Tests put their targets in the same folder, so a
// listing of it also shows the two fixture files.
class NoSilentLossTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        library = folder.path("checks.xlsm");
        Office().createLibrary(library, {{"Checks", MacroSource}}, LibraryFormat::Xlsm);
        source = folder.path("two sheets.xlsx");
        // The two sheets hold different texts, so a test can tell whether the second sheet came
        // through and whether an error names the right sheet.
        CreateWorkbook(Office(), source, {{"First", "A1", Variant("one")}, {"Second", "A1", Variant("two")}});
    }

    // Runs the macro as the run command does; the error text, or "(no error)".
    std::string run(const std::string& from, const std::string& to, const std::string& macro,
                    const std::string& parameters = "")
    {
        // An exception from the run becomes its text here, so a test can compare a refusal and a
        // success in the same way. The library is always the fixture's; tests that need another
        // one call RunMacroOnWorkbook themselves.
        return ErrorText([&] { RunMacroOnWorkbook(from, to, library, macro, parameters); });
    }

    TestFolder folder;
    std::string library;
    std::string source;
};

// One file that must be refused: its name with the extension under test, how to write it at the
// given path, and the end of the expected message after "cannot be processed: ".
struct BadSource
{
    const char* name;
    std::function<void(const std::string& path, NoSilentLossTest& test)> make;
    const char* reason;
};

TEST_F(NoSilentLossTest, SourcesThatAreNotWhatTheirNameSaysAreRefusedWithoutATarget)
{
    const std::string good = folder.path("good.xls");
    writeGoodXls(good);
    // If the file had 3000 bytes or fewer, substr(0, 3000) would copy it whole and the truncated
    // case would be a good workbook.
    ASSERT_GT(fs::file_size(good), 3000U);
    // Some of the makers capture the path of the good workbook by reference, so the table must be
    // used while that local is alive, as the loop below does.
    const std::vector<BadSource> cases = {
        {"truncated.xls", [&](const std::string& p, auto&) { WriteBytes(p, ReadBytes(good).substr(0, 3000)); },
         "the file is damaged or truncated (the office finds no readable workbook in it)"},
        {"random.xls",
         [](const std::string& p, auto&) {
             // The fixed seed gives the same 20000 bytes in every run, so a failure can be
             // repeated.
             std::mt19937 bytes(7);
             std::string data(20000, '\0');
             for (char& c : data)
                 c = static_cast<char>(bytes() & 0xFF);
             WriteBytes(p, data);
         },
         "it is not an Excel workbook"},
        {"empty.xlsx", [](const std::string& p, auto&) { WriteBytes(p, ""); }, "it is empty"},
        {"text.xlsx", [](const std::string& p, auto&) { WriteBytes(p, "name,amount\nrent,12\n"); },
         "it is not an Excel workbook"},
        {"html.xls",
         [](const std::string& p, auto&) { WriteBytes(p, "<html><table><tr><td>1</td></tr></table></html>"); },
         "it is not an Excel workbook"},
        {"old format.xlsx", [&](const std::string& p, auto&) { fs::copy_file(good, p); },
         "it is an Excel 97-2003 workbook, not the kind of workbook its extension '.xlsx' names"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        const std::string path = folder.path(bad.name);
        // The file has to be there before the run, otherwise the refusal would be about a missing
        // file and not about its content.
        bad.make(path, *this);
        const std::string target = folder.path(std::string("out ") + bad.name);
        // The whole message is compared, not a part of it, so a change to the wording or to the
        // quoting of the path fails here.
        EXPECT_EQ(run(path, target, "Nop"), "The workbook '" + path + "' cannot be processed: " + bad.reason);
        EXPECT_FALSE(fs::exists(target));
    }
    // The good workbook passes, and so do the library under a name of its own choice and a newer workbook named
    // .xls, which Excel opens too.
    const std::string izi = folder.path("Library.izi");
    fs::copy_file(library, izi);
    // Calls RunMacroOnWorkbook directly, because run() would use the fixture's .xlsm library
    // instead of the copy named .izi.
    EXPECT_EQ(ErrorText([&] { RunMacroOnWorkbook(good, folder.path("out good.xls"), izi, "Nop", ""); }), "(no error)");
    EXPECT_EQ(CellText(Office(), folder.path("out good.xls"), "Data", "A300"), "row 300");
    const std::string newer = folder.path("newer named old.xls");
    // An .xlsx workbook under the name .xls is accepted, while the reverse, "old format.xlsx"
    // above, is refused. The rule is not symmetric.
    fs::copy_file(source, newer);
    EXPECT_EQ(run(newer, folder.path("out newer.xlsx"), "Nop"), "(no error)");
    EXPECT_EQ(CellText(Office(), folder.path("out newer.xlsx"), "Second", "A1"), "two");
}

TEST_F(NoSilentLossTest, ADamagedLibraryIsRefusedLikeASource)
{
    const std::string broken = folder.path("broken.xlsm");
    // The source is the good fixture workbook and the library is cut to 2000 bytes, so the message
    // must name the library and not the source.
    WriteBytes(broken, ReadBytes(library).substr(0, 2000));
    const std::string target = folder.path("out.xlsx");
    EXPECT_EQ(ErrorText([&] { RunMacroOnWorkbook(source, target, broken, "Nop", ""); }),
              "The workbook '" + broken +
                  "' cannot be processed: the file is damaged or truncated (the office finds "
                  "no readable workbook in it)");
    EXPECT_FALSE(fs::exists(target));
}

// One write through WriteAt followed by a save: the target's extension decides the limit, and an
// empty error text marks a cell that must be saved.
struct FarCell
{
    const char* parameters; // sheet index, address
    const char* target;
    const char* error; // empty: saved
};

TEST_F(NoSilentLossTest, CellsAnXlsCannotHoldFailTheSaveNamingSheetAndCell)
{
    // An .xls sheet ends at column IV, the 256th, and row 65536. IW1 is one column too far, A65537
    // one row too far, and ZZ70000 is beyond both, on the second sheet. IV65536 just fits.
    const std::vector<FarCell> cases = {
        {"1,IW1", "wide.xls", "its sheet 'First' holds cell IW1"},
        {"1,A65537", "tall.xls", "its sheet 'First' holds cell A65537"},
        {"2,ZZ70000", "second.xls", "its sheet 'Second' holds cell ZZ70000"},
        {"1,IV65536", "corner.xls", ""}, // the last cell an .xls holds
        {"1,IW1", "wide.xlsx", ""},      // an .xlsx holds it
    };
    for (const auto& far : cases) {
        SCOPED_TRACE(far.target);
        const std::string target = folder.path(far.target);
        const std::string error = run(source, target, "WriteAt", far.parameters);
        if (std::string(far.error).empty()) {
            EXPECT_EQ(error, "(no error)");
            // Drops the one-digit sheet index and the comma: "1,IV65536" becomes "IV65536". The
            // check below reads the sheet First, so a case that is to be saved must use index 1.
            const std::string address = std::string(far.parameters).substr(2);
            EXPECT_EQ(CellText(Office(), target, "First", address), "far");
        } else {
            EXPECT_THAT(error, AllOf(HasSubstr("The workbook '" + source + "' cannot be saved as '" + target + "'"),
                                     HasSubstr(far.error), HasSubstr("65,536 rows")));
            EXPECT_FALSE(fs::exists(target));
        }
    }
    // Nothing but the results that could be saved: no temporary file is left by the refused ones.
    EXPECT_EQ(namesIn(folder.folder()),
              (std::vector<std::string>{"checks.xlsm", "corner.xls", "two sheets.xlsx", "wide.xlsx"}));
}

TEST_F(NoSilentLossTest, OfficeErrorsOfAMacroReachTheUserInWords)
{
    // Both runs below use this one target, so the single check at the end covers them together.
    const std::string target = folder.path("out.xlsx");
    const std::string noSheets = run(source, target, "DeleteEverySheet");
    // LibreOffice 7.4 says why it refused, which is put in words; 25.2 passes the refusal on without any text,
    // and that is said in words too.
    EXPECT_THAT(noSheets, AnyOf(HasSubstr("a workbook must keep at least one visible sheet"),
                                HasSubstr(lo::OfficeExceptionWithoutReasonMessage)));
    const std::string missing = run(source, target, "OpenMissing", "\"" + folder.path("missing.xlsx") + "\"");
    EXPECT_THAT(missing, HasSubstr("could not be opened as a workbook"));
    // Source file names and UNO type names are the marks of a raw office error; neither message
    // may carry them.
    for (const auto& text : {noSheets, missing})
        EXPECT_THAT(text, AllOf(Not(HasSubstr(".cxx")), Not(HasSubstr(".hxx")), Not(HasSubstr("com.sun.star"))));
    EXPECT_FALSE(fs::exists(target));
}

// An error text as the office gives it, and what the user is to see of it.
struct OfficeText
{
    const char* raw;
    const char* shown;
};

TEST(OfficeErrorText, SourceLocationsGoAndBareErrorsBecomeWords)
{
    // A location goes together with its " at " and a closing full stop, wherever it stands: "first
    // at ./a/b.cxx:1 then at /build/x/y.hxx:22." leaves "first then". The lines naming the
    // exception type go too, leaving "bad value". Plain words after "at" stay. A text that was
    // nothing but a location becomes empty, yet the docuno.cxx error gets a full sentence.
    const std::vector<OfficeText> cases = {
        {"Division by zero", "Division by zero"},
        {"file not found at ./sfx2/source/doc/docfile.cxx:1234", "file not found"},
        {"first at ./a/b.cxx:1 then at /build/x/y.hxx:22.", "first then"},
        {"An exception occurred \nType: com.sun.star.uno.RuntimeException\nMessage: at "
         "./sc/source/ui/unoobj/docuno.cxx:3834.",
         "the office refused to change the workbook's sheets (a workbook must keep at least one visible sheet, and "
         "sheet names must be unique)"},
        {"An exception occurred \nType: com.sun.star.uno.RuntimeException\nMessage: unsatisfied query for interface "
         "of type com.sun.star.sheet.XSpreadsheetDocument! at ./include/com/sun/star/uno/Reference.hxx:85",
         "the file could not be opened as a workbook (it is missing, or it is not a workbook)"},
        {"An exception occurred \nType: com.sun.star.lang.IllegalArgumentException\nMessage: bad value", "bad value"},
        {"what is at stake: 12 items", "what is at stake: 12 items"}, // words, no location
        {" at ./sw/source/x.cxx:9", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lo::OfficeErrorText(c.raw), c.shown) << c.raw;
}

// Column and row count from 0, while the name counts rows from 1: {25, 9} is Z10.
struct NamedCell
{
    std::int32_t column;
    std::int32_t row;
    const char* name;
};

TEST(CellName, ColumnsCountInLetters)
{
    // The letters have no zero digit, so the changes of length are the risky places. One letter
    // covers columns 0 to 25 and two letters the next 676, up to 701, which is ZZ; 702 starts AAA.
    // The pairs ending in IV65536 and XFD1048576 are the last cells of an .xls and an .xlsx sheet.
    for (const auto& c : std::vector<NamedCell>{{0, 0, "A1"},
                                                {25, 9, "Z10"},
                                                {26, 0, "AA1"},
                                                {255, 65535, "IV65536"},
                                                {256, 0, "IW1"},
                                                {701, 0, "ZZ1"},
                                                {702, 0, "AAA1"},
                                                {16383, 1048575, "XFD1048576"}})
        EXPECT_EQ(lo::CellName(c.column, c.row), c.name);
}

} // namespace
} // namespace zarododi::test
