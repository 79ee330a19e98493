// What a processed workbook's file holds after the engine stored it, read back by readers other than the office:
// cached formula results of .xls files, frozen panes of .xlsx files, and the refusal of chart sheets.
#include "integration/SharedOffice.h"

#include "automation/RunMacroOnWorkbook.h"
#include "core/Error.h"
#include "engines/libreoffice/FormulaTruthValue.h"
#include "engines/libreoffice/OfficeInstance.h"
#include "engines/libreoffice/SheetKindCheck.h"
#include "engines/libreoffice/StoreFidelity.h"
#include "engines/libreoffice/UnoSupport.h"
#include "formats/CompoundFile.h"
#include "formats/LittleEndian.h"
#include "formats/SpecialSheets.h"

#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/XController2.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XLayoutManager.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/ui/XSidebarProvider.hpp>
#include <com/sun/star/ui/XUIElement.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;
using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;
using ::testing::HasSubstr;

// The one interpreter for every script here: SetUp probes this same path for xlrd and openpyxl
// before a test runs, and RunPython starts it, so a test that runs is known to have both packages.
// Another interpreter in only one of the two places would make that probe worthless.
constexpr const char* Python = "/usr/bin/python3";

// The macros are split so that formulas can be made in one run and stored again in another.
// MakeFormulas and MakeArray set them up, and Touch then changes only D1, a cell no formula refers
// to, so the second run stores formulas it has loaded. DropChart turns the alerts off first, since
// deleting a sheet otherwise asks for confirmation.
const char* FidelityModule = R"bas(Option Explicit

Sub MakeFormulas()
    Dim ws As Object
    Set ws = ActiveWorkbook.Worksheets(1)
    ws.Range("A1").Value = "text"
    ws.Range("B1").Formula = "=""a""&""b"""
    ws.Range("B2").Formula = "=IF(1=1,""x"",""y"")"
    ws.Range("B3").Formula = "=A1"
    ws.Range("B4").Formula = "=1=1"
    ws.Range("B5").Formula = "=NOT(TRUE())"
    ws.Range("B6").Formula = "=2*3"
    ws.Range("B7").NumberFormat = "0.00"
    ws.Range("B7").Formula = "=""x""&""y"""
    ws.Range("B8").Value = True
    ' Blocks of formulas: text results of differing number formats, text results of one format that is not
    ' general, and truth values only.
    ws.Range("C1").Formula = "=""c""&""1"""
    ws.Range("C2").NumberFormat = "0.000"
    ws.Range("C2").Formula = "=""c""&""2"""
    ws.Range("C3").Formula = "=""c""&""3"""
    ws.Range("F1:F2").NumberFormat = "0.00"
    ws.Range("F1").Formula = "=""f""&""1"""
    ws.Range("F2").Formula = "=""f""&""2"""
    ws.Range("G1").Formula = "=1<2"
    ws.Range("G2").Formula = "=AND(1=1,2=3)"
End Sub

Sub MakeArray()
    Dim ws As Object
    Set ws = ActiveWorkbook.Worksheets(1)
    ws.Range("A1").Value = "text"
    ws.Range("A2").Value = "more"
    ws.Range("C1:C2").FormulaArray = "=UPPER(A1:A2)"
End Sub

Sub Touch()
    ActiveWorkbook.Worksheets(1).Range("D1").Value = "touched"
End Sub

Sub DropChart()
    Application.DisplayAlerts = False
    ActiveWorkbook.Worksheets("Sales chart").Delete
End Sub
)bas";

// Runs a Python script of the test with the arguments; its standard output.
std::string RunPython(const TestFolder& folder, const std::string& script, const std::vector<std::string>& arguments)
{
    // Each call writes the same reader.py in the test's folder, so a later script replaces an
    // earlier one. The stream is a temporary that closes at the end of its statement, which puts
    // the script on disk before the interpreter opens it.
    const std::string scriptPath = folder.path("reader.py");
    std::ofstream(scriptPath) << script;
    // The script's path comes first, so a script finds the first of the arguments in sys.argv[1].
    std::vector<std::string> words{scriptPath};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const ProcessResult result = RunProcess(Python, words);
    // A failing script is reported with its output but does not stop the test: the caller goes on
    // with what was printed, and the cells it then lacks show up as "(missing)".
    EXPECT_EQ(result.exitCode, 0) << Python << " " << scriptPath << "\n" << result.out << result.err;
    return result.out;
}

