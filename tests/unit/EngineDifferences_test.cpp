/*
 * Checks the notes made about VBA code that behaves differently in the LibreOffice engine than in
 * Excel: DLL calls, COM objects, the macro's own saves and Class_Terminate with WithEvents
 * variables. Each case gives a module's source and the complete list of expected notes, and one
 * parameterized test compares the two. The message endings shared by many cases are constants,
 * which the cases join to the part that names the construct.
 */
#include "libraries/EngineDifferences.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zarododi {

// Lies outside the unnamed namespace so that GoogleTest finds it by argument-dependent lookup in
// the namespace of ModuleNote, also when it prints a vector of notes.
void PrintTo(const ModuleNote& note, std::ostream* out)
{
    *out << "line " << note.line << ": " << note.text;
}

namespace {

// Begins with the closing quote of the DLL's name, so a case writes the opening quote and the name
// itself: \"kernel32 followed by this gives the full text.
const char* const NoDll = "\": the LibreOffice engine cannot call Windows DLLs";
// Follows a construct whose class name is known from the source, as in
// CreateObject(\"WScript.Shell\") or New WinHttp.WinHttpRequest.
const char* const NoCom = ": Windows COM classes are not available to the LibreOffice engine";
// Follows the bare function name, for a CreateObject whose class is only known at run time and for
// GetObject.
const char* const NoComObject = ": Windows COM objects are not available to the LibreOffice engine";
// Follows the method's name alone; the workbook the macro saves is not part of the note.
const char* const OwnSave = ": the macro saves a workbook itself, besides the result the tool saves";
// A complete message, as the note names no other part of the source. It is expected on the line of
// the Sub, not on that of the WithEvents variable.
const char* const Terminate = "Class_Terminate of a class with WithEvents variables: the LibreOffice engine keeps the "
                              "object alive while one of them is connected, so it runs later than in Excel or not at "
                              "all";

struct DifferenceCase
{
    const char* what;
    std::string module;
    // A note holds the line, the text, the class name if the source gives one, and two flags. In
    // the cases the first flag is true for a class the LibreOffice engine provides, and the second
    // for what it cannot do. Both are false for saves and Class_Terminate, which only behave
    // differently. A flag left out takes its default.
    std::vector<ModuleNote> expected;
};

// Names a case by its description in the test listing (the default printer shows the object's bytes).
void PrintTo(const DifferenceCase& c, std::ostream* out)
{
    *out << c.what;
}

// Has no state of its own; it only ties the cases to the test.
class EngineDifferences : public ::testing::TestWithParam<DifferenceCase>
{
};

TEST_P(EngineDifferences, FindsEachConstructOnItsLine)
{
    // The whole vectors are compared, so a missing note, an additional one or a different order
    // fails as well as a wrong text. Cases with an empty list prove that nothing is reported.
    EXPECT_EQ(FindEngineDifferences(GetParam().module), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineDifferences,
    ::testing::Values(
        DifferenceCase{"plain code", "Sub A()\n    Range(\"A1\").Value = 1\nEnd Sub\n", {}},
        DifferenceCase{"an empty module", "", {}},
        // Directives are resolved by the engine, which reports them itself; only the branches 64-bit Excel on
        // Windows compiles count here.
        DifferenceCase{"directives, indented or not, in any letter case, are no statements",
                       "#Const Debugging = 1\n  #If Win64 Then\nDeclare PtrSafe Function F Lib \"user32\" () As Long\n"
                       "  #else\nDeclare Function F Lib \"user32\" () As Long\n  #END IF\n",
                       {{3, std::string("Declare of F in the DLL \"user32") + NoDll, "", false, true}}},
        DifferenceCase{
            "a branch that is not compiled holds nothing to note",
            "#If Mac Then\nPrivate Declare PtrSafe Function popen Lib \"/usr/lib/libc.dylib\" () As LongPtr\n"
            "Set o = CreateObject(\"Mac.Thing\")\n#Else\nSet d = CreateObject(\"Scripting.Dictionary\")\n"
            "#End If\n",
            {{5, "CreateObject(\"Scripting.Dictionary\"): provided by the LibreOffice engine", "Scripting.Dictionary",
              true, false}}},
        DifferenceCase{"a Mac library is named as one",
                       "Private Declare PtrSafe Function popen Lib \"/usr/lib/libc.dylib\" () As LongPtr\n"
                       "Private Declare Function iconv Lib \"libiconv.dylib\" () As Long\n",
                       {{1,
                         "Declare of popen in the Mac library \"/usr/lib/libc.dylib\": the LibreOffice engine "
                         "cannot call Mac libraries",
                         "", false, true},
                        {2,
                         "Declare of iconv in the Mac library \"libiconv.dylib\": the LibreOffice engine cannot "
                         "call Mac libraries",
                         "", false, true}}},
        DifferenceCase{
            "a date literal and a file number are no directives", "d = #1/1/2000#\nPrint #1, \"x\"\n#Region\n", {}},
        DifferenceCase{"Declare, public or private, PtrSafe or not",
                       "Private Declare PtrSafe Function GetTickCount Lib \"kernel32\" () As Long\n"
                       "Declare Sub Sleep Lib \"kernel32.dll\" (ByVal ms As Long)\n",
                       {{1, std::string("Declare of GetTickCount in the DLL \"kernel32") + NoDll, "", false, true},
                        {2, std::string("Declare of Sleep in the DLL \"kernel32.dll") + NoDll, "", false, true}}},
        DifferenceCase{"a Declare continued over lines is noted where it starts",
                       "\nPublic Declare Function FindWindow _\n    Lib \"user32\" Alias \"FindWindowA\" _\n"
                       "    (ByVal c As String, ByVal w As String) As Long\n",
                       {{2, std::string("Declare of FindWindow in the DLL \"user32") + NoDll, "", false, true}}},
        DifferenceCase{
            "CreateObject with a class name, with and without parentheses, and VBA-qualified",
            "Set d = CreateObject(\"Scripting.Dictionary\")\nSet s = VBA.CreateObject(\"WScript.Shell\")\n"
            "Set c = createobject (\"ADODB.Connection\")\n",
            {{1, "CreateObject(\"Scripting.Dictionary\"): provided by the LibreOffice engine", "Scripting.Dictionary",
              true},
             {2, std::string("CreateObject(\"WScript.Shell\")") + NoCom, "WScript.Shell", false, true},
             {3, std::string("createobject(\"ADODB.Connection\")") + NoCom, "ADODB.Connection", false, true}}},
        DifferenceCase{"CreateObject of a class named at run time, and GetObject",
                       "Set o = CreateObject(progId)\nSet x = GetObject(, \"Excel.Application\")\n",
                       {{1, std::string("CreateObject") + NoComObject, "", false, true},
                        {2, std::string("GetObject") + NoComObject, "", false, true}}},
        DifferenceCase{"a member named like the functions is another object's own",
                       "Set o = Factory.CreateObject(\"x\")\nx = obj.GetObject\n",
                       {}},
        DifferenceCase{"comments, Rem and strings never count",
                       "' Set d = CreateObject(\"Scripting.Dictionary\")\nRem ActiveWorkbook.Save\n"
                       "x = 1 ' Declare Function F Lib \"user32\" ()\nMsgBox \"ActiveWorkbook.SaveAs and #If\"\n"
                       "    ' #If Win64 Then\n",
                       {}},
        DifferenceCase{"a comment continued with \" _\" goes on over the next line",
                       "' first _\n  Set d = CreateObject(\"Scripting.Dictionary\")\n#If Mac Then ' x _\n#End If\n",
                       {}},
        DifferenceCase{"a macro's own Save, SaveAs and SaveCopyAs; Saved is no save",
                       "ActiveWorkbook.Save\nwb.SaveAs Filename:=\"x.xlsx\", FileFormat:=51\n"
                       "ThisWorkbook.SaveCopyAs \"c.xlsm\": ActiveWorkbook.Saved = True\nSave = 1\n",
                       {{1, std::string("Save") + OwnSave, "", false, false},
                        {2, std::string("SaveAs") + OwnSave, "", false, false},
                        {3, std::string("SaveCopyAs") + OwnSave, "", false, false}}},
        DifferenceCase{
            "statements after a colon and lines ending CR LF or CR",
            "x = 1: ActiveWorkbook.Save\r\ny = 2\rSet d = CreateObject(\"MSXML2.DOMDocument\")\r\n",
            {{1, std::string("Save") + OwnSave, "", false, false},
             {3, std::string("CreateObject(\"MSXML2.DOMDocument\")") + NoCom, "MSXML2.DOMDocument", false, true}}},
        DifferenceCase{
            "a string with doubled quotes ends where it ends",
            "s = \"say \"\"hi\"\"\": Set o = CreateObject(\"Outlook.Application\")\n",
            {{1, std::string("CreateObject(\"Outlook.Application\")") + NoCom, "Outlook.Application", false, true}}},
        DifferenceCase{
            "New of a Windows class with its library; Excel's own classes and the project's are no such",
            "Dim d As New Scripting.Dictionary\nSet h = New WinHttp.WinHttpRequest\n"
            "Set c = New Collection\nSet w = New Excel.Workbook\nSet x = New Class1\n",
            {{1, "New Scripting.Dictionary: provided by the LibreOffice engine", "Scripting.Dictionary", true},
             {2, std::string("New WinHttp.WinHttpRequest") + NoCom, "WinHttp.WinHttpRequest", false, true}}},
        DifferenceCase{"Class_Terminate of a class with WithEvents variables, which a connection keeps alive",
                       "Private other As Long, WithEvents source As Counter\n"
                       "Private Sub Class_Terminate()\n    Set source = Nothing\nEnd Sub\n",
                       {{2, Terminate, "", false, false}}},
        DifferenceCase{"Class_Terminate of a class with WithEvents variables that does more than release its members, "
                       "which the preparation refuses",
                       "Private WithEvents source As Counter\n"
                       "Private Sub Class_Terminate()\n    Report.Closed Name\nEnd Sub\n",
                       {}},
        DifferenceCase{"Class_Terminate of a class whose WithEvents are only in a comment and a string",
                       "Private source As Counter ' WithEvents\nPrivate Sub Class_Terminate()\nEnd Sub\n"
                       "Dim s As String: s = \"Dim WithEvents x As C\"\n",
                       {}}));

} // namespace
} // namespace zarododi
