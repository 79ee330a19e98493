// Libraries whose modules use conditional compilation and constructs the office's parser rejects, run as Excel
// runs them: the loaded copy of the library is prepared before it compiles, the file stays as it was.
#include "integration/SharedOffice.h"
#include "integration/SourceAndTarget.h"

#include "automation/RunMacroOnWorkbook.h"
#include "core/Error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;

// The number (from 1) of the first line of the code that contains the text.
int lineOf(const std::string& code, const std::string& text)
{
    // The raw string literals open their text right after the bracket, so their first VBA line is
    // number 1 here and no blank line shifts the count.
    std::istringstream in(code);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
        if (line.find(text) != std::string::npos)
            return number;
    // A non-fatal failure: the calling test goes on with 0, which is no valid line number, and is
    // reported as failed in any case.
    ADD_FAILURE() << text << " not in the code";
    return 0;
}

// Every branch that 32-bit, Mac or older Office would compile writes something else or does not compile
// together with the 64-bit Windows branch: duplicate Declare (continued over lines), Type and Dim, a Type with
// #If inside.
const std::string DirectivesModule = R"(Option Explicit
#Const Flag = False
#If VBA7 Then
Private Declare PtrSafe Function GetTickCount Lib "kernel32" _
    () As LongPtr
#Else
Private Declare Function GetTickCount Lib "kernel32" _
    () As Long
#End If
#If Mac Then
Private Const Platform As String = "mac"
Dim width As Integer
Type Box
    Side As Integer
End Type
#ElseIf Win64 Then
Private Const Platform As String = "win64"
Dim width As Long
Type Box
    Side As Long
End Type
#Else
Private Const Platform As String = "other"
Dim width As Double
Type Box
    Side As Double
End Type
#End If
Type Pair
#If Win64 Then
    First As Long
#Else
    First As Integer
#End If
    Second As String
End Type

Sub Directives()
    Dim b As Box
    Dim p As Pair
    width = 7
    ActiveSheet.Range("A1").Value = Platform
    ActiveSheet.Range("A2").Value = TypeName(width)
#If Flag Then
    ActiveSheet.Range("A3").Value = "flag"
#ElseIf Not Flag And VBA7 Then
    ActiveSheet.Range("A3").Value = "no flag"
#End If
#If VBA7 Then
    ActiveSheet.Range("A4").Value = "vba7"
#Else
    ActiveSheet.Range("A4").Value = "vba6"
#End If
    b.Side = 70000
    p.First = 70000
    ActiveSheet.Range("A5").Value = b.Side + p.First
End Sub

Sub ErrorLine()
    Dim zero As Long
    On Error GoTo Failed
#If Mac Then
    width = 1
#End If
    width = 1 / zero
    Exit Sub
Failed:
    ActiveSheet.Range("B1").Value = Erl
End Sub
)";

// A class module (never instantiated here)
// whose method is defined in both branches; the library compiles only when the class is prepared too.
const std::string DoublerClass = R"(Private total As Long
#If Win64 Then
Public Function Add(ByVal n As Long) As Long
    total = total + 2 * n
    Add = total
End Function
#Else
Public Function Add(ByVal n As Long) As Long
    total = total + n
    Add = total
End Function
#End If
)";

// The same error line without any directive, for the line number the office gives a module's first line.
const std::string PlainModule = R"(Sub PlainErrorLine()
    Dim zero As Long
    On Error GoTo Failed
    zero = 1 / zero
    Exit Sub
Failed:
    ActiveSheet.Range("B2").Value = Erl
End Sub
)";

// Adds nothing to the base and gives these tests a suite name of their own. The folder, source and
// target that the tests use without declaring them come from the base. GoogleTest builds a new
// fixture for each test, but the rounds of a loop inside one test share it, so they write to the
// same target path.
class LibraryPreparation : public SourceAndTarget<>
{
};