// Lines "KEY VALUE" of a reader's output.
std::map<std::string, std::string> Lines(const std::string& output)
{
    std::map<std::string, std::string> result;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        // The first space divides key and value, so a value may hold further spaces: "B1
        // text:'ab'" gives the key B1 and the value text:'ab'. A line without a space is passed
        // over, and a repeated key keeps its last value.
        const auto space = line.find(' ');
        if (space != std::string::npos)
            result[line.substr(0, space)] = line.substr(space + 1);
    }
    return result;
}

// Each test gets a folder of its own with the macro library in it, so fixed names such as
// result.xlsx do not collide between tests.
class StoreFidelity : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The path is tested first, so no shell is started when there is no interpreter; the
        // import then fails with a nonzero status if either package is absent. Skipping in SetUp
        // leaves the test body unrun and, as it returns at once, builds no library.
        if (!fs::exists(Python) ||
            std::system((std::string(Python) + " -c 'import xlrd, openpyxl' 2>/dev/null").c_str()) != 0)
            GTEST_SKIP() << "Debian's python3-xlrd and python3-openpyxl are needed to read the stored files";
        library = folder.path("Fidelity.xlsm");
        Office().createLibrary(library, {{"Fidelity", FidelityModule}}, LibraryFormat::Xlsm);
    }

    TestFolder folder;
    std::string library;
};

// A workbook read from an .xls file and stored again keeps the cached results of its formulas as values of their
// own type (text, truth value), and each cell its number format.
TEST_F(StoreFidelity, XlsResultsKeepTextAndTruthValueResultsOfFormulasReadFromTheFile)
{
    // Three files, because the results differ in origin: the formulas of made.xls were set by a
    // macro in the open workbook, while those of result.xls were loaded from made.xls and stored
    // again. Only the last file is examined.
    const std::string source = folder.path("source.xls");
    const std::string made = folder.path("made.xls");
    const std::string result = folder.path("result.xls");
    CreateWorkbook(Office(), source, {{"Sheet1", "A1", Variant("x")}});
    RunMacroOnWorkbook(source, made, library, "MakeFormulas", "");
    RunMacroOnWorkbook(made, result, library, "Touch", ""); // the formulas now come from the file

    // The script prints two lines for a cell, such as "B1 text:'ab'" and "B1-format General". The
    // type name comes from the record xlrd read, so text stored as a number would show as number.
    // formatting_info=True is needed, or the lookup of the cell's format would have nothing to
    // work on.
    const auto cells = Lines(RunPython(folder, R"py(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
for column, rows in (("B", 8), ("C", 3), ("F", 2), ("G", 2)):
    for row in range(rows):
        cell = sheet.cell(row, "ABCDEFG".index(column))
        print("%s%d %s:%r" % (column, row + 1, xlrd.sheet.ctype_text[cell.ctype], cell.value))
        print("%s%d-format %s" % (column, row + 1, book.format_map[book.xf_list[cell.xf_index].format_key].format_str))
)py",
                                       {result}));
    // B4 (=1=1) must come back as bool:1 and B5 (=NOT(TRUE())) as bool:0, not as numbers 1 and 0.
    // B6 shows that a numeric result stays a number, and B8 is a plain truth value without a
    // formula. C2 and F1:F2 check that text results do not cost a cell its number format.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"B1", "text:'ab'"}, {"B2", "text:'x'"},       {"B3", "text:'text'"},   {"B4", "bool:1"},
        {"B5", "bool:0"},    {"B6", "number:6.0"},     {"B7", "text:'xy'"},     {"B7-format", "0.00"},
        {"B8", "bool:1"},    {"B1-format", "General"}, {"C1", "text:'c1'"},     {"C2", "text:'c2'"},
        {"C3", "text:'c3'"}, {"C1-format", "General"}, {"C2-format", "0.000"},  {"C3-format", "General"},
        {"F1", "text:'f1'"}, {"F2", "text:'f2'"},      {"F1-format", "0.00"},   {"F2-format", "0.00"},
        {"G1", "bool:1"},    {"G2", "bool:0"},         {"G1-format", "General"}};
    // The count is asked first because at() throws for an absent key; this way a missing cell
    // fails its own comparison and the others are still checked.
    for (const auto& [cell, value] : expected)
        EXPECT_EQ(cells.count(cell) ? cells.at(cell) : "(missing)", value) << cell;
}

