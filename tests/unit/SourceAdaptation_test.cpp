/*
 * Checks how VBA module text is rewritten into forms the office's Basic parser takes, by comparing
 * whole output texts. Nearly all tests pass source to AdaptToOfficeParser, which returns the
 * adapted text with notes, or throws zarododi::Error for a module it has to refuse. What other
 * modules declare reaches it only through the ProjectConstants argument. Declarations the rewrite
 * adds follow a colon on an existing line, so the lines keep their numbers.
 * RestoreImportCommentedLines is a step of its own and is tested alone.
 */
#include "core/Error.h"
#include "vba/SourceAdaptation.h"
#include "vba/VbaSourceText.h"

#include <gtest/gtest.h>

using namespace zarododi::vba;

namespace {

// Source text and what it has to become. Equal texts mean that the rewrite must leave the source
// alone. Some rows hold a whole procedure with line breaks inside.
struct RewriteCase
{
    const char* line;
    const char* expected;
};

// The colon turns into a blank and is not cut out, so everything after it keeps its column: "If x
// Then: y" becomes "If x Then  y" with two blanks. It stays when only a comment or nothing
// follows, because the line then opens a block If, and it stays after ElseIf. Words inside strings
// and comments are never taken for statements.
TEST(SourceAdaptation, TheColonThatStartsASingleLineIfsStatementsGoes)
{
    const RewriteCase cases[] = {
        {"If x Then: y = 1", "If x Then  y = 1"},
        {"    if x = 1 then: a: b Else c", "    if x = 1 then  a: b Else c"},
        {"If x Then : y = 1", "If x Then   y = 1"},
        {"a = 1: If b Then: c", "a = 1: If b Then  c"},
        {"If a Then: If b Then: c", "If a Then  If b Then  c"},
        {"If a Then b Else If c Then: d", "If a Then b Else If c Then  d"},
        {"If s = \"Then: x\" Then: y", "If s = \"Then: x\" Then  y"},
        // nothing to adapt
        {"If x Then", "If x Then"},
        {"If x Then y: z", "If x Then y: z"},
        {"If x Then: ' only a comment", "If x Then: ' only a comment"},
        {"If x Then: Rem only a comment", "If x Then: Rem only a comment"},
        {"If x Then:", "If x Then:"},
        {"ElseIf x Then: y", "ElseIf x Then: y"},
        {"' If x Then: y", "' If x Then: y"},
        {"Rem If x Then: y", "Rem If x Then: y"},
        {"s = \"If x Then: y\"", "s = \"If x Then: y\""},
        {"Call Then1: If2 = 3", "Call Then1: If2 = 3"},
        {"Call Log(x): If y Then: z", "Call Log(x): If y Then  z"},
    };
    for (const RewriteCase& c : cases) {
        const AdaptedSource adapted = AdaptToOfficeParser(std::string(c.line) + "\n");
        EXPECT_EQ(adapted.text, std::string(c.expected) + "\n") << c.line;
        // A changed line gives one note even when two colons went, as in "If a Then: If b Then:
        // c". The conversion to std::string makes this compare the texts and not two addresses.
        EXPECT_EQ(adapted.notes.size(), std::string(c.line) == c.expected ? 0u : 1u) << c.line;
    }
}

// A Then on a continuation line is left alone. Line ends come out as a single line feed, and a
// last line without one gets it.
TEST(SourceAdaptation, LinesOfAContinuedStatementAndLineNumbersStay)
{
    const AdaptedSource adapted = AdaptToOfficeParser("If x _\n   Then: y\nSub A()\r\nIf x Then: y\r\nEnd Sub");
    EXPECT_EQ(adapted.text, "If x _\n   Then: y\nSub A()\nIf x Then  y\nEnd Sub\n");
    ASSERT_EQ(adapted.notes.size(), 1u);
    EXPECT_EQ(adapted.notes[0].line, 4);
}

// One module and its outcome. The message matters only when no adapted text is expected, so the
// other rows leave it empty.
struct ModuleCase
{
    const char* name;
    const char* source;
    const char* expected; // nullptr: refused with the message
    const char* message;
};

// The module's adapted text, or the refusal with the case's message.
void expectAdapted(const ModuleCase& c)
{
    SCOPED_TRACE(c.name);
    if (c.expected) {
        EXPECT_EQ(AdaptToOfficeParser(c.source).text, c.expected);
        return;
    }
    try {
        AdaptToOfficeParser(c.source);
        // Without this line a module that should be refused but is accepted would pass, since the
        // message is checked only in the catch block.
        ADD_FAILURE() << "no error";
    } catch (const zarododi::Error& e) {
        EXPECT_STREQ(e.what(), c.message);
    }
}

// The word Static leaves the procedure's header, and each Dim that starts a line becomes a Static
// statement. This reaches declared variables only. Without Option Explicit a name such as n can be
// used undeclared, and its value would be lost between calls, so such a module is refused unless
// the procedure uses no variables.
TEST(SourceAdaptation, StaticProceduresKeepTheirLocalsThroughStaticStatements)
{
    // An array that is resized with ReDim leaves its Dim statement and becomes a private variable
    // of the module. In ZzStatic2_a the 2 matches the line of the procedure's header, and all uses
    // in the procedure take the new name. The declaration joins the Option Explicit line after a
    // colon, so no line moves. The refusals name the header's line too, not the line of the
    // statement that causes them.
    const ModuleCase cases[] = {
        {"public static sub",
         "Option Explicit\nPublic Static Sub A()\n    Dim n As Long, s As String\n    n = n + 1\nEnd Sub\n",
         "Option Explicit\nPublic Sub A()\n    Static n As Long, s As String\n    n = n + 1\nEnd Sub\n", ""},
        {"private static function and a static property, any case",
         "option explicit\nPrivate static Function F() As Long\n  dim x\nEnd Function\nStatic Property Get P()\n"
         "Dim y As New Collection\nEnd Property\nSub Other()\n    Dim z\nEnd Sub\n",
         "option explicit\nPrivate Function F() As Long\n  Static x\nEnd Function\nProperty Get P()\n"
         "Static y As New Collection\nEnd Property\nSub Other()\n    Dim z\nEnd Sub\n",
         ""},
        {"a static procedure without variables needs no Option Explicit",
         "Static Sub A(): End Sub\nStatic Sub B()\nEnd Sub\n", "Sub A(): End Sub\nSub B()\nEnd Sub\n", ""},
        {"words in strings and comments are no statements",
         "Option Explicit\nStatic Sub A()\n    s = \"Dim ReDim\" ' ReDim\n    Rem ReDim\nEnd Sub\n",
         "Option Explicit\nSub A()\n    s = \"Dim ReDim\" ' ReDim\n    Rem ReDim\nEnd Sub\n", ""},
        {"no Option Explicit", "Sub X()\nStatic Sub A()\n    n = n + 1\nEnd Sub\n", nullptr,
         "Line 2: the local variables of this Static procedure cannot be kept between calls as Excel keeps them, "
         "because the module has no Option Explicit"},
        {"ReDim of an array a Dim declares: the array is the module's",
         "Option Explicit\nStatic Sub A()\n    Dim a() As Long, n As Long\n    ReDim Preserve a(3)\nEnd Sub\n",
         "Option Explicit: Private ZzStatic2_a() As Long\nSub A()\n    Static n As Long\n    ReDim Preserve "
         "ZzStatic2_a(3)\nEnd Sub\n",
         ""},
        {"ReDim that declares its array", "Option Explicit\nStatic Sub A()\n    ReDim a(3)\nEnd Sub\n", nullptr,
         "Line 2: the local variables of this Static procedure cannot be kept between calls as Excel keeps them, "
         "because it uses ReDim of an array that no Dim statement of it declares"},
        {"Dim after a colon", "Option Explicit\nStatic Sub A()\n    n = 1: Dim b\nEnd Sub\n", nullptr,
         "Line 2: the local variables of this Static procedure cannot be kept between calls as Excel keeps them, "
         "because a Dim statement does not start its line"},
    };
    for (const ModuleCase& c : cases)
        expectAdapted(c);
}

// A number that starts a statement becomes a label, so 10 turns into ZzLine10, and jumps to it
// follow, including each entry of an On x GoTo list. A bare number after Then or Else is a jump
// without its GoTo, which is written out. The 0 and -1 of On Error and Resume are no line numbers,
// and neither is a 20 that continues the statement of the line before.
TEST(SourceAdaptation, LineNumbersBecomeLabelsAndJumpsGoToThem)
{
    // Numbers before End If, Loop, Case and End Select give way to blanks of the same width. When
    // a procedure has line numbers and uses Erl, a local ZzErl takes its place and is set after
    // each label. For a Case line it is set after the Case, as no statement may stand between
    // Select Case and its first Case. A procedure without line numbers reads 0, as function B
    // shows.
    const ModuleCase cases[] = {
        {"labels", "Sub A()\n10 x = 1\n  20: y = 2\n30\nEnd Sub\n",
         "Sub A()\nZzLine10: x = 1\n  ZzLine20: y = 2\nZzLine30:\nEnd Sub\n", ""},
        {"jumps",
         "10 x = 1\nGoTo 10\nGoSub 10: Resume 10\nOn Error GoTo 10\nOn x GoTo 10, 10 ,10\nIf x Then 10 Else 10\n"
         "If x Then GoTo 10\n",
         "ZzLine10: x = 1\nGoTo ZzLine10\nGoSub ZzLine10: Resume ZzLine10\nOn Error GoTo ZzLine10\n"
         "On x GoTo ZzLine10, ZzLine10 ,ZzLine10\nIf x Then GoTo ZzLine10 Else GoTo ZzLine10\nIf x Then GoTo "
         "ZzLine10\n",
         ""},
        {"what is no line number stays",
         "10 x = 1\nOn Error GoTo 0\nOn Error GoTo -1\nResume Next\nResume 0\nGoTo Done\nx = _\n20\n"
         "s = \"GoTo 10\" ' GoTo 10\nx = 10\nDone:\n",
         "ZzLine10: x = 1\nOn Error GoTo 0\nOn Error GoTo -1\nResume Next\nResume 0\nGoTo Done\nx = _\n20\n"
         "s = \"GoTo 10\" ' GoTo 10\nx = 10\nDone:\n",
         ""},
        {"numbers before a block's statements, which the office takes no label before",
         "If x Then\n10 y = 1\n20 Else\n30 End If\nDo\n40: Loop\n50 End Sub\nGoTo 20\n",
         "If x Then\nZzLine10: y = 1\nZzLine20: Else\n   End If\nDo\n    Loop\nZzLine50: End Sub\nGoTo ZzLine20\n", ""},
        {"a module without line numbers may use Erl", "Sub A()\n    x = Erl\n    GoTo 10\nEnd Sub\n",
         "Sub A()\n    x = Erl\n    GoTo 10\nEnd Sub\n", ""},
        {"line numbers and Erl",
         "Sub A(a, _\n      b)\n10 x = 1 ' Erl\n20: Select Case Erl\n30 Case 1: y = Erl\n40 End Select\n50\n"
         "End Sub\nFunction B()\n    B = Erl\nEnd Function\n",
         "Sub A(a, _\n      b): Dim ZzErl As Long\nZzLine10: ZzErl = 10: x = 1 ' Erl\n"
         "ZzLine20: ZzErl = 20: Select Case ZzErl\n   Case 1: ZzErl = 30 : y = ZzErl\n"
         "   End Select: ZzErl = 40\nZzLine50: ZzErl = 50\nEnd Sub\nFunction B()\n    B = 0\nEnd Function\n",
         ""},
    };
    for (const ModuleCase& c : cases)
        expectAdapted(c);
}

// The bracketed name gets the prefix ZzEnum where it is declared and wherever it is used, with or
// without the Enum's name in front. A use keeps its own letter case, so [_LAST] becomes
// ZzEnum_LAST, which Basic takes for the same name as ZzEnum_Last. [A1] is no member and keeps its
// brackets, and strings and comments stay as they are.
TEST(SourceAdaptation, BracketedEnumMembersGetNamesWithoutBrackets)
{
    EXPECT_EQ(AdaptToOfficeParser("Public Enum Fields\n"
                                  "    [_First] = 1\n"
                                  "    Name = 1\n"
                                  "    [_Last] = 1 ' [_First]\n"
                                  "End Enum\n"
                                  "Enum Other\n"
                                  "    [Plain]\n"
                                  "End Enum\n"
                                  "Sub A()\n"
                                  "    For i = Fields.[_first] To [_LAST]: s = \"[_First]\" & [A1] & [Plain]: Next\n"
                                  "    Rem [_First]\n"
                                  "End Sub\n")
                  .text,
              "Public Enum Fields\n"
              "    ZzEnum_First = 1\n"
              "    Name = 1\n"
              "    ZzEnum_Last = 1 ' [_First]\n"
              "End Enum\n"
              "Enum Other\n"
              "    ZzEnumPlain\n"
              "End Enum\n"
              "Sub A()\n"
              "    For i = Fields.ZzEnum_first To ZzEnum_LAST: s = \"[_First]\" & [A1] & ZzEnumPlain: Next\n"
              "    Rem [_First]\n"
              "End Sub\n");
    // brackets outside of an Enum are left alone
    EXPECT_EQ(AdaptToOfficeParser("Sub A()\n    [_First] = 1\n    [B2].Value = 3\nEnd Sub\n").text,
              "Sub A()\n    [_First] = 1\n    [B2].Value = 3\nEnd Sub\n");
    // those of another module's Enum, which the office would take for Evaluate's brackets
    ProjectConstants project;
    // The new names have to be those that the Enum's own module gets, since each module is adapted
    // separately. Here [_First] matches the member "_first" in spite of its capital. [cpA] keeps
    // its brackets although it is a member, and [B2] is none.
    project.names = {"CP"};
    project.members = {{"_first", 5}, {"cpA", 6}, {"_last", 7}};
    EXPECT_EQ(AdaptToOfficeParser("Sub A()\n    n = CP.[_last] - [_First] + [cpA] + [B2]\nEnd Sub\n", project).text,
              "Sub A()\n    n = CP.ZzEnum_last - ZzEnum_First + [cpA] + [B2]\nEnd Sub\n");
}

// A String parameter left out is "" without a default; a Variant one needs the default written as "".
TEST(SourceAdaptation, NullStringDefaultsOfParametersGiveEmptyStrings)
{
    // The name is found in any letter case and on continuation lines of the header. In G the
    // statement behind the header on the same line is changed too, to "", which compares equal to
    // vbNullString. The uses in the body of F and in the Const statement stay.
    EXPECT_EQ(AdaptToOfficeParser("Public Function F(Optional s As String = vbNullString, _\n"
                                  "        Optional t As String = VBNULLSTRING) As String ' vbNullString\n"
                                  "    F = vbNullString & \"vbNullString\"\n"
                                  "End Function\n"
                                  "Private Sub G(Optional u As String = vbNullString): u = vbNullString: End Sub\n"
                                  "Sub H(Optional v As Variant = vbNullString, Optional w = vbNullString)\n"
                                  "End Sub\n"
                                  "Const Blank As String = vbNullString\n")
                  .text,
              "Public Function F(Optional s As String, _\n"
              "        Optional t As String) As String ' vbNullString\n"
              "    F = vbNullString & \"vbNullString\"\n"
              "End Function\n"
              "Private Sub G(Optional u As String): u = \"\": End Sub\n"
              "Sub H(Optional v As Variant = \"\", Optional w = \"\")\n"
              "End Sub\n"
              "Const Blank As String = vbNullString\n");
}

TEST(SourceAdaptation, LinesTheImportCommentedOutGetTheirCodeBack)
{
    // Only a line that begins with the exact marker is restored, and only the marker with the one
    // blank after it goes, so the four blanks before End Sub remain. The last line has no blank
    // after the marker's colon and stays a comment. Nothing is adapted here: Static is still in
    // the header of B.
    EXPECT_EQ(RestoreImportCommentedLines("Rem Attribute VBA_ModuleType=VBAModule\n"
                                          "Option VBASupport 1\n"
                                          "Rem removed unmatched Sub/End: Sub A(): End Sub\n"
                                          "Public Static Sub B()\n"
                                          "Rem removed unmatched Sub/End:     End Sub\n"
                                          "' Rem removed unmatched Sub/End: a comment about it\n"
                                          "Rem removed unmatched Sub/End:Sub C()"),
              "Rem Attribute VBA_ModuleType=VBAModule\n"
              "Option VBASupport 1\n"
              "Sub A(): End Sub\n"
              "Public Static Sub B()\n"
              "    End Sub\n"
              "' Rem removed unmatched Sub/End: a comment about it\n"
              "Rem removed unmatched Sub/End:Sub C()\n");
}

} // namespace