// Creates the library in each format, runs three macros of it and reads the cells back from the
// saved target. Each cell tells which branch was compiled. Doubler is not called, but its method
// is defined twice, so the project compiles only if class modules are prepared as well.
TEST_F(LibraryPreparation, OnlyThe64BitWindowsBranchesCompileAndRun)
{
    // The same modules go through both containers, the Open XML package and the older binary
    // workbook. File name and creation format are derived from the one loop value, so extension
    // and content agree.
    for (const LibraryFormat format : {LibraryFormat::Xlsm, LibraryFormat::Xls}) {
        const std::string library = folder.path(format == LibraryFormat::Xls ? "directives.xls" : "directives.xlsm");
        SCOPED_TRACE(library);
        Office().createLibrary(library,
                               {{"Platforms", DirectivesModule},
                                {"Plain", PlainModule},
                                {"Doubler", DoublerClass, VbaModuleSource::Kind::Class}},
                               format);
        // Taken after the library is created and before the first run, so that the comparison at
        // the end of the round covers the three runs together.
        const std::string before = ReadBytes(library);

        RunMacroOnWorkbook(source, target, library, "Directives", "");
        EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "win64");
        // The value 7 would fit each of the three declarations of width, so only the type name
        // tells them apart: Integer for Mac, Long for Win64, Double for the rest.
        EXPECT_EQ(CellText(Office(), target, "Data", "A2"), "Long");
        // Depends on the module's own #Const and on operators in a directive: Flag is False, so
        // the first branch is dropped, and "Not Flag And VBA7" is true.
        EXPECT_EQ(CellText(Office(), target, "Data", "A3"), "no flag");
        EXPECT_EQ(CellText(Office(), target, "Data", "A4"), "vba7");
        // 70000 + 70000. An Integer ends at 32767, so a Side or First taken from an Integer branch
        // would overflow at its assignment. Pair also has a directive inside the Type, where only
        // one of the two First members may remain.
        EXPECT_EQ(CellText(Office(), target, "Data", "A5"), "140000");
        // The macro does not write C1, so this text can only have come through from the source
        // workbook.
        EXPECT_EQ(CellText(Office(), target, "Data", "C1"), "kept");

        // An error raised below removed lines keeps the line number it has in the file.
        RunMacroOnWorkbook(target, target, library, "ErrorLine", "");
        // Both error macros read and write the target itself. B1 from the run before is therefore
        // still there when this run adds B2, and one file holds both numbers.
        RunMacroOnWorkbook(target, target, library, "PlainErrorLine", "");
        const int officeLineOfFirst =
            std::stoi(CellText(Office(), target, "Data", "B2")) - lineOf(PlainModule, "zero = 1 / zero");
        EXPECT_EQ(std::stoi(CellText(Office(), target, "Data", "B1")) - officeLineOfFirst,
                  lineOf(DirectivesModule, "width = 1 / zero"));

        EXPECT_EQ(ReadBytes(library), before) << "the library file was changed";
    }
}

// The same preparation, reached through a session's own calls instead of RunMacroOnWorkbook: the
// test opens the workbooks, runs the macro and saves by itself.
TEST_F(LibraryPreparation, AMacroRunOnASessionIsPreparedToo)
{
    const std::string library = folder.path("unnamed.xlsm");
    Office().createLibrary(library,
                           {{"Platforms", DirectivesModule},
                            {"Plain", PlainModule},
                            {"Doubler", DoublerClass, VbaModuleSource::Kind::Class}},
                           LibraryFormat::Xlsm);
    auto session = NewSession();
    const WorkbookId opened = session->openHidden(library);
    // The source has to be opened after the library. The workbook opened last is the active one,
    // and the macro writes through ActiveSheet; in the other order the cells would land in the
    // library and the saved target would lack them.
    const WorkbookId workbook = session->openHidden(source);
    RunMacro(*session, opened, "Directives");
    session->saveAs(workbook, target);
    // The session ends before the checks, which read the target by its path and so see what the
    // save wrote, not the open workbook.
    session->quit();
    // Two cells are enough here: the constant and the variable behind them are declared in three
    // branches each, so an unprepared module would not get as far as writing them.
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "win64");
    EXPECT_EQ(CellText(Office(), target, "Data", "A2"), "Long");
}

