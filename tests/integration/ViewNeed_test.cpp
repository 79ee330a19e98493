// Where the engine shows a workbook's view: before a store only when the source file holds sheet view settings,
// before a macro only when code of an open workbook may reach a view. Files are made by openpyxl and by hand
// (BIFF records); the results are read back by openpyxl, not by the office.
#include "integration/SharedOffice.h"

#include "automation/Office.h"
#include "automation/RunMacroOnWorkbook.h"
#include "engines/libreoffice/LibreOfficeEngine.h"
#include "engines/libreoffice/SheetViewSettings.h"
#include "engines/libreoffice/ViewDependentCode.h"
#include "formats/CompoundFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

namespace zarododi::test {
namespace {

// HaveOpenpyxl checks this same interpreter that RunPython starts, so a check that succeeds also
// holds for the scripts run later.
constexpr const char* Python = "/usr/bin/python3";

// The import is tried in a child shell. A missing interpreter gives a nonzero status just as a
// missing module does, so both lead the tests to skip instead of fail.
bool HaveOpenpyxl()
{
    return std::system((std::string(Python) + " -c 'import openpyxl' 2>/dev/null").c_str()) == 0;
}

// Runs the Python script with the arguments; its standard output.
std::string RunPython(const TestFolder& folder, const std::string& script, const std::vector<std::string>& arguments)
{
    // The script has one fixed name in the folder, so a second call with the same folder
    // overwrites the first script. That works because a call returns only after its script has
    // ended.
    const std::string scriptPath = folder.path("script.py");
    // The stream is a temporary, so it is flushed and closed at the end of this statement. A named
    // stream would still be open when Python starts and could leave it a partly written script.
    std::ofstream(scriptPath) << script;
    // The script path comes first, so the first entry of arguments is sys.argv[1] in the script.
    std::vector<std::string> words{scriptPath};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const ProcessResult result = RunProcess(Python, words);
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. After a
    // failed script the test is marked as failed, yet the caller goes on with whatever was
    // printed.
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    return result.out;
}

// Writes FOLDER/<case>.xlsx for each case of a workbook of two sheets, each case with one view setting.
const char* OpenXmlCases = R"py(
import sys, openpyxl
from openpyxl.worksheet.views import Pane

def book():
    b = openpyxl.Workbook()
    b.active.title = "Data"
    b.active["A1"] = 1
    b.create_sheet("More")["A1"] = 2
    return b

def plain(b): pass
def frozen(b): b["More"].freeze_panes = "B3"
def split(b): b["Data"].sheet_view.pane = Pane(xSplit=2000, ySplit=1500, topLeftCell="C4", state="split")
def second_active(b):
    b.active = 1
    b["Data"].sheet_view.tabSelected = False
    b["More"].sheet_view.tabSelected = True
def active_cell(b):
    b["Data"].sheet_view.selection[0].activeCell = "C5"
    b["Data"].sheet_view.selection[0].sqref = "C5"
def zoom(b): b["More"].sheet_view.zoomScale = 85
def grid_hidden(b): b["Data"].sheet_view.showGridLines = False
def scrolled(b): b["Data"].sheet_view.topLeftCell = "A40"
def right_to_left(b): b["More"].sheet_view.rightToLeft = True
def page_layout(b): b["Data"].sheet_view.view = "pageLayout"

for case in (plain, frozen, split, second_active, active_cell, zoom, grid_hidden, scrolled, right_to_left,
             page_layout):
    b = book()
    case(b)
    b.save("%s/%s.xlsx" % (sys.argv[1], case.__name__))
)py";

TEST(SheetViewSettings, AnOpenXmlWorkbookHoldsSettingsUnlessEverySheetHasThePlainView)
{
    if (!HaveOpenpyxl())
        GTEST_SKIP() << "Debian's python3-openpyxl is needed to write the workbooks";
    TestFolder folder;
    RunPython(folder, OpenXmlCases, {folder.folder().string()});
    // The script names its files after its Python functions, so these keys must match the function
    // names. A new case needs a function, a place in the script's loop and an entry here.
    const std::map<std::string, bool> expected = {
        {"plain", false}, {"frozen", true},      {"split", true},    {"second_active", true}, {"active_cell", true},
        {"zoom", true},   {"grid_hidden", true}, {"scrolled", true}, {"right_to_left", true}, {"page_layout", true}};
    for (const auto& [name, holds] : expected)
        EXPECT_EQ(lo::HoldsSheetViewSettings(ReadBytes(folder.path(name + ".xlsx"))), holds) << name;

    // What the readers cannot take apart counts as holding settings.
    const std::string plain = ReadBytes(folder.path("plain.xlsx"));
    // An .xlsx file is a ZIP container whose directory stands at its end, so the first half of the
    // file has lost it.
    EXPECT_TRUE(lo::HoldsSheetViewSettings(plain.substr(0, plain.size() / 2))) << "a file cut short";
    EXPECT_TRUE(lo::HoldsSheetViewSettings("plain text")) << "no container";
}

// Builds one BIFF record: id and data length as 16-bit words, low byte first, then the data.
// Record(0x000A, "") gives the four bytes 0A 00 00 00. The length is the byte count of data and
// must fit 16 bits, as higher bits are lost in the casts.
std::string Record(std::uint16_t id, const std::string& data)
{
    std::string record;
    for (const unsigned value : {unsigned(id), unsigned(data.size())}) {
        record += static_cast<char>(value & 0xFF);
        record += static_cast<char>(value >> 8);
    }
    return record + data;
}

// Packs each value as a 16-bit word, low byte first: Words({0x06B6}) gives the bytes B6 06. Bits
// above the sixteenth are dropped without an error.
std::string Words(std::initializer_list<unsigned> words)
{
    std::string data;
    for (const unsigned word : words) {
        data += static_cast<char>(word & 0xFF);
        data += static_cast<char>(word >> 8);
    }
    return data;
}

// WINDOW1: place and size, flags (scroll bars and tabs shown), active tab, first tab shown, tabs selected, ratio.
std::string Window1(unsigned activeTab = 0, unsigned flags = 0x0038)
{
    // Nine words make 18 bytes of data, 22 with the record header. The default flags 0x0038 are
    // 0x0018 for the scroll bars plus 0x0020 for the sheet tabs, so a case that passes 0x0018
    // hides just the tabs.
    return Record(0x003D, Words({0, 0, 0x4000, 0x2000, flags, activeTab, 0, 1, 600}));
}

// WINDOW2 of BIFF8: flags, first row and column shown, header colour, zoom of page break preview and normal view.
std::string Window2(unsigned flags = 0x06B6, unsigned top = 0, unsigned left = 0, unsigned zoom = 0)
{
    // The normal view's zoom is the seventh word, after that of the page break preview. The
    // default of 0 sets no zoom of its own, and the plain cases expect it to count as no setting.
    return Record(0x023E, Words({flags, top, left, 64, 0, 0, zoom, 0, 0}));
}

// Row and column count from 0, as in the file format: Selection(0, 0) is A1 and Selection(4, 2) is
// C5.
std::string Selection(unsigned row, unsigned column)
{
    return Record(0x001D, std::string(1, '\3') + Words({row, column, 0, 1, row, row}) + std::string(2, '\0') +
                              std::string(1, static_cast<char>(column)) + std::string(1, static_cast<char>(column)));
}

TEST(SheetViewSettings, AnExcel97WorkbookHoldsSettingsUnlessItsWindowRecordsAreThePlainView)
{
    // The first word is the version, 0x0600 for BIFF8, and the second tells what follows: 0x0005
    // the workbook's globals, 0x0010 in sheetBof a worksheet.
    const std::string bof = Record(0x0809, Words({0x0600, 0x0005, 0, 0, 0, 0, 0, 0}));
    const std::string sheetBof = Record(0x0809, Words({0x0600, 0x0010, 0, 0, 0, 0, 0, 0}));
    const std::string eof = Record(0x000A, "");
    // The stream is the globals part with WINDOW1, then one sheet's part with its window records,
    // each between a BOF and an EOF record. No list of sheets is written; the sheet's part just
    // follows the globals.
    const auto workbook = [&](const std::string& window1, const std::string& sheet) {
        return bof + window1 + eof + sheetBof + sheet + eof;
    };
    // The WINDOW2 cases change single bits of 0x06B6: 0x0008 and 0x0100 for frozen panes, 0x0002
    // for grid lines, 0x0800 for page break preview. 0x00B6 lacks the bits of a selected and shown
    // sheet and still counts as plain. Record 0x00A0 holds the zoom as a fraction: 85/100 is a
    // setting, 2/2 is 100% and none. The cut at 40 bytes falls inside WINDOW1, as BOF takes 20
    // bytes and WINDOW1 the next 22.
    const std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {"plain", workbook(Window1(), Window2() + Selection(0, 0)), false},
        {"plain, no selection record", workbook(Window1(), Window2(0x00B6)), false},
        {"second sheet active", workbook(Window1(1), Window2()), true},
        {"sheet tabs hidden", workbook(Window1(0, 0x0018), Window2()), true},
        {"frozen panes",
         workbook(Window1(), Window2(0x06B6 | 0x0008 | 0x0100) + Record(0x0041, Words({1, 2, 2, 1, 3}))), true},
        {"split panes", workbook(Window1(), Window2() + Record(0x0041, Words({1500, 0, 4, 0, 2}))), true},
        {"grid lines hidden", workbook(Window1(), Window2(0x06B6 & ~0x0002u)), true},
        {"scrolled down", workbook(Window1(), Window2(0x06B6, 40)), true},
        {"active cell C5", workbook(Window1(), Window2() + Selection(4, 2)), true},
        {"zoom 85%", workbook(Window1(), Window2() + Record(0x00A0, Words({85, 100}))), true},
        {"zoom 100% as a fraction", workbook(Window1(), Window2() + Record(0x00A0, Words({2, 2}))), false},
        {"zoom of the normal view in WINDOW2", workbook(Window1(), Window2(0x06B6, 0, 0, 75)), true},
        {"page break preview", workbook(Window1(), Window2(0x06B6 | 0x0800)), true},
        {"encrypted", bof + Record(0x002F, Words({0, 0})) + eof, true},
        {"a record cut short", workbook(Window1(), Window2()).substr(0, 40), true}};