TEST(SourceAdaptation, TheLanguageExcelCompilesIsWrittenInTheOfficesForms)
{
    // A ReDim of a member with a type goes through a temporary array that is resized and then
    // assigned back. With Preserve the old content is copied in first, but only if the member
    // already holds an array. The Do loop runs at most once and does the work of an If that fits
    // on one line, even behind another If. A ReDim without a type stays, and so does one in an If
    // with an Else.
    const RewriteCase cases[] = {
        {"x = VBA.Mid$(s, 2) & VBA.Strings.Len(s)", "x = Mid$(s, 2) & Len(s)"},
        {"Set c = New VBA.Collection", "Set c = New Collection"},
        {"Function W(d)\n    Dim Month As Integer, Day(1) As Long\n    Month = VBA.Month(d): Day(0) = "
         "VBA.DateTime.Day(d)\n"
         "    W = Month + Day(0) + x.Month\nEnd Function\nFunction V(d)\n    V = Month(d)\nEnd Function",
         "Function W(d)\n    Dim ZzMonth As Integer, ZzDay(1) As Long\n    ZzMonth = Month(d): ZzDay(0) = Day(d)\n"
         "    W = ZzMonth + ZzDay(0) + x.Month\nEnd Function\nFunction V(d)\n    V = Month(d)\nEnd Function"},
        {"x = obj.VBA.Len ' VBA.Len", "x = obj.VBA.Len ' VBA.Len"},
        {"s = \"VBA.Len\"", "s = \"VBA.Len\""},
        {"Err.Raise vbObjectError + 1, Description:=\"d\"", "Err.Raise -2147221504 + 1, Description:=\"d\""},
        {"Const vbLongPtr As Long = vbLongLong", "Const vbLongPtr As Long = 20"},
        {"Function F() As String()", "Function F() As Variant"},
        {"  ReDim Preserve .Items(0 To n - 1) As Long ' grow",
         "  Dim ZzReDim1() As Long: Do While IsArray(.Items): ZzReDim1 = .Items: Exit Do: Loop: ReDim Preserve "
         "ZzReDim1(0 To n - 1): .Items = ZzReDim1 ' grow"},
        {"If n > 0 Then ReDim Preserve c.st.Buffer(0 To n) As Frame ' \"ReDim\" : x",
         "If n > 0 Then Dim ZzReDim1() As Frame: Do While IsArray(c.st.Buffer): ZzReDim1 = c.st.Buffer: Exit Do: "
         "Loop: ReDim Preserve ZzReDim1(0 To n): c.st.Buffer = ZzReDim1 ' \"ReDim\" : x"},
        {"ReDim s.Names(3) As String", "Dim ZzReDim1() As String: ReDim ZzReDim1(3): s.Names = ZzReDim1"},
        {"If n > 0 Then ReDim .Items(0 To n - 1) As Pair",
         "If n > 0 Then Dim ZzReDim1() As Pair: ReDim ZzReDim1(0 To n - 1): .Items = ZzReDim1"},
        {"If n > 0 Then ReDim .Items(n) As Pair Else x = 1", "If n > 0 Then ReDim .Items(n) As Pair Else x = 1"},
        {"ReDim names(3) As String", "ReDim names(3) As String"},
        {"ReDim .Items(3)", "ReDim .Items(3)"},
        {"Public Function G(a() As Long) As Variant() ' list", "Public Function G(a() As Long) As Variant ' list"},
        {"Function H() As Variant", "Function H() As Variant"},
        {"Sub S(a() As Long)", "Sub S(a() As Long)"},
    };
    // Only the text is compared here; the notes are not checked.
    for (const RewriteCase& c : cases) {
        const AdaptedSource adapted = AdaptToOfficeParser(std::string(c.line) + "\n");
        EXPECT_EQ(adapted.text, std::string(c.expected) + "\n") << c.line;
    }
}