// One library that must be refused, with the exact error text expected for it.
struct RefusedCase
{
    // Shown by SCOPED_TRACE when a check of the case fails.
    const char* name;
    std::string code; // the module Broken, beside a module Good whose macro Fine is run
    // Compared with the whole error text, not a part of it, so a change of wording in the product
    // has to be repeated here.
    const char* message;
};

// The macro that is run stands in the module Good and has nothing wrong with it. The run must fail
// all the same because another module of the library cannot run as in Excel, and the message must
// name that module, not the one of the macro.
TEST_F(LibraryPreparation, ALibraryThatCannotRunAsInExcelFailsTheRunNamingModuleAndLine)
{
    const RefusedCase cases[] = {
        {"a malformed directive", "Sub Other()\n#If Win64 Then\n    ActiveSheet.Range(\"A1\").Value = 2\nEnd Sub\n",
         "The conditional compilation of module 'Broken' fails. Line 2: #If without #End If"},
        {"a Static procedure whose locals the office would not keep",
         "Static Sub Count()\n    n = n + 1\n    ActiveSheet.Range(\"A1\").Value = n\nEnd Sub\n",
         "Module 'Broken' cannot run in LibreOffice as it runs in Excel. Line 1: the local variables of this Static "
         "procedure cannot be kept between calls as Excel keeps them, because the module has no Option Explicit"},
    };
    int index = 0;
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter gives each case a library file of its own, refused1.xlsm and refused2.xlsm,
        // while the target stays the same path.
        const std::string library = folder.path("refused" + std::to_string(++index) + ".xlsm");
        Office().createLibrary(
            library, {{"Good", "Sub Fine()\n    ActiveSheet.Range(\"A1\").Value = 1\nEnd Sub\n"}, {"Broken", c.code}},
            LibraryFormat::Xlsm);
        // Only Error is caught. An exception of another type leaves the test body and GoogleTest
        // reports it as a failure.
        try {
            RunMacroOnWorkbook(source, target, library, "Fine", "");
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // The std::string makes this a comparison of characters; two plain char pointers would
            // be compared by address.
            EXPECT_EQ(e.what(), std::string(c.message));
        }
        // A refused run must not leave a target behind. As the cases share the path, the check
        // also keeps the next case from starting with an old file in place.
        EXPECT_FALSE(fs::exists(target));
    }
}

// One module and the texts its macro must leave in A1 to A3. This test and the next one share the
// type.
struct AdaptationCase
{
    const char* name;
    std::string code; // a module whose macro Adapted writes cells of column A
    const char* a1;
    const char* a2;
    const char* a3;
};

