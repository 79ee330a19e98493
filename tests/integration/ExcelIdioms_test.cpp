// Everyday idioms of Excel macros that work through the workbook's view (the active cell, the selection, Range.End,
// Activate and Select) and WorksheetFunction's errors, run on the real office with the results Excel gives.
#include "integration/SharedOffice.h"
#include "support/TestSupport.h"

#include "core/Error.h"
#include "engines/libreoffice/ViewDependentCode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* LibraryName = "Idioms Lib.xlsm";

// A macro's statements, run with the source workbook active, and the cells Excel leaves in the source
// (sheet!cell -> the cell's text), or the error that ends the run in Excel.
struct IdiomCase
{
    const char* name;
    const char* statements;
    std::map<std::string, std::string> excel;
    const char* error = nullptr;
};

void PrintTo(const IdiomCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::vector<IdiomCase>& idiomCases()
{
    static const std::vector<IdiomCase> cases = {
        {"LastRowOfAColumn",
         "Range(\"H1\").Value = Cells(Rows.Count, 1).End(xlUp).Row\n"
         "Range(\"H2\").Value = ActiveSheet.Cells(ActiveSheet.Rows.Count, \"B\").End(xlUp).Row",
         {{"Data!H1", "5"}, {"Data!H2", "3"}}},
        {"EndInEveryDirection",
         "Range(\"H1\").Value = Range(\"A1\").End(xlDown).Address\n"
         "Range(\"H2\").Value = Range(\"A1\").End(xlToRight).Column\n"
         "Range(\"H3\").Value = Range(\"C1\").End(xlToLeft).Address(False, False)\n"
         "Range(\"H4\").Value = Range(\"A5\").End(xlUp).Row",
         {{"Data!H1", "$A$5"}, {"Data!H2", "3"}, {"Data!H3", "A1"}, {"Data!H4", "1"}}},
        {"EndOnASheetThatIsNotActiveKeepsTheActiveCell",
         "Range(\"C4\").Select\n"
         "Range(\"H1\").Value = Worksheets(\"Other\").Cells(Rows.Count, 1).End(xlUp).Row\n"
         "Range(\"H2\").Value = ActiveSheet.Name & \"!\" & ActiveCell.Address",
         {{"Data!H1", "7"}, {"Data!H2", "Data!$C$4"}}},
        {"TheActiveCellOfAWorkbookJustOpened", "Range(\"H1\").Value = ActiveCell.Address", {{"Data!H1", "$A$1"}}},
        {"SelectAndSelection",
         "Range(\"B2:C3\").Select\n"
         "Range(\"H1\").Value = Selection.Address\n"
         "Range(\"H2\").Value = ActiveCell.Address\n"
         "Selection.Value = \"sel\"\n"
         "ActiveCell.Offset(2, 1).Value = \"offset\"",
         {{"Data!H1", "$B$2:$C$3"}, {"Data!H2", "$B$2"}, {"Data!C3", "sel"}, {"Data!C4", "offset"}}},
        {"ActivateASheet",
         "Worksheets(\"Other\").Activate\n"
         "Range(\"B1\").Value = \"on other\"\n"
         "Worksheets(\"Data\").Range(\"H1\").Value = ActiveSheet.Name",
         {{"Other!B1", "on other"}, {"Data!H1", "Other"}}},
        {"ActivateTheLibraryAndSelectInIt",
         "ThisWorkbook.Activate\n"
         "ThisWorkbook.Worksheets(1).Range(\"B2\").Select\n"
         "Dim inLibrary As String\n"
         "inLibrary = ActiveWorkbook.Name & \" \" & Selection.Address & \" \" & ActiveCell.Address\n"
         "Workbooks(\"source.xlsx\").Activate\n"
         "Range(\"H1\").Value = inLibrary\n"
         "Range(\"H2\").Value = ActiveWorkbook.Name\n"
         "Range(\"H3\").Value = Cells(Rows.Count, 1).End(xlUp).Row",
         {{"Data!H1", std::string(LibraryName) + " $B$2 $B$2"}, {"Data!H2", "source.xlsx"}, {"Data!H3", "5"}}},
        {"NamesAdd",
         "ActiveWorkbook.Names.Add Name:=\"Amounts\", RefersTo:=\"=Data!$A$2:$A$5\"\n"
         "Range(\"H1\").Value = Range(\"Amounts\").Count",
         {{"Data!H1", "4"}}},
        {"WorksheetFunctionFindsAValue",
         "Range(\"H1\").Value = WorksheetFunction.VLookup(\"head\", Range(\"A1:B5\"), 2, False)\n"
         "Range(\"H2\").Value = Application.WorksheetFunction.Match(30, Range(\"A1:A5\"), 0)\n"
         "Range(\"H3\").Value = Excel.WorksheetFunction.Sum(Range(\"A2:A5\"), 1)",
         {{"Data!H1", "b"}, {"Data!H2", "3"}, {"Data!H3", "141"}}},
        {"WorksheetFunctionErrorsRaise1004",
         "On Error Resume Next\n"
         "Range(\"H1\").Value = WorksheetFunction.VLookup(\"none\", Range(\"A1:B5\"), 2, False)\n"
         "Range(\"H2\").Value = Err.Number & \" \" & Err.Description\n"
         "Err.Clear\n"
         "Range(\"H3\").Value = Application.WorksheetFunction.Match(99, Range(\"A1:A5\"), 0)\n"
         "Range(\"H4\").Value = Err.Number & \" \" & Err.Description\n"
         "Err.Clear\n"
         "Range(\"H5\").Value = Excel.WorksheetFunction.Ln(-1)\n"
         "Range(\"H6\").Value = Err.Number & \" \" & Err.Description",
         {{"Data!H1", ""},
          {"Data!H2", "1004 Unable to get the VLookup property of the WorksheetFunction class"},
          {"Data!H3", ""},
          {"Data!H4", "1004 Unable to get the Match property of the WorksheetFunction class"},
          {"Data!H5", ""},
          {"Data!H6", "1004 Unable to get the Ln property of the WorksheetFunction class"}}},
        {"WorksheetFunctionInAWithBlock",
         "On Error Resume Next\n"
         "With Application.WorksheetFunction\n"
         "    Range(\"H1\").Value = .Max(Range(\"A2:A5\"))\n"
         "    Range(\"H2\").Value = .Match(\"none\", Range(\"A1:A5\"), 0)\n"
         "End With\n"
         "Range(\"H3\").Value = Err.Number",
         {{"Data!H1", "50"}, {"Data!H2", ""}, {"Data!H3", "1004"}}},
        {"AnUnhandledWorksheetFunctionErrorEndsTheMacro",
         "Range(\"H1\").Value = WorksheetFunction.VLookup(\"none\", Range(\"A1:B5\"), 2, False)",
         {},
         "Unable to get the VLookup property of the WorksheetFunction class"},
    };
    return cases;
}

// The workbook the macros run on: column A filled to row 5, B to row 3, A1:C1 along the first row; a second sheet
// filled to row 7 of column A.
void writeSource(const std::string& path)
{
    std::vector<CellValue> cells = {{"Data", "A1", Variant("head")},
                                    {"Data", "B1", Variant("b")},
                                    {"Data", "C1", Variant("c")},
                                    {"Data", "B3", Variant("b3")},
                                    {"Other", "A7", Variant("last")}};
    for (int row = 2; row <= 5; ++row)
        cells.push_back({"Data", "A" + std::to_string(row), Variant(std::int32_t(row * 10))});
    CreateWorkbook(Office(), path, cells);
}

// One Sub per case, named after it, in a standard module.
std::string idiomsModule(const std::vector<IdiomCase>& cases)
{
    std::string code;
    for (const IdiomCase& c : cases)
        code += std::string("Sub ") + c.name + "()\n" + c.statements + "\nEnd Sub\n";
    return code;
}

class ExcelIdioms : public ::testing::TestWithParam<IdiomCase>
{
protected:
    static void SetUpTestSuite()
    {
        folder_ = new TestFolder;
        Office().createLibrary(folder_->path(LibraryName), {{"Idioms", idiomsModule(idiomCases())}},
                               LibraryFormat::Xlsm);
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }

    // Runs the macro on a fresh source workbook as a command does (library first, the source active) and returns
    // the saved result's path.
    static std::string runOnSource(const std::string& macro, const std::string& name)
    {
        const std::string source = folder_->path(name + "-source.xlsx");
        fs::create_directories(folder_->path(name));
        writeSource(source);
        const std::string renamed = folder_->path(name + "/source.xlsx");
        fs::rename(source, renamed);
        const std::string target = folder_->path(name + "/result.xlsx");
        auto session = NewSession();
        const WorkbookId library = session->openHidden(folder_->path(LibraryName));
        const WorkbookId workbook = session->openHidden(renamed);
        RunMacro(*session, library, macro);
        session->saveAs(workbook, target);
        session->quit();
        return target;
    }

    static TestFolder* folder_;
};

TestFolder* ExcelIdioms::folder_ = nullptr;

TEST_P(ExcelIdioms, GivesExcelsResult)
{
    const IdiomCase& c = GetParam();
    if (c.error) {
        EXPECT_EQ(ErrorText([&] { runOnSource(c.name, c.name); }), c.error);
        return;
    }
    const std::string result = runOnSource(c.name, c.name);
    for (const auto& [where, text] : c.excel) {
        const auto bang = where.find('!');
        EXPECT_EQ(CellText(Office(), result, where.substr(0, bang), where.substr(bang + 1)), text) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Idioms, ExcelIdioms, ::testing::ValuesIn(idiomCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The engine shows views before a macro only for code that may reach one: each idiom above that works through a
// view must be told to need it, or it would run without one and fail.
TEST(ExcelIdiomViews, EveryIdiomThatWorksThroughAViewIsToldToReachOne)
{
    for (const IdiomCase& c : idiomCases()) {
        if (std::string(c.name).find("WorksheetFunction") != std::string::npos)
            continue;
        const std::string code = std::string("Sub Idiom()\n") + c.statements + "\nEnd Sub\n";
        EXPECT_TRUE(lo::CodeMayReachView({{"Idioms", code}})) << c.name;
    }
}

} // namespace
} // namespace zarododi::test