// Members are worked out in order. With vbObjectError as -2147221504, a is -2147220992 and the
// unassigned b is one more, so d is 1 + 16 = 17.
TEST(SourceAdaptation, EnumValuesAndDefaultsNamingMembersAreWrittenAsNumbers)
{
    // The value of SomeFunction() cannot be worked out from the text, so f keeps its expression.
    // The member g counts on from it and is just as unknown, which is why the default of w keeps
    // its name while E.d and c turn into numbers.
    const std::string source = "Enum E\n"
                               "    a = vbObjectError + 512\n"
                               "    b\n"
                               "    c = VBA.vbTextCompare\n"
                               "    d = b - a + &H10\n"
                               "    e = -3\n"
                               "    f = SomeFunction()\n"
                               "    g\n"
                               "End Enum\n"
                               "Sub S(Optional x As E = E.d, Optional y As E = c, Optional z As Long = 7, _\n"
                               "      Optional w As E = g)\n"
                               "End Sub\n";
    // b and g stay without a value, since the Enum goes on counting by itself. Defaults that are
    // already numbers, such as 7, are not touched.
    const std::string expected = "Enum E\n"
                                 "    a = -2147220992\n"
                                 "    b\n"
                                 "    c = 1\n"
                                 "    d = 17\n"
                                 "    e = -3\n"
                                 "    f = SomeFunction()\n"
                                 "    g\n"
                                 "End Enum\n"
                                 "Sub S(Optional x As E = 17, Optional y As E = 1, Optional z As Long = 7, _\n"
                                 "      Optional w As E = g)\n"
                                 "End Sub\n";
    EXPECT_EQ(AdaptToOfficeParser(source).text, expected);
}