// Each module fails to compile, or loses a procedure, in the office without its adaptation.
TEST_F(LibraryPreparation, ConstructsTheOfficeParserRejectsRunAsInExcel)
{
    // In VBA the whole rest of a single-line If belongs to its condition, also after "Then:". In
    // the first case, therefore, both statements after "If yes" run, and neither of those after
    // the first "If no" does. In the case with two Sub headers the branches share one body, so
    // dropping the Mac header must leave exactly one Sub line above it.
    const AdaptationCase cases[] = {
        {"a single-line If whose statements start with a colon",
         "Sub Adapted()\n"
         "    Dim yes As Boolean, no As Boolean\n"
         "    yes = True\n"
         "    If yes Then: ActiveSheet.Range(\"A1\").Value = \"then\": ActiveSheet.Range(\"A2\").Value = \"both\"\n"
         "    If no Then: ActiveSheet.Range(\"A1\").Value = \"wrong\": ActiveSheet.Range(\"A2\").Value = \"wrong\"\n"
         "    If no Then: ActiveSheet.Range(\"A3\").Value = \"wrong\" Else ActiveSheet.Range(\"A3\").Value = \"else\"\n"
         "End Sub\n",
         "then", "both", "else"},
        {"procedures on one line",
         "Sub Nothing(): End Sub\n"
         "Sub Mark(): ActiveSheet.Range(\"A2\").Value = \"marked\": End Sub\n"
         "Sub Adapted()\n"
         "    Nothing\n"
         "    Mark\n"
         "    ActiveSheet.Range(\"A1\").Value = \"called\"\n"
         "End Sub\n",
         "called", "marked", ""},
        {"a Sub declared in two conditional branches",
         "#If Mac Then\n"
         "Sub Adapted(Optional ByVal unused As Long)\n"
         "#Else\n"
         "Sub Adapted()\n"
         "#End If\n"
         "    ActiveSheet.Range(\"A1\").Value = \"windows\"\n"
         "    ActiveSheet.Range(\"A2\").Value = \"once\"\n"
         "End Sub\n",
         "windows", "once", ""},
        {"Static procedures",
         "Option Explicit\n"
         "Public Static Function Calls() As Long\n"
         "    Dim n As Long\n"
         "    n = n + 1\n"
         "    Calls = n\n"
         "End Function\n"
         "Static Sub Remember()\n"
         "    Dim text As String, count As Integer\n"
         "    text = text & \"x\"\n"
         "    count = count + 1\n"
         "    ActiveSheet.Range(\"A2\").Value = text & count\n"
         "End Sub\n"
         "Sub Adapted()\n"
         "    Calls\n"
         "    ActiveSheet.Range(\"A1\").Value = Calls()\n"
         "    Remember\n"
         "    Remember\n"
         "End Sub\n",
         "2", "xx2", ""},
        {"line numbers",
         "Sub Adapted()\n"
         "    Dim x As Long, zero As Long\n"
         "    On 2 GoTo 50, 60\n"
         "50  ActiveSheet.Range(\"A3\").Value = \"fifty\"\n"
         "60  ActiveSheet.Range(\"A3\").Value = ActiveSheet.Range(\"A3\").Value & \"sixty\"\n"
         "10  x = x + 1\n"
         "20: If x < 3 Then 10\n"
         "    On Error GoTo 100\n"
         "30  x = x / zero\n"
         "40  ActiveSheet.Range(\"A2\").Value = \"resumed\"\n"
         "    Exit Sub\n"
         "100 ActiveSheet.Range(\"A1\").Value = x\n"
         "    Resume 40\n"
         "End Sub\n",
         "3", "resumed", "sixty"},
        {"bracketed Enum members",
         "Public Enum Fields\n"
         "    [_First] = 1\n"
         "    Title = 1\n"
         "    Age\n"
         "    [_Last]\n"
         "End Enum\n"
         "Sub Adapted()\n"
         "    Dim f As Long\n"
         "    For f = Fields.[_First] To [_Last]\n"
         "        ActiveSheet.Cells(f, 1).Value = f * 10\n"
         "    Next f\n"
         "End Sub\n",
         "10", "20", "30"},
        {"a parameter's default vbNullString",
         "Function Quoted(Optional ByVal text As String = vbNullString) As String\n"
         "    Quoted = \"[\" & text & \"]\" & Len(text)\n"
         "End Function\n"
         "Sub Adapted()\n"
         "    ActiveSheet.Range(\"A1\").Value = Quoted()\n"
         "    ActiveSheet.Range(\"A2\").Value = Quoted(\"ab\")\n"
         "End Sub\n",
         "[]0", "[ab]2", ""},
    };
    int index = 0;
    for (const AdaptationCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string library = folder.path("adapted" + std::to_string(++index) + ".xlsm");
        Office().createLibrary(library, {{"Adaptations", c.code}}, LibraryFormat::Xlsm);
        try {
            // Each case starts from the source again, not from the result before it. The "line
            // numbers" case appends to what A3 holds: on a chained target it would find the "else"
            // of the first case and give "elsesixty".
            RunMacroOnWorkbook(source, target, library, "Adapted", "");
        } catch (const Error& e) {
            ADD_FAILURE() << e.what();
            // Without a new result the target may be absent or still hold the previous case's
            // cells, so comparing it would only add misleading failures. The remaining cases still
            // run.
            continue;
        }
        // Static procedures: Calls runs twice and n goes from 1 to 2, so A1 is 2; a local that
        // started afresh would give 1. Line numbers: the jump back to 10 repeats until x is 3, the
        // division then fails without changing x, and the handler at 100 writes 3.
        EXPECT_EQ(CellText(Office(), target, "Data", "A1"), c.a1);
        EXPECT_EQ(CellText(Office(), target, "Data", "A2"), c.a2);
        // "On 2 GoTo 50, 60" takes the second label, so "fifty" is skipped and only "sixty" is
        // written. For the Enum, Age follows Title with 2 and [_Last] gets 3, so the loop runs
        // from 1 to 3 and row 3 receives 30.
        EXPECT_EQ(CellText(Office(), target, "Data", "A3"), c.a3);
    }
}