// An array formula cannot be given the type of its result: one giving text would be stored as 0 in the Excel 97
// format, so that result is refused; the Excel 2007 format stores the text.
TEST_F(StoreFidelity, AnArrayFormulaGivingTextIsRefusedForAnXlsResultOnly)
{
    // The array formula is first stored as .xlsx, which can hold its text, so that one input
    // serves both the refused and the accepted target.
    const std::string source = folder.path("source.xlsx");
    const std::string made = folder.path("made.xlsx");
    CreateWorkbook(Office(), source, {{"Sheet1", "B1", Variant("x")}});
    RunMacroOnWorkbook(source, made, library, "MakeArray", "");

    const std::string xlsTarget = folder.path("result.xls");
    try {
        RunMacroOnWorkbook(made, xlsTarget, library, "Touch", "");
        ADD_FAILURE() << "saved";
    } catch (const Error& e) {
        // The message has to name the workbook that was read in this run, here made.xlsx, and not
        // the target. C1 is the first cell of the array C1:C2.
        EXPECT_THAT(e.what(), HasSubstr("'" + made + "'"));
        EXPECT_THAT(e.what(), HasSubstr("the array formula at Sheet1.C1 gives text"));
    }
    // The refusal has to come before anything is left at the target's path.
    EXPECT_FALSE(fs::exists(xlsTarget));

    const std::string xlsxTarget = folder.path("result.xlsx");
    RunMacroOnWorkbook(made, xlsxTarget, library, "Touch", "");
    // With data_only=True openpyxl returns the cached results instead of the formulas. It
    // calculates nothing itself, so TEXT and MORE can only come from what the office stored for
    // UPPER(A1:A2).
    const auto cells = Lines(RunPython(folder, R"py(
import sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1], data_only=True).worksheets[0]
print("C1 %s" % sheet["C1"].value)
print("C2 %s" % sheet["C2"].value)
)py",
                                       {xlsxTarget}));
    EXPECT_EQ(cells.count("C1") ? cells.at("C1") : "(missing)", "TEXT");
    EXPECT_EQ(cells.count("C2") ? cells.at("C2") : "(missing)", "MORE");
}

// Two sheets are frozen at different cells, so panes lost on one sheet or copied from the other
// would show: B3 keeps column A and rows 1 and 2 in place, A2 only row 1. The macro writes to the
// first sheet alone, so the second must keep its panes without being touched.
TEST_F(StoreFidelity, XlsxResultsKeepFrozenPanes)
{
    const std::string source = folder.path("frozen.xlsx");
    const std::string result = folder.path("result.xlsx");
    RunPython(folder, R"py(
import sys, openpyxl
book = openpyxl.Workbook()
first = book.active
first.title = "Data"
first["A1"] = 1
first.freeze_panes = "B3"
second = book.create_sheet("Other")
second["A1"] = 2
second.freeze_panes = "A2"
book.save(sys.argv[1])
)py",
              {source});
    RunMacroOnWorkbook(source, result, library, "Touch", "");

    const auto panes = Lines(RunPython(folder, R"py(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
for sheet in book.worksheets:
    print("%s %s" % (sheet.title, sheet.freeze_panes))
print("D1 %s" % book["Data"]["D1"].value)
)py",
                                       {result}));
    EXPECT_EQ(panes.count("Data") ? panes.at("Data") : "(missing)", "B3");
    EXPECT_EQ(panes.count("Other") ? panes.at("Other") : "(missing)", "A2");
    // D1 proves that the macro ran and its change was stored; otherwise an unchanged copy of the
    // source would pass the two checks above.
    EXPECT_EQ(panes.count("D1") ? panes.at("D1") : "(missing)", "touched");
}

// The view shown before a store builds no sidebar, toolbars or status bar: they cost a third of a store and
// nobody sees them. Checked on the office's own objects, since a change of its settings' names would bring them
// back. (The menu bar stays: it does not follow its stored state.)
TEST_F(StoreFidelity, TheViewShownForAStoreHasNoSidebarToolbarsOrStatusBar)
{
    const std::string source = folder.path("plain.xlsx");
    CreateWorkbook(Office(), source, {{"Sheet1", "A1", Variant(1)}});
    // The steps are taken one by one on a session instead of through RunMacroOnWorkbook, because
    // the view has to be inspected after the preparation and while the document is still open.
    const auto session = NewSession();
    const WorkbookId workbook = session->openHidden(source);
    const auto document = InstanceOf(*session).document(workbook);
    lo::PrepareForExcelStore(document, "Calc MS Excel 2007 XML", source, true);

    // The controller is asked for after the preparation, so it belongs to the view that the
    // preparation left current. UNO_QUERY_THROW turns a missing interface into an exception, which
    // spares null checks on the queried references.
    const Reference<css::frame::XController2> controller(
        Reference<css::frame::XModel>(document, UNO_QUERY_THROW)->getCurrentController(), UNO_QUERY_THROW);
    const Reference<css::frame::XFrame> frame = controller->getFrame();
    // The window itself must be visible: if no view were shown at all, the absence of a sidebar
    // and bars below would prove nothing.
    EXPECT_TRUE(Reference<css::awt::XWindow2>(frame->getContainerWindow(), UNO_QUERY_THROW)->isVisible());
    EXPECT_FALSE(controller->getSidebar()->isVisible());
    Reference<css::frame::XLayoutManager> layout;
    // The extraction leaves the reference null when the property holds no layout manager, hence
    // the ASSERT before it is used.
    Reference<css::beans::XPropertySet>(frame, UNO_QUERY_THROW)->getPropertyValue("LayoutManager") >>= layout;
    ASSERT_TRUE(layout.is());
    std::vector<std::string> shown;
    // Visible elements are collected by their resource URL, so that a failure names the bars that
    // came back.
    for (const auto& element : layout->getElements())
        if (const auto url = element->getResourceURL();
            url != "private:resource/menubar/menubar" && layout->isElementVisible(url))
            shown.push_back(lo::ToUtf8(url));
    EXPECT_THAT(shown, ::testing::IsEmpty());
    session->quit();
}