    // The records go into the Workbook stream of an .xls file the office wrote.
    TestFolder folder;
    const std::string path = folder.path("carrier.xls");
    // Letting the office write the carrier gives a real compound file around the handmade streams,
    // so a case differs from the others in its Workbook stream and not in the container.
    CreateWorkbook(Office(), path, {{"", "A1", Variant(1)}});
    const formats::CompoundFile carrier(ReadBytes(path));
    for (const auto& [label, stream, holds] : cases)
        EXPECT_EQ(lo::HoldsSheetViewSettings(carrier.withStreams({{"Workbook", stream}})), holds) << label;
}

// Judges module text alone; no macro runs here. The first four cases guard against false alarms,
// the others against a view that is needed and missed.
TEST(ViewDependentCode, CodeThatMayReachAViewIsTold)
{
    // Several cases come in pairs where the same word differs in meaning: End If against
    // .End(xlUp), Select Case against .Select, a Collection's Add against Worksheets.Add.
    // Application.Run counts because the macro it starts is named by a string. Names.Add counts
    // because a relative reference such as =A1 is read from the active cell.
    const std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {"cells of a named sheet", "Sub M()\n  Worksheets(1).Range(\"A1\").Value = 1\nEnd Sub\n", false},
        {"End If and Select Case are statements",
         "Sub M(x)\n  Select Case x\n  End Select\n  If x Then x = 1\nEnd Sub\n", false},
        {"a collection's Add", "Sub M()\n  Dim c As New Collection\n  c.Add 1\nEnd Sub\n", false},
        {"view words in comments and strings only",
         "Sub M()\n  ' ActiveCell.Select\n  Worksheets(1).Range(\"A1\").Value = \"ActiveSheet\"\nEnd Sub\n", false},
        {"the active cell", "Sub M()\n  ActiveCell.Value = 1\nEnd Sub\n", true},
        {"the last row through End", "Sub M()\n  n = Cells(Rows.Count, 1).End(xlUp).Row\nEnd Sub\n", true},
        {"Select as a member", "Sub M()\n  Range(\"B2\").Select\nEnd Sub\n", true},
        {"a sheet activated", "Sub M()\n  Worksheets(2).Activate\nEnd Sub\n", true},
        {"the selection", "Sub M()\n  Selection.Value = 1\nEnd Sub\n", true},
        {"the active sheet", "Sub M()\n  ActiveSheet.Range(\"A1\").Value = 1\nEnd Sub\n", true},
        {"frozen panes", "Sub M()\n  ActiveWindow.FreezePanes = True\nEnd Sub\n", true},
        {"an event of the selection", "Private Sub Worksheet_SelectionChange(ByVal t As Range)\nEnd Sub\n", true},
        {"a sheet added", "Sub M()\n  Worksheets.Add\nEnd Sub\n", true},
        {"a sheet hidden", "Sub M()\n  Sheets(1).Visible = False\nEnd Sub\n", true},
        {"a macro run by name", "Sub M()\n  Application.Run \"Other\"\nEnd Sub\n", true},
        {"a name added", "Sub M()\n  ActiveWorkbook.Names.Add \"x\", \"=A1\"\nEnd Sub\n", true}};
    for (const auto& [label, code, reaches] : cases)
        EXPECT_EQ(lo::CodeMayReachView({{"Module1", code}}), reaches) << label;
    // Any module of the texts counts.
    EXPECT_TRUE(lo::CodeMayReachView(
        {{"Module1", "Sub A()\nEnd Sub\n"}, {"Module2", "Sub B()\n ActiveCell.Value = 1\nEnd Sub\n"}}));
}