// Valid VBA that the office's Basic does not compile, or runs otherwise, each with the cells Excel writes.
TEST_F(LibraryPreparation, TheLanguageRunsAsExcelCompilesIt)
{
    // Enum members without a value count on from the one before: fSecond is vbObjectError + 513,
    // and fMixed is 513 + 16 = 529, since &H10 is 16. The macro subtracts vbObjectError before it
    // writes, so the cells show small numbers.
    const AdaptationCase cases[] = {
        {"names qualified by the VBA library",
         "Sub Adapted()\n"
         "    ActiveSheet.Range(\"A1\").Value = VBA.Mid$(\"abcdef\", 2, 3)\n"
         "    ActiveSheet.Range(\"A2\").Value = VBA.Len(\"abcd\") & VBA.Strings.UCase(\"x\")\n"
         "    ActiveSheet.Range(\"A3\").Value = VBA.InStr(1, \"abc\", \"B\", VBA.vbTextCompare) & VBA.vbBinaryCompare\n"
         "End Sub\n",
         "bcd", "4X", "20"},
        {"Enum members set to constant expressions, and vbObjectError",
         "Public Enum Failures\n"
         "    fFirst = vbObjectError + 512\n"
         "    fSecond\n"
         "    fCompare = VBA.vbTextCompare\n"
         "    fMixed = fSecond - vbObjectError + &H10\n"
         "End Enum\n"
         "Sub Adapted()\n"
         "    ActiveSheet.Range(\"A1\").Value = fFirst - vbObjectError\n"
         "    ActiveSheet.Range(\"A2\").Value = Failures.fSecond - vbObjectError\n"
         "    On Error Resume Next\n"
         "    Err.Raise vbObjectError + 10, Description:=\"raised\"\n"
         "    ActiveSheet.Range(\"A3\").Value = fCompare & \"|\" & fMixed & \"|\" & (Err.Number - vbObjectError) & "
         "Err.Description\n"
         "End Sub\n",
         "512", "513", "1|529|10raised"},
        {"array results of a type",
         "Private Function Pair() As Variant()\n"
         "    Dim r(1) As Variant\n"
         "    r(0) = 1: r(1) = \"b\"\n"
         "    Pair = r\n"
         "End Function\n"
         "Private Function Names() _\n"
         "        As String()\n"
         "    Dim r() As String\n"
         "    ReDim r(1)\n"
         "    r(0) = \"x\": r(1) = \"y\"\n"
         "    Names = r\n"
         "End Function\n"
         "Sub Adapted()\n"
         "    Dim v As Variant, s() As String\n"
         "    v = Pair()\n"
         "    s = Names()\n"
         "    ActiveSheet.Range(\"A1\").Value = v(0) & v(1)\n"
         "    ActiveSheet.Range(\"A2\").Value = s(0) & s(1)\n"
         "    ActiveSheet.Range(\"A3\").Value = UBound(s)\n"
         "End Sub\n",
         "1b", "xy", "1"},
        {"optional parameters whose default is an Enum member",
         "Public Enum Colour\n"
         "    cRed = 1\n"
         "    cBlue = 2\n"
         "End Enum\n"
         "Private Function Pick(Optional ByVal c As Colour = Colour.cBlue) As Long\n"
         "    Pick = c\n"
         "End Function\n"
         "Private Function PickRed(Optional ByVal c As Colour = cRed, Optional ByVal d As Long = 5) As String\n"
         "    PickRed = c & d\n"
         "End Function\n"
         "Sub Adapted()\n"
         "    ActiveSheet.Range(\"A1\").Value = Pick()\n"
         "    ActiveSheet.Range(\"A2\").Value = Pick(cRed)\n"
         "    ActiveSheet.Range(\"A3\").Value = PickRed()\n"
         "End Sub\n",
         "2", "1", "15"},
        {"a Type's members named like keywords of file statements, and vbLongLong",
         "Private Type Job\n"
         "    Input As String\n"
         "    Output As String\n"
         "End Type\n"
         "Sub Adapted()\n"
         "    Dim j As Job\n"
         "    j.Input = \"in\"\n"
         "    With j\n"
         "        .Output = \"out\"\n"
         "    End With\n"
         "    ActiveSheet.Range(\"A1\").Value = j.Input & \"|\" & j.Output\n"
         "    ActiveSheet.Range(\"A2\").Value = vbLongLong\n"
         "End Sub\n",
         "in|out", "20", ""},
        {"ReDim of a Type's array member",
         "Private Type Buffer\n"
         "    Items() As Long\n"
         "End Type\n"
         "Sub Adapted()\n"
         "    Dim b As Buffer, i As Long\n"
         "    ReDim b.Items(0 To 1) As Long\n"
         "    b.Items(1) = 5\n"
         "    With b\n"
         "        For i = 1 To 2\n"
         "            ReDim Preserve .Items(0 To UBound(.Items) + 1) As Long\n"
         "        Next i\n"
         "        .Items(3) = 7\n"
         "        ActiveSheet.Range(\"A1\").Value = .Items(1) & \"|\" & .Items(3)\n"
         "        ActiveSheet.Range(\"A2\").Value = UBound(.Items)\n"
         "    End With\n"
         "End Sub\n",
         "5|7", "3", ""},
    };
    int index = 0;
    for (const AdaptationCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string library = folder.path("language" + std::to_string(++index) + ".xlsm");
        Office().createLibrary(library, {{"Language", c.code}}, LibraryFormat::Xlsm);
        try {
            RunMacroOnWorkbook(source, target, library, "Adapted", "");
        } catch (const Error& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        // In the ReDim case Items(1) is set to 5 before two ReDim Preserve statements, so the 5 in
        // "5|7" shows that the contents survive each of them.
        EXPECT_EQ(CellText(Office(), target, "Data", "A1"), c.a1);
        // The array there starts with the upper bound 1 and grows by one in each of two rounds,
        // hence 3. For the qualified names, the length 4 and the upper-case X join to "4X".
        EXPECT_EQ(CellText(Office(), target, "Data", "A2"), c.a2);
        // InStr finds "B" in "abc" at position 2 only because vbTextCompare ignores case; joined
        // with vbBinaryCompare, which is 0, that reads "20". PickRed() joins its two defaults, 1
        // and 5, to "15".
        EXPECT_EQ(CellText(Office(), target, "Data", "A3"), c.a3);
    }
}

// Modules a library holds in this order (a module named Base first, then the module Language whose macro Adapted
// writes cells of column A) and the values Excel writes.
struct ProjectCase
{
    const char* name;
    // Becomes the module Base. Its Public names are used from the other module in several cases,
    // so constants, Enums and variables have to be resolved across modules.
    std::string base;
    // Becomes the module Language, which holds the macro that is run.
    std::string code;
    const char* a1;
    const char* a2;
    const char* a3;
};

TEST_F(LibraryPreparation, StatementsAndConstantsTheOfficeParserRejectsRunAsInExcel)
{
    // Debug.Print has no visible result, but its arguments must still be evaluated: Bump() is
    // called once in the plain statement and once after Then, so Side ends at 2. In the last case
    // the bars around a text such as "|3/14|" keep the cell from turning it into a date or a
    // number.
    const ProjectCase cases[] = {
        {"Debug.Print, and calls whose arguments start with New",
         "Public Side As Long\n"
         "Public Function Bump() As Long\n"
         "    Side = Side + 1\n"
         "    Bump = Side\n"
         "End Function\n",
         "Sub Adapted()\n"
         "    Dim c As New Collection, i As Long\n"
         "    For i = 1 To 3: Debug.Print i;: Next\n"
         "    Debug.Print \"a\"; Bump(), \"b\";\n"
         "    Debug.Print\n"
         "    If i > 3 Then Debug.Print Bump(); Else Debug.Print \"never\"\n"
         "    c.Add New Collection\n"
         "    c.Item(1).Add \"inner\", \"k\"\n"
         "    If i > 0 Then c.Add New Collection, \"second\"\n"
         "    ActiveSheet.Range(\"A1\").Value = c.Count & \"|\" & c.Item(1).Item(\"k\")\n"
         "    ActiveSheet.Range(\"A2\").Value = c.Item(\"second\").Count & \"|\" & Side\n"
         "    ActiveSheet.Range(\"A3\").Value = i\n"
         "End Sub\n",
         "2|inner", "0|2", "4"},
        {"date literals with a time", "Public Const Noon As Date = #12:00:00 PM#\n",
         "Private Const Evening As Date = #6:00:00 PM#\n"
         "Sub Adapted()\n"
         "    Dim d As Date\n"
         "    d = #1/2/2003 6:00:00 PM#\n"
         "    ActiveSheet.Range(\"A1\").Value = Year(d) & \"-\" & Month(d) & \"-\" & Day(d) & \" \" & Hour(d)\n"
         "    ActiveSheet.Range(\"A2\").Value = TypeName(#6:30:00 AM#) & \"|\" & Hour(#6:30:00 AM#) & \":\" & "
         "Minute(#6:30:00 AM#)\n"
         "    ActiveSheet.Range(\"A3\").Value = Noon * 24 + Evening * 24\n"
         "End Sub\n",
         "2003-1-2 18", "Date|6:30", "30"},
        {"defaults and Const values naming VBA's constants and other modules' constants",
         "Public Enum Shade\n"
         "    shLight = 1\n"
         "    shDark\n"
         "End Enum\n"
         "Public Const Limit As Long = 10\n"
         "Public Const Twice As Long = Limit * 2\n"
         "Public Const Start As Date = #1/31/2024#\n",
         "Function Pick(Optional ByVal d As VbDayOfWeek = vbMonday, Optional ByVal s As Shade = Shade.shDark, _\n"
         "        Optional ByVal w As VbFirstWeekOfYear = VbFirstWeekOfYear.vbFirstFourDays) As String\n"
         "    Pick = d & s & w\n"
         "End Function\n"
         "Function Since(Optional ByVal t As Long = Twice) As String\n"
         "    Since = t & \"|\"\n"
         "End Function\n"
         "Sub Adapted()\n"
         "    Const Total As Long = Base.Twice + Limit\n"
         "    ActiveSheet.Range(\"A1\").Value = Pick() & Pick(vbFriday, shLight)\n"
         "    ActiveSheet.Range(\"A2\").Value = Since()\n"
         "    ActiveSheet.Range(\"A3\").Value = Total\n"
         "End Sub\n",
         "222612", "20|", "30"},
        {"a ReDim of a Type's member after Then, and names the office takes for keywords",
         "Public Const Unused As Long = 0\n",
         "Private Type Holder\n"
         "    Items() As Long\n"
         "End Type\n"
         "Private Function Compare(ByVal a As Long, ByVal b As Long) As Long\n"
         "    Compare = Sgn(a - b)\n"
         "End Function\n"
         "Sub Adapted()\n"
         "    Dim h As Holder, n As Long\n"
         "    n = 3\n"
         "    With h\n"
         "        If n > 0 Then ReDim .Items(0 To n - 1) As Long\n"
         "        .Items(2) = 7\n"
         "        ActiveSheet.Range(\"A1\").Value = UBound(.Items) & \"|\" & .Items(2)\n"
         "    End With\n"
         "    If n > 5 Then ReDim h.Items(0 To 9) As Long\n"
         "    ActiveSheet.Range(\"A2\").Value = UBound(h.Items)\n"
         "    Dim base As Long\n"
         "    base = 3\n"
         "    ActiveSheet.Range(\"A3\").Value = Compare(base, 1) & \"|\" & InStr(1, \"aB\", \"b\", "
         "Compare:=vbTextCompare)\n"
         "End Sub\n",
         "2|7", "2", "1|2"},
        {"TimeSerial with negative parts, and local names that VBA's functions are called past",
         "Public Const Unused As Long = 0\n",
         "Function Parts(ByVal d As Date) As String\n"
         "    Dim Month As Integer, Day As Integer\n"
         "    Month = VBA.Month(d): Day = VBA.DateTime.Day(d)\n"
         "    Parts = Month & \"/\" & Day\n"
         "End Function\n"
         "Sub Adapted()\n"
         "    ActiveSheet.Range(\"A1\").Value = \"|\" & Format(CDbl(TimeSerial(-1, -1, -1)), \"0.000000\") & \"|\"\n"
         "    ActiveSheet.Range(\"A2\").Value = Hour(TimeSerial(25, 0, 0)) & \"|\" & Minute(TimeSerial(6, -15, 0))\n"
         "    ActiveSheet.Range(\"A3\").Value = \"|\" & Parts(#3/14/2024#) & \"|\"\n"
         "End Sub\n",
         "|-0.042373|", "1|45", "|3/14|"},
    };
    int index = 0;
    for (const ProjectCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string library = folder.path("project" + std::to_string(++index) + ".xlsm");
        // Both modules go into one library, Base first, so that the constants and types of one can
        // be used by the other.
        Office().createLibrary(library, {{"Base", c.base}, {"Language", c.code}}, LibraryFormat::Xlsm);
        try {
            RunMacroOnWorkbook(source, target, library, "Adapted", "");
        } catch (const Error& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        // Pick() joins vbMonday, shDark and vbFirstFourDays, each of them 2, to "222";
        // Pick(vbFriday, shLight) gives 6, 1 and the default 2, so A1 is "222612". TimeSerial(-1,
        // -1, -1) is minus 3661 seconds, and 3661 / 86400 gives the 0.042373.
        EXPECT_EQ(CellText(Office(), target, "Data", "A1"), c.a1);
        // In the ReDim case n is 3, so the first ReDim sets the upper bound 2 and the one after
        // "If n > 5" must not run; if it escaped its condition, A2 would show 9. TimeSerial(25, 0,
        // 0) wraps to hour 1, and 6:00 less 15 minutes is 5:45, hence "1|45".
        EXPECT_EQ(CellText(Office(), target, "Data", "A2"), c.a2);
        // Dates count in days: noon is 0.5 and 6 PM is 0.75, so times 24 they add up to 12 + 18 =
        // 30. The total of the constants is also 30, from Twice = 10 * 2 plus Limit = 10.
        EXPECT_EQ(CellText(Office(), target, "Data", "A3"), c.a3);
    }
}

TEST_F(LibraryPreparation, ACallOfCDecFailsTheRunNamingModuleAndLine)
{
    const std::string library = folder.path("decimal.xlsm");
    Office().createLibrary(library,
                           {{"Rounding", "Sub Adapted()\n"
                                         "    On Error Resume Next\n"
                                         "    ActiveSheet.Range(\"A1\").Value = CDec(1.5) * 2\n"
                                         "    ActiveSheet.Range(\"A2\").Value = Err.Number\n"
                                         "    On Error GoTo 0\n"
                                         "    ActiveSheet.Range(\"A3\").Value = CDec(\"0.1\")\n"
                                         "End Sub\n"}},
                           LibraryFormat::Xlsm);
    EXPECT_EQ(ErrorText([&] { RunMacroOnWorkbook(source, target, library, "Adapted", ""); }),
              "CDec is not available in LibreOffice, which has no Decimal type (module Rounding, line 6)");
}

} // namespace
} // namespace zarododi::test