// The line is turned into a comment and not removed, so the lines after it keep their numbers. The
// Attribute line at the top of the module, outside of any procedure, stays.
TEST(SourceAdaptation, AttributeLinesInsideProceduresBecomeComments)
{
    const AdaptedSource adapted = AdaptToOfficeParser("Attribute VB_Name = \"M\"\n"
                                                      "Public Property Get Item(i As Long) As Variant\n"
                                                      "Attribute Item.VB_UserMemId = 0\n"
                                                      "    Item = i\n"
                                                      "End Property\n");
    EXPECT_EQ(adapted.text, "Attribute VB_Name = \"M\"\n"
                            "Public Property Get Item(i As Long) As Variant\n"
                            "' Attribute Item.VB_UserMemId = 0\n"
                            "    Item = i\n"
                            "End Property\n");
}

TEST(SourceAdaptation, TypeMembersNamedLikeKeywordsAndConstantsTheModuleDeclaresItself)
{
    // Output and Input are also words of the Open statement. The new names are needed at the
    // declaration and at every access through a dot, including the short form inside With, or the
    // two would no longer fit together. ws.Name is left alone because the module's Type has no
    // such member, and the text "x.Output" because it is a string.
    EXPECT_EQ(AdaptToOfficeParser("Public Type Result\n    Output As String\n    Input(3) As Long\nEnd Type\n"
                                  "Sub S(r As Result)\n    r.Output = r.Input(1) & ws.Name\n"
                                  "    With r: .Output = \"x.Output\": End With\nEnd Sub\n")
                  .text,
              "Public Type Result\n    ZzOutput As String\n    ZzInput(3) As Long\nEnd Type\n"
              "Sub S(r As Result)\n    r.ZzOutput = r.ZzInput(1) & ws.Name\n"
              "    With r: .ZzOutput = \"x.Output\": End With\nEnd Sub\n");
    // a module's own constant of the name stays its own
    EXPECT_EQ(AdaptToOfficeParser("Private Const vbLongLong As Long = 20\nx = vbLongLong\n").text,
              "Private Const vbLongLong As Long = 20\nx = vbLongLong\n");
}
