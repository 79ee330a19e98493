// Constructs the office's Basic compiles but runs differently from Excel, run from a library with Excel's results.
#include "integration/SharedOffice.h"
#include "integration/SourceAndTarget.h"

#include "automation/RunMacroOnWorkbook.h"
#include "core/Error.h"

#include <gtest/gtest.h>

#include <string>

namespace zarododi::test {
namespace {

// One construct to check: a Basic module and the texts its macro must leave in three cells.
// GivesExcelsResult puts the code into a library, runs it on a workbook and compares the cells of
// the result. Numbers and booleans are compared as the text of their cell, not by type.
struct SemanticsCase
{
    // Doubles as the name of the test once the suite has dropped everything but letters and
    // digits, so two names must still differ without their blanks and punctuation: "a sign before
    // a power" runs as asignbeforeapower.
    const char* name;
    std::string code; // a module whose macro Run writes cells A1 to A3 of the active sheet
    // In the case about Erl this is 30: the division by zero fails in the statement numbered 30,
    // the handler at Failed runs, and Erl gives the last line number reached.
    const char* a1;
    // A boolean joined to text in Basic reads True, while a cell that holds the boolean itself
    // reads TRUE, as the time zone case expects here. In the case about Erl this is 0, because
    // Plain has no numbered line of its own although its caller has.
    const char* a2;
    // In the case about Erl this is 10: the division in Later has no number itself, so Erl keeps
    // the 10 of the line before it.
    const char* a3;
};

// The table mixes constructs that must give Excel's result with calls that must fail clearly:
// MidB(s, 2, 2) would cut characters in half and Format(t, "q") would give another result, so both
// must raise error 5 with a text naming module and line. In the power case x is 3, and the power
// binds before the sign: -x ^ 2 is -(3 ^ 2) = -9, 1 - x ^ 2 is -8, and -(x) ^ 2 * 2 is -18.
const SemanticsCase Cases[] = {
    {"arguments named after an optional parameter left out",
     "Private Function Describe(arr, Optional idx As Variant, Optional asc As Boolean = True, _\n"
     "                          Optional fill As Variant = 5) As String\n"
     "    Describe = IsMissing(idx) & \",\" & asc & \",\" & fill\n"
     "End Function\n"
     "Private Sub Sort(ByRef result As String, Optional idx As Variant, Optional asc As Boolean = True)\n"
     "    result = IsMissing(idx) & \",\" & asc\n"
     "End Sub\n"
     "Sub Run()\n"
     "    Dim r As String\n"
     "    Sort r, asc:=False\n"
     "    ActiveSheet.Range(\"A1\").Value = r\n"
     "    ActiveSheet.Range(\"A2\").Value = Describe(1, fill:=7)\n"
     "    ActiveSheet.Range(\"A3\").Value = Describe(asc:=False, arr:=1, idx:=2)\n"
     "End Sub\n",
     "True,False", "True,True,7", "False,False,5"},
    {"defaults the office does not take",
     "Private Function Due(Optional t As Date = #1/31/2024#, Optional u As Date = #1/31/2024 6:30:00 PM#) As String\n"
     "    Due = TypeName(t) & \",\" & Format(t, \"yyyy-mm-dd\") & \",\" & Format(u, \"hh:mm\")\n"
     "End Function\n"
     "Private Function Kinds(Optional v As Variant = Empty, Optional w = Null, _\n"
     "                      Optional d As Variant = #2/1/2025#) As String\n"
     "    Kinds = TypeName(v) & \",\" & TypeName(w) & \",\" & TypeName(d) & \",\" & IsMissing(v) & \",\" & Day(d)\n"
     "End Function\n"
     "Sub Run()\n"
     "    ActiveSheet.Range(\"A1\").Value = Due() & \"|\" & Due(#3/4/2025#)\n"
     "    ActiveSheet.Range(\"A2\").Value = Kinds()\n"
     "    ActiveSheet.Range(\"A3\").Value = Kinds(1, \"x\", #3/4/2025#)\n"
     "End Sub\n",
     "Date,2024-01-31,18:30|Date,2025-03-04,18:30", "Empty,Null,Date,False,1", "Integer,String,Date,False,4"},
    {"a sign before a power",
     "Sub Run()\n"
     "    Dim x As Double: x = 3\n"
     "    ActiveSheet.Range(\"A1\").Value = -2 ^ 2\n"
     "    ActiveSheet.Range(\"A2\").Value = 1 - x ^ 2 & \"|\" & -x ^ 2 & \"|\" & 2 ^ -1\n"
     "    If -x ^ 2 < 0 Then ActiveSheet.Range(\"A3\").Value = -(x) ^ 2 * 2\n"
     "End Sub\n",
     "-4", "-8|-9|0.5", "-18"},
    {"Erl in a module that numbers its lines",
     "Sub Run()\n"
     "    Dim zero As Long, k As Long\n"
     "    On Error GoTo Failed\n"
     "10  k = 2\n"
     "20  Select Case k\n"
     "30  Case 2: ActiveSheet.Range(\"A1\").Value = 1 / zero\n"
     "40  End Select\n"
     "    Exit Sub\n"
     "Failed:\n"
     "    ActiveSheet.Range(\"A1\").Value = Erl\n"
     "    ActiveSheet.Range(\"A2\").Value = Plain()\n"
     "    ActiveSheet.Range(\"A3\").Value = Later()\n"
     "End Sub\n"
     "Function Plain() As Long\n"
     "    Dim zero As Long\n"
     "    On Error Resume Next\n"
     "    Plain = 1 / zero\n"
     "    Plain = Erl\n"
     "End Function\n"
     "Function Later() As Long\n"
     "    Dim zero As Long\n"
     "    On Error GoTo Failed\n"
     "10  zero = 0\n"
     "    Later = 1 / zero\n"
     "    Exit Function\n"
     "Failed:\n"
     "    Later = Erl\n"
     "End Function\n",
     "30", "0", "10"},
    {"byte functions on text",
     "Sub Run()\n"
     "    Dim s As String, b() As Byte\n"
     "    s = \"abcdef\": b = s\n"
     "    ActiveSheet.Range(\"A1\").Value = MidB$(s, 3, 4) & \"|\" & MidB(s, 11) & \"|\" & LeftB(s, 4) & \"|\" & "
     "RightB$(s, 2) & \"|\" & MidB(s, 1, 99)\n"
     "    ActiveSheet.Range(\"A2\").Value = LenB(s) & \"|\" & LenB(\"\") & \"|\" & AscB(\"A\") & \"|\" & LenB(b)\n"
     "    On Error Resume Next\n"
     "    s = MidB(s, 2, 2)\n"
     "    ActiveSheet.Range(\"A3\").Value = Err.Number & \" \" & Err.Description\n"
     "End Sub\n",
     "bc|f|ab|f|abcdef", "12|0|65|12",
     "5 MidB would split a character into its two bytes, which LibreOffice's text cannot hold (module Semantics, line "
     "7)"},
    {"Transpose of a list",
     "Sub Run()\n"
     "    Dim t As Variant, r As Variant\n"
     "    t = WorksheetFunction.Transpose(Array(\"a\", \"b\", \"c\"))\n"
     "    ActiveSheet.Range(\"A1\").Value = LBound(t, 1) & \"-\" & UBound(t, 1) & \",\" & LBound(t, 2) & \"-\" & "
     "UBound(t, 2) & \",\" & t(2, 1)\n"
     "    ActiveSheet.Range(\"B1:B3\").Value = t\n"
     "    ActiveSheet.Range(\"A2\").Value = ActiveSheet.Range(\"B3\").Value\n"
     "    r = Application.WorksheetFunction.Transpose(ActiveSheet.Range(\"B1:B3\").Value)\n"
     "    t = Application.Transpose(Array(1, 2))\n"
     "    ActiveSheet.Range(\"A3\").Value = r(1) & r(3) & t(2, 1)\n"
     "End Sub\n",
     "1-3,1-1,b", "c", "ac2"},
    {"date codes of Format",
     "Sub Run()\n"
     "    Dim t As Date: t = DateSerial(2004, 5, 6) + TimeSerial(19, 8, 9)\n"
     "    ActiveSheet.Range(\"A1\").Value = Format(t, \"yyyymmddhhnnss\") & \"|\" & Format$(t, \"hh:nn\") & \"|\" & "
     "Format(t, \"nn:ss\") & \"|\" & Format(t, \"h:n \"\"n\"\"\")\n"
     "    ActiveSheet.Range(\"A2\").Value = Format(1234.5, \"#,##0.00\") & \"|\" & Format(t, \"yy-mm-dd\") & \"|\" & "
     "Format(\"ab\")\n"
     "    On Error Resume Next\n"
     "    ActiveSheet.Range(\"A3\").Value = Format(t, \"q\")\n"
     "    ActiveSheet.Range(\"A3\").Value = Err.Number & \" \" & Err.Description\n"
     "End Sub\n",
     "20040506190809|19:08|08:09|19:8 n", "1,234.50|04-05-06|ab",
     "5 The Format code \"q\" of \"q\" gives another result in LibreOffice (module Semantics, line 6)"},
    {"workbooks counted in the order they were opened",
     "Sub Run()\n"
     "    Dim w As Workbook, names As String\n"
     "    For Each w In Workbooks\n"
     "        names = names & w.Name & \",\"\n"
     "    Next w\n"
     "    ActiveSheet.Range(\"A1\").Value = Workbooks(1).Name & \",\" & Application.Workbooks.Item(2).Name\n"
     "    ActiveSheet.Range(\"A2\").Value = names\n"
     "    ActiveSheet.Range(\"A3\").Value = Workbooks(\"source.xlsx\").Name & Workbooks.Count\n"
     "End Sub\n",
     "semantics.xlsm,source.xlsx", "semantics.xlsm,source.xlsx,", "source.xlsx2"},
    {"members of a Variant that holds no object",
     "Private Function Size(ByVal v As Variant) As String\n"
     "    If IsObject(v) Then\n"
     "        Size = \"n\" & v.Count\n"
     "    Else\n"
     "        Size = \"v\" & v\n"
     "    End If\n"
     "End Function\n"
     "Sub Run()\n"
     "    Dim c As New Collection, o\n"
     "    c.Add 1: c.Add 2\n"
     "    ActiveSheet.Range(\"A1\").Value = Size(c) & Size(7)\n"
     "    o = 5\n"
     "    If IsObject(o) Then o.Add 1\n"
     "    ActiveSheet.Range(\"A2\").Value = o\n"
     "    Set o = c\n"
     "    ActiveSheet.Range(\"A3\").Value = o.Count & o.Item(2)\n"
     "End Sub\n",
     "n2v7", "5", "22"},
    {"members of a function's result inside the function",
     "Private Function Pair(ByVal first As String) As Collection\n"
     "    Set Pair = New Collection\n"
     "    Pair.Add first\n"
     "    Pair.Add first & Pair.Count\n"
     "End Function\n"
     "Sub Run()\n"
     "    ActiveSheet.Range(\"A1\").Value = Pair(\"a\").Item(2)\n"
     "    ActiveSheet.Range(\"A2\").Value = Pair(\"b\").Count\n"
     "End Sub\n",
     "a1", "2", ""},
    {"kernel32's time zone functions and a function's result of a user-defined type",
     "Private Type SYSTEMTIME\n"
     "    wYear As Integer\n    wMonth As Integer\n    wDayOfWeek As Integer\n    wDay As Integer\n"
     "    wHour As Integer\n    wMinute As Integer\n    wSecond As Integer\n    wMilliseconds As Integer\n"
     "End Type\n"
     "Private Type TIME_ZONE_INFORMATION\n"
     "    Bias As Long\n    StandardName(0 To 31) As Integer\n    StandardDate As SYSTEMTIME\n"
     "    StandardBias As Long\n    DaylightName(0 To 31) As Integer\n    DaylightDate As SYSTEMTIME\n"
     "    DaylightBias As Long\n"
     "End Type\n"
     "Private Declare PtrSafe Function GetZone Lib \"kernel32\" Alias \"GetTimeZoneInformation\" _\n"
     "    (zone As TIME_ZONE_INFORMATION) As Long\n"
     "Private Declare PtrSafe Function ToLocal Lib \"kernel32\" Alias \"SystemTimeToTzSpecificLocalTime\" _\n"
     "    (zone As TIME_ZONE_INFORMATION, universal As SYSTEMTIME, local As SYSTEMTIME) As Long\n"
     "Private Declare PtrSafe Function ToUniversal Lib \"kernel32\" Alias \"TzSpecificLocalTimeToSystemTime\" _\n"
     "    (zone As TIME_ZONE_INFORMATION, local As SYSTEMTIME, universal As SYSTEMTIME) As Long\n"
     "Private Function ToTime(ByVal d As Date) As SYSTEMTIME\n"
     "    ToTime.wYear = Year(d): ToTime.wMonth = Month(d): ToTime.wDay = Day(d)\n"
     "    ToTime.wHour = Hour(d): ToTime.wMinute = Minute(d): ToTime.wSecond = Second(d)\n"
     "End Function\n"
     "Private Function ToDate(t As SYSTEMTIME) As Date\n"
     "    ToDate = DateSerial(t.wYear, t.wMonth, t.wDay) + TimeSerial(t.wHour, t.wMinute, t.wSecond)\n"
     "End Function\n"
     "Sub Run()\n"
     "    Dim zone As TIME_ZONE_INFORMATION, here As SYSTEMTIME, back As SYSTEMTIME, universal As Date\n"
     "    universal = DateSerial(2004, 5, 6) + TimeSerial(19, 8, 9)\n"
     "    GetZone zone\n"
     "    ToLocal zone, ToTime(universal), here\n"
     "    ToUniversal zone, here, back\n"
     "    ActiveSheet.Range(\"A1\").Value = (ToDate(back) = universal) & \",\" & ToTime(universal).wMonth\n"
     "    ActiveSheet.Range(\"A2\").Value = (DateDiff(\"n\", ToDate(here), universal) = zone.Bias)\n"
     "    ActiveSheet.Range(\"A3\").Value = here.wDayOfWeek\n"
     "End Sub\n",
     "True,5", "TRUE", "4"},
};

// Gives the suite its name and parameter type. The base must supply folder, source and target,
// which the test uses without declaring them, and it wraps TestWithParam so that GetParam is
// available in the body.
class LanguageSemantics : public SourceAndTarget<::testing::TestWithParam<SemanticsCase>>
{
};

// Runs once per row of Cases. The order is fixed: the library must exist before the macro runs,
// and the target is read after the run has ended without an Error.
TEST_P(LanguageSemantics, GivesExcelsResult)
{
    const SemanticsCase& c = GetParam();
    // The file name is part of the expected results: the case that lists the open workbooks
    // expects semantics.xlsm first and source.xlsx second, so renaming this file breaks it.
    const std::string library = folder.path("semantics.xlsm");
    // The module must be called Semantics, because two cases expect error texts with "module
    // Semantics" in them.
    Office().createLibrary(library, {{"Semantics", c.code}}, LibraryFormat::Xlsm);
    try {
        // The cases about failing calls trap the error in Basic with On Error Resume Next and
        // write it into A3, so even for them this call must return without throwing.
        RunMacroOnWorkbook(source, target, library, "Run", "");
    } catch (const Error& e) {
        // Leaves the test with the message of the Error, so the comparisons don't run on a target
        // that may not have been written.
        FAIL() << e.what();
    }
    // The macro writes to ActiveSheet but the result is read from Data, so the source must open
    // with Data active. EXPECT instead of ASSERT lets one run show the mismatches of all three
    // cells.
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), c.a1);
    EXPECT_EQ(CellText(Office(), target, "Data", "A2"), c.a2);
    EXPECT_EQ(CellText(Office(), target, "Data", "A3"), c.a3);
}

// GoogleTest accepts only letters, digits and underscores in these names and refuses duplicates,
// so the generator reduces the description of the case to what is allowed.
INSTANTIATE_TEST_SUITE_P(Constructs, LanguageSemantics, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<SemanticsCase>& info) {
                             std::string name;
                             // The cast to unsigned char keeps isalnum defined where char is
                             // signed and a character lies outside ASCII.
                             for (const char c : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

} // namespace
} // namespace zarododi::test