// Touch writes a cell and changes no view, so its results show what becomes of the source's view.
// ShowSecondFrozen sets the view itself: two columns and two rows frozen make C3 the first cell
// that scrolls.
const char* ViewModule = R"bas(Option Explicit

Sub Touch()
    ActiveWorkbook.Worksheets(1).Range("D1").Value = "touched"
End Sub

Sub ShowSecondFrozen()
    ActiveWorkbook.Worksheets(2).Activate
    ActiveWindow.SplitColumn = 2
    ActiveWindow.SplitRow = 2
    ActiveWindow.FreezePanes = True
End Sub
)bas";

// The active sheet, each sheet's frozen panes and D1 of the first sheet of a result, as openpyxl reads them.
const char* ViewReader = R"py(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
print("active %s" % book.active.title)
for sheet in book.worksheets:
    print("%s %s" % (sheet.title, sheet.freeze_panes))
print("D1 %s" % book.worksheets[0]["D1"].value)
)py";

// Splits each line at its first space, so "More B3" becomes the entry More with the value B3.
// Lines without a space are dropped and a repeated key keeps its last value. A sheet title with a
// space, or one equal to "active" or "D1", would therefore spoil the map.
std::map<std::string, std::string> Lines(const std::string& output)
{
    std::map<std::string, std::string> result;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line))
        if (const auto space = line.find(' '); space != std::string::npos)
            result[line.substr(0, space)] = line.substr(space + 1);
    return result;
}

