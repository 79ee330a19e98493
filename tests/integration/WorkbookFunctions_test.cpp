// Cells that call the workbook's own VBA functions: their results read from the file are kept, and a result the
// office would have to compute without the function is refused, naming the cell.
#include "integration/SharedOffice.h"

#include "automation/RunMacroOnWorkbook.h"
#include "core/Error.h"
#include "core/WholeFile.h"
#include "engines/libreoffice/WorkbookFunctions.h"
#include "formats/ZipArchive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace zarododi::test {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

struct CallCase
{
    std::string formula;
    std::string called;
};

class CalledFunction : public ::testing::TestWithParam<CallCase>
{
};

TEST_P(CalledFunction, IsFoundByNameOutsideStrings)
{
    EXPECT_EQ(lo::CalledWorkbookFunction(GetParam().formula, {"Square", "Twice"}), GetParam().called);
}

INSTANTIATE_TEST_SUITE_P(Formulas, CalledFunction,
                         ::testing::Values(CallCase{"=SQUARE(A1)", "Square"}, CallCase{"=1+twice (A1)", "Twice"},
                                           CallCase{"=Module1.Square(A1)", "Square"},
                                           CallCase{"=SUM(A1:A3)*Square(2)", "Square"}, CallCase{"=SquareRoot(A1)", ""},
                                           CallCase{"=\"Square(\"&A1", ""}, CallCase{"='Square(1'!A1", ""},
                                           CallCase{"=Square", ""}, CallCase{"=SUM(A1)", ""}));

// A macro-enabled workbook whose cell B1 calls its own function Square on A1 = 3, with Excel's cached 9; the
// function's module compiles in the office, or holds a procedure it does not compile.
class WorkbookFunctions : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        source = folder.path("udf.xlsm");
        std::string code = "Function Square(x)\n    Square = x * x\nEnd Function\n";
        if (!GetParam())
            code += "Public Static Sub Count()\n    Dim n As Long\n    n = n + 1\nEnd Sub\n";
        Office().createLibrary(source, {{"Functions", code}}, LibraryFormat::Xlsm);
        std::string bytes;
        ASSERT_FALSE(ReadWholeFile(source, bytes));
        const formats::ZipArchive zip(bytes);
        std::string sheet = zip.member("xl/worksheets/sheet1.xml").value();
        const std::string empty = "<sheetData/>";
        ASSERT_NE(sheet.find(empty), std::string::npos);
        sheet.replace(sheet.find(empty), empty.size(),
                      "<sheetData><row r=\"1\"><c r=\"A1\"><v>3</v></c><c r=\"B1\"><f>Square(A1)</f><v>9</v></c>"
                      "</row></sheetData>");
        ASSERT_FALSE(ReplaceWholeFile(source, zip.withMembers({{"xl/worksheets/sheet1.xml", sheet}})));
        library = folder.path("Lib.xlsm");
        Office().createLibrary(library,
                               {{"Macros", "Sub Nothing()\nEnd Sub\n"
                                           "Sub ChangeInput()\n    ActiveSheet.Range(\"A1\").Value = 4\nEnd Sub\n"}},
                               LibraryFormat::Xlsm);
    }

    // Runs the macro; a workbook whose function the office could not compute fails, and no target is written.
    std::optional<Variant> resultOf(const std::string& from, const std::string& macro, const std::string& target)
    {
        try {
            RunMacroOnWorkbook(from, target, library, macro, "");
        } catch (const Error& e) {
            EXPECT_THAT(e.what(), AllOf(HasSubstr("'" + from + "' cannot be saved without loss"),
                                        HasSubstr("Sheet1!B1"), HasSubstr("function Square")));
            EXPECT_FALSE(std::filesystem::exists(target)) << target;
            return std::nullopt;
        }
        return CellContent(Office(), target, "", "B1");
    }

    TestFolder folder;
    std::string source, library;
};

TEST_P(WorkbookFunctions, CellsKeepTheirResultsOrGetExcelsOrTheWorkbookIsRefused)
{
    const bool compiles = GetParam();
    // The result read from the file stays, through a macro that leaves its input alone.
    const std::string kept = folder.path("kept.xlsm");
    EXPECT_EQ(resultOf(source, "Nothing", kept), Variant(9.0));
    // Excel computes the cell anew: so does the office when it can run the function, else the workbook fails.
    EXPECT_EQ(resultOf(source, "ChangeInput", folder.path("changed.xlsm")),
              compiles ? std::optional<Variant>(Variant(16.0)) : std::nullopt);
    // An .xls file's cells are computed when the office loads it.
    const std::string xls = folder.path("udf.xls");
    RunMacroOnWorkbook(kept, xls, library, "Nothing", "");
    EXPECT_EQ(resultOf(xls, "Nothing", folder.path("again.xls")),
              compiles ? std::optional<Variant>(Variant(9.0)) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Modules, WorkbookFunctions, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "compiling" : "not_compiling"; });

} // namespace
} // namespace zarododi::test