TEST_F(StoreFidelity, AWorkbookWithAChartSheetIsRefusedRatherThanSavedWithAWorksheetInItsPlace)
{
    const std::string source = folder.path("charted.xlsx");
    RunPython(folder, R"py(
import sys, openpyxl
from openpyxl.chart import BarChart, Reference
book = openpyxl.Workbook()
data = book.active
data.title = "Data"
for row in range(1, 5):
    data.cell(row, 1, row)
chart = BarChart()
chart.add_data(Reference(data, min_col=1, min_row=1, max_row=4))
book.create_chartsheet("Sales chart").add_chart(chart)
book.save(sys.argv[1])
)py",
              {source});
    // Both formats are tried, since neither target may be saved with the sheet changed. The
    // message names the source, which holds the chart sheet, and quotes the sheet's name.
    for (const char* extension : {".xlsx", ".xls"}) {
        const std::string target = folder.path(std::string("result") + extension);
        try {
            RunMacroOnWorkbook(source, target, library, "Touch", "");
            ADD_FAILURE() << "saved as " << target;
        } catch (const Error& e) {
            EXPECT_THAT(e.what(), HasSubstr("'" + source + "'"));
            EXPECT_THAT(e.what(), HasSubstr("its chart sheet 'Sales chart' would become a worksheet"));
        }
        EXPECT_FALSE(fs::exists(target)) << target;
    }
    // Once the macro removed the chart sheet, nothing would change kind.
    const std::string target = folder.path("without chart.xlsx");
    // The same source passes here, so the decision must rest on the workbook as the macro leaves
    // it and not on the sheets the file held when it was opened.
    RunMacroOnWorkbook(source, target, library, "DropChart", "");
    EXPECT_EQ(SheetNames(Office(), target), std::vector<std::string>{"Data"});
}

TEST(FormulaTruthValues, FormulasThatMayGiveATruthValueAreRecognised)
{
    // The false cases are near misses: a comparison sign inside a string literal (="a=b"&C1 and
    // the ">1" of COUNTIF) and a function whose name merely contains AND. =not(A1) shows that the
    // case of a function name does not matter.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"=A1>1", true},       {"=A1<>B1", true},        {"=ISNUMBER(A1)", true},          {"=not(A1)", true},
        {"=AND(A1,B1)", true}, {"=TRUE()", true},        {"=SUM(A1:A3)", false},           {"=\"a=b\"&C1", false},
        {"=A1*2", false},      {"=MYANDFUNC(1)", false}, {"=COUNTIF(A1:A3,\">1\")", false}};
    for (const auto& [formula, expected] : cases)
        EXPECT_EQ(lo::MayGiveTruthValue(formula), expected) << formula;
}

// One BIFF record: id, size, data.
std::string Record(std::uint16_t id, const std::string& data)
{
    std::string record;
    // Id and size are written low byte first, and the size leaves out these four header bytes.
    // BoundSheet(0, "Data") has 12 bytes of data, so its record begins 85 00 0C 00 and is 16 bytes
    // long.
    for (const unsigned value : {unsigned(id), unsigned(data.size())}) {
        record += static_cast<char>(value & 0xFF);
        record += static_cast<char>(value >> 8);
    }
    return record + data;
}