// Frozen panes and the active sheet reach the result whether the engine shows views only where they change the
// result or everywhere; a plain source stays plain; a macro that freezes panes and activates a sheet of a plain
// source gets a view for it.
TEST(ViewsInResults, FrozenPanesAndTheActiveSheetSurviveWithAndWithoutViewsShownEverywhere)
{
    if (!HaveOpenpyxl())
        GTEST_SKIP() << "Debian's python3-openpyxl is needed to read the results";
    TestFolder folder;
    const std::string library = folder.path("Views.xlsm");
    Office().createLibrary(library, {{"Views", ViewModule}}, LibraryFormat::Xlsm);
    RunPython(folder, OpenXmlCases, {folder.folder().string()});
    // Joins two settings in one source: the panes frozen at B3 and the second sheet active.
    // tabSelected moves along with the active sheet, since otherwise both tabs would be selected
    // and the sheets would form a group.
    RunPython(folder, R"py(
import sys, openpyxl
b = openpyxl.load_workbook(sys.argv[1] + "/frozen.xlsx")
b.active = 1
b["Data"].sheet_view.tabSelected = False
b["More"].sheet_view.tabSelected = True
b.save(sys.argv[1] + "/frozen_second_active.xlsx")
)py",
              {folder.folder().string()});

    // The source is a file name without its extension. The whole map of the result is compared, so
    // a sheet too many or too few fails the case as well.
    struct Case
    {
        std::string source, macro;
        std::map<std::string, std::string> expected;
    };
    // Touch must leave the view as the source had it: More active and B3 for the first source,
    // Data active and no panes for the plain one. ShowSecondFrozen writes no cell, so D1 reads
    // None.
    const std::vector<Case> cases = {
        {"frozen_second_active", "Touch", {{"active", "More"}, {"Data", "None"}, {"More", "B3"}, {"D1", "touched"}}},
        {"plain", "Touch", {{"active", "Data"}, {"Data", "None"}, {"More", "None"}, {"D1", "touched"}}},
        {"plain", "ShowSecondFrozen", {{"active", "More"}, {"Data", "None"}, {"More", "C3"}, {"D1", "None"}}}};
    // The expected values are the same in both rounds: viewsWhereNeeded may change how the result
    // is reached, not the result.
    for (const bool everywhere : {false, true}) {
        LibreOfficeEngineOptions options;
        // Each round has its own profile folder, so the second engine does not start from settings
        // the first one left.
        options.profileRoot = folder.path(everywhere ? "profiles-everywhere" : "profiles-where-needed");
        options.reuseProcess = true;
        options.keepLibrary = true;
        options.viewsWhereNeeded = !everywhere;
        // One engine runs all three cases of a round, with the frozen source first. A view left
        // over from that run would show up in the results of the plain source.
        const std::unique_ptr<zarododi::Office> office = MakeLibreOffice(options);
        for (const Case& c : cases) {
            const std::string label = c.source + " " + c.macro + (everywhere ? ", views everywhere" : "");
            // The macro is part of the name because the plain source runs with two macros. The
            // flag prints as 0 or 1, as in out-0-Touch-plain.xlsx, which keeps the rounds apart.
            const std::string result =
                folder.path("out-" + std::to_string(everywhere) + "-" + c.macro + "-" + c.source + ".xlsx");
            RunMacroOnWorkbook(*office, folder.path(c.source + ".xlsx"), result, library, c.macro, MacroArguments{});
            EXPECT_EQ(Lines(RunPython(folder, ViewReader, {result})), c.expected) << label;
        }
    }
}

} // namespace
} // namespace zarododi::test