// A BOUNDSHEET record of a sheet of that kind (0 worksheet, 1 macro sheet, 2 chart sheet), its name in 8-bit or
// 16-bit characters.
std::string BoundSheet(unsigned char kind, const std::string& name, bool wide = false)
{
    // The length is given because a plain literal of zero bytes would make an empty string. The
    // kind then lands at offset 5 of the data, followed by the name's length in characters and the
    // flag for 16-bit characters, so the name begins at offset 8.
    std::string data("\0\0\0\0\0", 5);
    data += static_cast<char>(kind);
    data += static_cast<char>(name.size());
    data += static_cast<char>(wide ? 1 : 0);
    for (const char c : name) {
        data += c;
        if (wide)
            data += '\0';
    }
    return Record(0x0085, data);
}

TEST(BiffSheetKinds, ChartAndMacroSheetsOfTheGlobalsAreFoundByNameAndKind)
{
    const std::string bof = Record(0x0809, std::string(16, '\0'));
    const std::string eof = Record(0x000A, "");
    // In the cut case the record of "Chart" is 17 bytes long, 4 of header and 13 of data; its
    // first 9 end just before the kind, while the header still announces 13. The scan must stop
    // there without reading past the end. "Later" stands behind the end record and must not be
    // reported although it is a chart sheet.
    const std::vector<std::tuple<std::string, std::string, std::vector<std::string>>> cases = {
        {"worksheets only", bof + BoundSheet(0, "Data") + BoundSheet(0, "More") + eof, {}},
        {"a chart sheet between worksheets",
         bof + BoundSheet(0, "Data") + BoundSheet(2, "Chart 1") + eof,
         {"chart sheet 'Chart 1'"}},
        {"a macro sheet, 16-bit name",
         bof + BoundSheet(1, "Macro1", true) + BoundSheet(2, "Ch") + eof,
         {"Excel 4 macro sheet 'Macro1'", "chart sheet 'Ch'"}},
        {"records after the globals are not read", bof + BoundSheet(0, "Data") + eof + BoundSheet(2, "Later"), {}},
        {"a cut record ends the scan", bof + BoundSheet(2, "Chart").substr(0, 9), {}},
        {"no stream", "", {}}};
    for (const auto& [label, stream, expected] : cases) {
        std::vector<std::string> found;
        for (const auto& sheet : formats::SpecialSheetsOfBiffGlobals(stream))
            found.push_back(sheet.kind + " '" + sheet.name + "'");
        EXPECT_EQ(found, expected) << label;
    }
}

// The sheet kinds of an .xls file are read from the file itself: a workbook the office wrote, whose second sheet
// the globals then call a chart sheet.
TEST(SheetKindsOfFiles, AChartSheetNamedInTheGlobalsOfAnXlsFileIsFound)
{
    TestFolder folder;
    const std::string path = folder.path("kinds.xls");
    CreateWorkbook(Office(), path, {{"Data", "A1", Variant(1)}, {"Sales chart", "A1", Variant(2)}});
    // An .xls file is a compound file, and its Workbook stream begins with the globals. The stream
    // is changed in this copy and put back below.
    std::string workbook = *formats::CompoundFile(ReadBytes(path)).stream("Workbook");
    bool marked = false;
    // The bound keeps the four header bytes within the stream, and each step passes over the
    // header and the data size it gives. The search ends at the first match.
    for (std::size_t at = 0; at + 4 <= workbook.size() && !marked;) {
        const std::uint16_t id = formats::ReadU16(workbook, at);
        const std::uint16_t size = formats::ReadU16(workbook, at + 2);
        // The name begins 12 bytes into the record: 4 of header and 8 of data before it. Its 11
        // characters are compared as 8-bit text, so the sheet's name must stay plain ASCII and the
        // length must follow it if the name is changed.
        if (id == 0x0085 && workbook.compare(at + 12, 11, "Sales chart") == 0) {
            workbook[at + 4 + 5] = 2; // the sheet's kind: a chart sheet
            marked = true;
        }
        at += 4 + size;
    }
    // Without this check an unmarked file would be written back, and the failure would seem to lie
    // in the reading of the sheet kinds.
    ASSERT_TRUE(marked) << "no BOUNDSHEET record names the sheet";
    // Only one byte differs, so the stream keeps its length and the positions stored in it still
    // hold.
    WriteBytes(path, formats::CompoundFile(ReadBytes(path)).withStreams({{"Workbook", workbook}}));

    const auto session = NewSession();
    std::vector<std::string> found;
    // The check gets a path and the office's context; no workbook is opened in the session, so the
    // kinds cannot come from a loaded document. "Data" must not be reported.
    for (const auto& sheet : lo::SpecialSheetsOfFile(InstanceOf(*session).process().context(), path))
        found.push_back(sheet.kind + " '" + sheet.name + "'");
    EXPECT_EQ(found, std::vector<std::string>{"chart sheet 'Sales chart'"});
    session->quit();
}

} // namespace
} // namespace zarododi::test
