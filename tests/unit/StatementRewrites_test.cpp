/*
 * Feeds small pieces of VBA source to AdaptToOfficeParser and compares the returned text,
 * character by character in nearly every test, with what the LibreOffice engine should be given.
 * Tables pair a source with its expected result, and entries whose two texts are equal pin down
 * what must stay untouched. Where other modules matter, a ProjectConstants value is filled by hand
 * or by PublicConstantsOf and passed as the second argument. Sources that cannot be adapted must
 * end in a zarododi::Error with an exact message and line number. The tests share no state, so
 * they can run in any order.
 */
#include "core/Error.h"
#include "vba/SourceAdaptation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace zarododi::vba;

namespace {

// One table entry: the VBA text put in and the text that must come out. Both members point at
// string literals, which live as long as the program, so nothing is copied or freed.
struct RewriteCase
{
    const char* source;
    // Blanks count in the comparison, so gaps left by removed separators have to be spelled out,
    // as the two blanks in "Call Array(  a, b,  c)".
    const char* expected;
};

// Runs a table given as a half-open range: end points one past the last entry and is never read.
// It adapts each source without project constants, so tests that need a ProjectConstants argument
// have their own loop.
void expectRewrites(const RewriteCase* begin, const RewriteCase* end)
{
    for (const RewriteCase* c = begin; c != end; ++c) {
        const AdaptedSource adapted = AdaptToOfficeParser(c->source);
        // EXPECT rather than ASSERT lets the remaining entries run after a mismatch, and the
        // streamed source tells which entry failed.
        EXPECT_EQ(adapted.text, c->expected) << c->source;
        // a rewrite keeps every line where it was
        EXPECT_EQ(std::count(adapted.text.begin(), adapted.text.end(), '\n'),
                  std::count(c->expected, c->expected + std::strlen(c->expected), '\n'))
            << c->source;
    }
}

// Debug.Print becomes a call of Array, which takes any number of arguments, so expressions with
// side effects such as a(i) still run. Semicolons and commas both end up as single commas, while
// leading, doubled and trailing ones vanish: "; a;; b, , c" leaves the three arguments a, b and c.
// Without arguments the statement disappears, but its colon stays so that the neighbouring
// statements remain separated. Separators inside f(b, c) or a string belong to the expression and
// are kept.
TEST(StatementRewrites, DebugPrintEvaluatesItsExpressionsAndPrintsNothing)
{
    const RewriteCase cases[] = {
        {"For i = 1 To 3: Debug.Print a(i);: Next\n", "For i = 1 To 3: Call Array( a(i)): Next\n"},
        {"Debug.Print \"a;b\"; x; ' c; d\n", "Call Array( \"a;b\", x) ' c; d\n"},
        {"debug . print a; _\n    f(b, c);\n", "Call Array( a, _\n    f(b, c))\n"},
        {"Debug.Print ; a;; b, , c\n", "Call Array(  a, b,  c)\n"},
        {"If x Then Debug.Print a; Else Print #1, b;\n", "If x Then Call Array( a) Else Print #1, b;\n"},
        {"    Debug.Print\n", "    \n"},
        {"For i = 1 To 3: Debug.Print: Next ' blank lines\n", "For i = 1 To 3: : Next ' blank lines\n"},
        // nothing to rewrite: file output keeps its separators, as do strings and comments
        {"Print #1, a; b;: Close #1\n", "Print #1, a; b;: Close #1\n"},
        {"s = \"Debug.Print a;\" ' Debug.Print a;\n", "s = \"Debug.Print a;\" ' Debug.Print a;\n"},
        {"Rem Debug.Print a;\n", "Rem Debug.Print a;\n"},
        {"obj.Debug.Print a\n", "obj.Debug.Print a\n"},
    };
    expectRewrites(std::begin(cases), std::end(cases));
}

// The trigger is New at the start of the first argument: c.Add "k", New Collection stays as it is.
// The opening parenthesis goes directly after the called name, before a line continuation, and the
// closing one after the last argument but before a comment or Else. Declarations with As New, Set
// assignments and calls that already have parentheses contain New as well and must not be taken
// for such calls.
TEST(StatementRewrites, CallsWhoseArgumentsStartWithNewGetCallAndParentheses)
{
    const RewriteCase cases[] = {
        {"    c.Add New Collection\n", "    Call c.Add(New Collection)\n"},
        {"json(\"e\").Add New Dictionary, \"k\" ' note\n", "Call json(\"e\").Add(New Dictionary, \"k\") ' note\n"},
        {"With x: .Items(1).Add New Collection: End With\n", "With x: Call .Items(1).Add(New Collection): End With\n"},
        {"c.Add _\n    New Collection, _\n    \"k\"\n", "Call c.Add( _\n    New Collection, _\n    \"k\")\n"},
        {"If a Then c.Add New Collection Else d.Add New Dictionary\n",
         "If a Then Call c.Add(New Collection) Else Call d.Add(New Dictionary)\n"},
        {"Register New Handler\n", "Call Register(New Handler)\n"},
        // nothing to rewrite
        {"Set c = New Collection\n", "Set c = New Collection\n"},
        {"Dim c As New Collection, d As New Dictionary\n", "Dim c As New Collection, d As New Dictionary\n"},
        {"ReDim a(3) As New Collection\n", "ReDim a(3) As New Collection\n"},
        {"Private m As New Collection\n", "Private m As New Collection\n"},
        {"c.Add \"k\", New Collection\n", "c.Add \"k\", New Collection\n"},
        {"Call c.Add(New Collection)\n", "Call c.Add(New Collection)\n"},
        {"x = f(New Collection)\n", "x = f(New Collection)\n"},
        {"s = \"c.Add New Collection\" ' c.Add New Collection\n",
         "s = \"c.Add New Collection\" ' c.Add New Collection\n"},
    };
    expectRewrites(std::begin(cases), std::end(cases));
}

// Only the statement directly before Else is changed, so in "G 5: G 6 Else G 7" just G 6 gets
// Call. "G (5)" with a blank passes a parenthesized expression, hence the doubled parentheses in
// Call G((5)), whereas Err.Raise(5) without a blank counts as a call that already has them. With
// nested Ifs, the call before the inner Else is the one rewritten.
TEST(StatementRewrites, CallsBeforeTheElseOfASingleLineIfGetCallAndParentheses)
{
    const RewriteCase cases[] = {
        {"If x < 0 Then Err.Raise REGEX_ERR Else GoTo Identity\n",
         "If x < 0 Then Call Err.Raise(REGEX_ERR) Else GoTo Identity\n"},
        {"If a Then G 5, \"x\" Else G 6 ' G 7 Else\n", "If a Then Call G(5, \"x\") Else G 6 ' G 7 Else\n"},
        {"If a Then G 5: G 6 Else G 7\n", "If a Then G 5: Call G(6) Else G 7\n"},
        {"If a Then G (5) Else G 6\n", "If a Then Call G((5)) Else G 6\n"},
        {"If a Then obj.Items(1).Add v, key:=k Else b = 1\n",
         "If a Then Call obj.Items(1).Add(v, key:=k) Else b = 1\n"},
        {"If a Then _\n    G 5 _\n    Else G 6\n", "If a Then _\n    Call G(5) _\n    Else G 6\n"},
        {"If a Then b = 1 Else If c Then G 2 Else G 3\n", "If a Then b = 1 Else If c Then Call G(2) Else G 3\n"},
        // nothing to rewrite: assignments, calls without arguments or with parentheses, Case Else, a block's Else
        {"If a Then b = 1 Else b = 2\n", "If a Then b = 1 Else b = 2\n"},
        {"If a Then c(1) = 2 Else c(1) = 3\n", "If a Then c(1) = 2 Else c(1) = 3\n"},
        {"If a Then G Else G 6\n", "If a Then G Else G 6\n"},
        {"If a Then Err.Raise(5) Else G 6\n", "If a Then Err.Raise(5) Else G 6\n"},
        {"If a Then Call G(5) Else G 6\n", "If a Then Call G(5) Else G 6\n"},
        {"If a Then GoTo A1 Else GoTo B1\n", "If a Then GoTo A1 Else GoTo B1\n"},
        {"Select Case x\nCase Else\nEnd Select\n", "Select Case x\nCase Else\nEnd Select\n"},
        {"If a Then\n    G 5\nElse\n    G 6\nEnd If\n", "If a Then\n    G 5\nElse\n    G 6\nEnd If\n"},
        {"s = \"If a Then G 5 Else G 6\" ' If a Then G 5 Else\n",
         "s = \"If a Then G 5 Else G 6\" ' If a Then G 5 Else\n"},
    };
    expectRewrites(std::begin(cases), std::end(cases));
}

} // namespace

namespace {

// The numbers are VBA date serials: whole days since 1899-12-30 plus the fraction of the day, so
// noon is 0.5, 2:24 AM is 0.1 and 1/2/2003 6:00 AM is 37623.25. The form depends on the place:
// CDate(...) in expressions, a bare number in a Const, and a quoted date and time for an Optional
// parameter of type Date. An Optional Double takes the plain number, 0.75 for 6 PM. A Const
// holding a date without a time keeps its literal.
TEST(LanguageRewrites, DateLiteralsInExpressionsAndWithATimeBecomeDateValues)
{
    const RewriteCase cases[] = {
        {"d = #12:00:00 PM# + #1/2/2003#\n", "d = CDate(0.5) + CDate(37623)\n"},
        {"Select Case d: Case #1/31/2024#\n", "Select Case d: Case CDate(45322)\n"},
        {"If t < #6:00 AM# Then t = #1/2/2003 6:00 AM# ' #12:00 PM#\n",
         "If t < CDate(0.25) Then t = CDate(37623.25) ' #12:00 PM#\n"},
        {"Public Const Noon As Date = #12:00:00 PM#\n", "Public Const Noon As Date = 0.5\n"},
        {"    Const Tick As Date = -#2:24:00 AM#\n", "    Const Tick As Date = -0.1\n"},
        {"Sub S(Optional ByVal t As Date = #6:00:00 PM#)\n",
         "Sub S(Optional ByVal t As Date = \"1899-12-30 18:00:00\")\n"},
        {"Sub S(Optional ByVal t As Double = #6:00:00 PM#)\n", "Sub S(Optional ByVal t As Double = 0.75)\n"},
        // nothing to rewrite
        {"Const Due As Date = #1/31/2024#\n", "Const Due As Date = #1/31/2024#\n"},
        {"s = \"#12:00:00 PM#\"\n", "s = \"#12:00:00 PM#\"\n"},
        {"Print #1, t\n", "Print #1, t\n"},
    };
    expectRewrites(std::begin(cases), std::end(cases));
}

// Constant names are replaced by their values where a default or Const needs them: vbMonday gives
// 2, -vbSunday gives -1 and DaysPerWeek * 2 gives 14. A project Enum used as a type becomes Long,
// with or without its module name in front. Calculation is limited to whole numbers: Ratio * 2
// stays although it would be 3, because Ratio itself is 1.5.
TEST(LanguageRewrites, DefaultsAndConstsNamingConstantsOfVbaAndOtherModulesBecomeValues)
{
    // Stands for what the other modules of the project declare. An Enum type name, a module name,
    // Enum members with their values and constants with their literal text are kept in separate
    // lists.
    ProjectConstants project;
    project.names = {"DtInterval"};
    project.modules = {"Base"};
    project.members = {{"dtWeek", 6}};
    // Values are kept as VBA source text, so a date literal still goes through the date rewriting:
    // MaxDateValue arrives in a parameter default as "9999-12-31".
    project.literals = {
        {"MaxDateValue", "#12/31/9999#"}, {"NoonValue", "#12:00:00 PM#"}, {"DaysPerWeek", "7"}, {"Ratio", "1.5"}};
    const RewriteCase cases[] = {
        {"Function F(Optional ByVal d As VbDayOfWeek = vbMonday, _\n    Optional w As VbFirstWeekOfYear = "
         "VbFirstWeekOfYear.vbFirstFourDays) As Long\n",
         "Function F(Optional ByVal d As VbDayOfWeek = 2, _\n    Optional w As VbFirstWeekOfYear = 2) As Long\n"},
        {"Sub S(Optional i As DtInterval = DtInterval.dtWeek, Optional j As Long = -vbSunday)\n",
         "Sub S(Optional i As Long = 6, Optional j As Long = -1)\n"},
        {"Sub S(Optional d As Date = MaxDateValue, Optional t As Date = NoonValue)\n",
         "Sub S(Optional d As Date = \"9999-12-31\", Optional t As Date = \"1899-12-30 12:00:00\")\n"},
        {"    Const Days As Integer = DaysPerWeek * 2\n", "    Const Days As Integer = 14\n"},
        {"Const First As Long = VbFirstWeekOfYear.vbUseSystem ' system\n", "Const First As Long = 0 ' system\n"},
        {"Dim i As DtInterval, j As Base.DtInterval ' As DtInterval\n", "Dim i As Long, j As Long ' As DtInterval\n"},
        {"Function G() As DtInterval\n", "Function G() As Long\n"},
        // nothing to rewrite: not a whole number, or a name nobody declares for the project
        {"Const Half As Double = DaysPerWeek / 2\n", "Const Half As Double = DaysPerWeek / 2\n"},
        {"Const More As Double = Ratio * 2\n", "Const More As Double = Ratio * 2\n"},
        {"Const Some As Long = Unknown + 1\n", "Const Some As Long = Unknown + 1\n"},
        {"Sub S(Optional s As String = \"vbMonday\")\n", "Sub S(Optional s As String = \"vbMonday\")\n"},
    };
    for (const RewriteCase& c : cases)
        EXPECT_EQ(AdaptToOfficeParser(c.source, project).text, c.expected) << c.source;
    // a module's own constant of that name stays its own
    EXPECT_EQ(AdaptToOfficeParser("Const DaysPerWeek = 5\nConst Days = DaysPerWeek * 2\n", project).text,
              "Const DaysPerWeek = 5\nConst Days = DaysPerWeek * 2\n");
}

// Checks the collecting side: PublicConstantsOf reads one module's text, and its result, or a
// later one built on it, feeds the adaptation of other modules.
TEST(LanguageRewrites, TheProjectsConstantsAreThoseNotPrivate)
{
    // Member b has no value of its own and continues from a, so it is 3, and Sum becomes 10 + 3 =
    // 13. Half and Ratio share the expression 31 / 2, but only the one declared Long gets a value.
    // Ratio and Unknown are left out of the result instead of being stored without a value.
    const ProjectConstants project = PublicConstantsOf("Public Enum Shown\n    a = 2\n    b\nEnd Enum\n"
                                                       "Private Enum Hidden\n    c\nEnd Enum\n"
                                                       "Public Const Max As Long = 10 ' top\n"
                                                       "Private Const Min As Long = 1\n"
                                                       "Public Const Name = \"x\"\n"
                                                       "Public Const Sum As Long = Max + Shown.b\n"
                                                       "Public Const Half As Long = 31 / 2\n"
                                                       "Public Const Ratio As Double = 31 / 2\n"
                                                       "Public Const Unknown As Long = Elsewhere + 1\n");
    // The vectors are compared in order, so entries must come in the order of their declaration.
    // The private c and Min must not appear.
    EXPECT_EQ(project.members, (std::vector<std::pair<std::string, long long>>{{"a", 2}, {"b", 3}}));
    // a whole-number expression gets its value as VBA converts it (15.5 to 16, half to even)
    EXPECT_EQ(project.literals, (std::vector<std::pair<std::string, std::string>>{
                                    {"Max", "10"}, {"Name", "\"x\""}, {"Sum", "13"}, {"Half", "16"}}));
    // a later module's constants may name an earlier one's, qualified by its module or not
    ProjectConstants before = project;
    // Registers the name of the module the constants came from, which the qualified name Base.Max
    // below relies on.
    before.modules.push_back("Base");
    // Base.Max * 2 + Half is 10 * 2 + 16 = 36. The result holds just the new module's own
    // constants, not those passed in through before, so a caller has to merge them itself.
    const ProjectConstants later = PublicConstantsOf("Public Const Twice As Long = Base.Max * 2 + Half\n", before);
    EXPECT_EQ(later.literals, (std::vector<std::pair<std::string, std::string>>{{"Twice", "36"}}));
    // an Enum member may name another module's members and constants too
    EXPECT_EQ(
        AdaptToOfficeParser("Private Enum Frame\n    fFirst = -(Base.Max + b)\n    fNext\nEnd Enum\n", before).text,
        "Private Enum Frame\n    fFirst = -13\n    fNext\nEnd Enum\n");
}

} // namespace

namespace {

// The prefix Zz is put before the name and the spelling of each use is kept, so compare becomes
// Zzcompare and Compare becomes ZzCompare; VBA ignores case, so they remain one name. Declaration,
// uses and the assignment of a function's result have to change together. A name after a dot, a
// named argument before := and the words of an Option statement mean something else and stay.
TEST(LanguageRewrites, NamesTheOfficeTakesForKeywordsAreRenamed)
{
    const RewriteCase cases[] = {
        {"Dim aa As Long, compare As Long\n", "Dim aa As Long, Zzcompare As Long\n"},
        {"Private Function Compare(a, b) As Long\n    Compare = Sgn(a - b)\n",
         "Private Function ZzCompare(a, b) As Long\n    ZzCompare = Sgn(a - b)\n"},
        {"Select Case Sort.Compare(x, y): Case Compare(a, b) ' Compare\n",
         "Select Case Sort.Compare(x, y): Case ZzCompare(a, b) ' Compare\n"},
        // nothing to rewrite
        {"Option Compare Text\n", "Option Compare Text\n"},
        {"n = InStr(1, s, \"x\", Compare:=vbTextCompare)\n", "n = InStr(1, s, \"x\", Compare:=vbTextCompare)\n"},
        {"d.CompareMode = 1: s = \"Compare\"\n", "d.CompareMode = 1: s = \"Compare\"\n"},
        {"Option Base 1\n", "Option Base 1\n"},
    };
    expectRewrites(std::begin(cases), std::end(cases));
    // With a module called Base in the project, one line can use the name in two senses: the
    // parameter base is renamed, while Base before .Limit names the module and must survive.
    ProjectConstants project;
    project.modules = {"Base"};
    EXPECT_EQ(
        AdaptToOfficeParser("Function F(Optional ByVal base As Long) As Long\n    F = base + Base.Limit\n", project)
            .text,
        "Function F(Optional ByVal Zzbase As Long) As Long\n    F = Zzbase + Base.Limit\n");
}

} // namespace

namespace {

// The call is replaced by its arithmetic, hours * 3600 + minutes * 60 + seconds over the 86400
// seconds of a day: 1, 2, 3 gives 3723 / 86400. CDbl around each argument keeps the products out
// of Integer arithmetic, where 10 * 3600 would exceed 32767. Arguments are split only at the outer
// commas, so f(m, 2) stays whole. A call with two arguments or on an object such as o is left
// alone.
TEST(LanguageRewrites, TimeSerialIsWrittenAsTheTimeItGives)
{
    const RewriteCase cases[] = {
        {"t = TimeSerial(h - 1, f(m, 2), -1) + 1 ' TimeSerial(1, 2, 3)\n",
         "t = CDate((CDbl(h - 1) * 3600 + CDbl(f(m, 2)) * 60 + CDbl(-1)) / 86400) + 1 ' TimeSerial(1, 2, 3)\n"},
        {"x = VBA.TimeSerial(1, 2, 3)\n", "x = CDate((CDbl(1) * 3600 + CDbl(2) * 60 + CDbl(3)) / 86400)\n"},
        // nothing to rewrite
        {"s = \"TimeSerial(1, 2, 3)\": x = o.TimeSerial(1, 2, 3)\n",
         "s = \"TimeSerial(1, 2, 3)\": x = o.TimeSerial(1, 2, 3)\n"},
        {"x = TimeSerial(1, 2)\n", "x = TimeSerial(1, 2)\n"},
    };
    expectRewrites(std::begin(cases), std::end(cases));
    // A module that declares its own TimeSerial means that function, so neither its declaration
    // nor its calls may be replaced.
    EXPECT_EQ(AdaptToOfficeParser("Function TimeSerial(a, b, c)\nEnd Function\nx = TimeSerial(1, 2, 3)\n").text,
              "Function TimeSerial(a, b, c)\nEnd Function\nx = TimeSerial(1, 2, 3)\n");
}

} // namespace

namespace {

TEST(StaticArrays, StaticArraysAreDeclaredInTheModuleUnderANameOfTheirProcedure)
{
    const RewriteCase cases[] = {
        {"Option Explicit ' declared\n"
         "Public Enum CP\n"
         "    [_first] = 5\n"
         "\n"
         "    [_last]\n"
         "End Enum\n"
         "\n"
         "Function F(ByVal i As Long) As Boolean\n"
         "    Static arr(CP.[_first] To CP.[_last]) As Boolean, n As Long ' kept\n"
         "    arr(i) = Not arr(i): n = UBound(arr) + LBound(arr)\n"
         "    F = arr(i) Or t.arr Or G(arr:=1)\n"
         "End Function\n"
         "Sub Other()\n"
         "    Dim arr(3) As Long\n"
         "    arr(1) = 2\n"
         "End Sub\n",
         "Option Explicit ' declared\n"
         "Public Enum CP\n"
         "    ZzEnum_first = 5\n"
         "\n"
         "    ZzEnum_last\n"
         "End Enum\n"
         "Private ZzStatic8_arr(ZzEnum_first To ZzEnum_last) As Boolean\n"
         "Function F(ByVal i As Long) As Boolean\n"
         "    Static n As Long ' kept\n"
         "    ZzStatic8_arr(i) = Not ZzStatic8_arr(i): n = UBound(ZzStatic8_arr) + LBound(ZzStatic8_arr)\n"
         "    F = ZzStatic8_arr(i) Or t.arr Or G(arr:=1)\n"
         "End Function\n"
         "Sub Other()\n"
         "    Dim arr(3) As Long\n"
         "    arr(1) = 2\n"
         "End Sub\n"},
        {"' positions\n"
         "\n"
         "Sub A()\n"
         "    Static positions() As Long\n"
         "    If n = 0 Then ReDim positions(0 To 9) ' positions\n"
         "    s = \"positions\"\n"
         "End Sub\n",
         "' positions\n"
         "Private ZzStatic3_positions() As Long\n"
         "Sub A()\n"
         "    \n"
         "    If n = 0 Then ReDim ZzStatic3_positions(0 To 9) ' positions\n"
         "    s = \"positions\"\n"
         "End Sub\n"},
        // nothing to move: Static scalars, arrays of other statements
        {"Sub A()\n    Static n As Long, s As String\n    Dim a(2)\nEnd Sub\n",
         "Sub A()\n    Static n As Long, s As String\n    Dim a(2)\nEnd Sub\n"},
    };
    for (const RewriteCase& c : cases) {
        const AdaptedSource adapted = AdaptToOfficeParser(c.source);
        EXPECT_EQ(adapted.text, c.expected) << c.source;
    }
}

// Covers three reasons for refusal. A bound naming a constant local to the procedure would have no
// meaning at module level. Without an empty line or an Option statement before the first procedure
// there is no place for the declaration. When bounds name constants, an Option line is not enough
// and an empty line is required, which is why the third source fails despite its Option Explicit.
TEST(StaticArrays, ArraysThatCannotBeDeclaredInTheModuleAreRefused)
{
    const struct
    {
        const char* source;
        const char* error;
    } cases[] = {
        {"Option Explicit\nSub A()\n    Const Size As Long = 4\n    Static a(Size) As Long\nEnd Sub\n",
         "Line 4: the Static array a cannot keep its elements between calls as Excel keeps them, because its bounds "
         "name a constant of its procedure"},
        {"Sub A()\n    Static a() As Long\nEnd Sub\n",
         "Line 1: the Static arrays of the procedures cannot keep their elements between calls as Excel keeps them, "
         "because the module has no empty line before its first procedure nor an Option statement"},
        {"Option Explicit\nSub A()\n    Static a(Low To 3) As Long\nEnd Sub\n",
         "Line 2: the Static arrays of the procedures cannot keep their elements between calls as Excel keeps them, "
         "because the module has no empty line before its first procedure (the bounds name constants)"},
    };
    for (const auto& c : cases)
        try {
            // The result is ignored because the call has to throw. Reaching the next line records
            // a failure without leaving the loop, so the other sources are still tried.
            AdaptToOfficeParser(c.source);
            ADD_FAILURE() << "no error: " << c.source;
        } catch (const zarododi::Error& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
}

} // namespace

namespace {

// LSet between two Types becomes one assignment per member, paired by position and not by name:
// a1.x = b1.y, then a1.s = b1.t. They are joined by a colon on the same line, so both still depend
// on the single-line If. LSet on strings is ordinary VBA and stays, even in Strings, whose
// parameters reuse the names a1 and b1 with type String.
TEST(TypeLSet, LSetOfATypeAssignsTheTargetsMembers)
{
    const RewriteCase cases[] = {
        {"Private Type A\n    x As Long\n    s As String\nEnd Type\n"
         "Private Type B\n    y As Long\n    t As String\nEnd Type\n"
         "Sub S()\n    Dim a1 As A, b1 As B\n    If b1.y = 0 Then LSet a1 = b1 ' LSet a1 = b1\n"
         "    LSet s1 = \"text\"\nEnd Sub\nSub Strings(ByVal a1 As String, ByVal b1 As String)\n    LSet a1 = b1\nEnd "
         "Sub\n",
         "Private Type A\n    x As Long\n    s As String\nEnd Type\n"
         "Private Type B\n    y As Long\n    t As String\nEnd Type\n"
         "Sub S()\n    Dim a1 As A, b1 As B\n    If b1.y = 0 Then a1.x = b1.y: a1.s = b1.t ' LSet a1 = b1\n"
         "    LSet s1 = \"text\"\nEnd Sub\nSub Strings(ByVal a1 As String, ByVal b1 As String)\n    LSet a1 = b1\nEnd "
         "Sub\n"},
    };
    for (const RewriteCase& c : cases)
        EXPECT_EQ(AdaptToOfficeParser(c.source).text, c.expected) << c.source;
    // a Long's image read as two characters
    const std::string image = AdaptToOfficeParser("Private Type TwoChar\n    s As String * 2\nEnd Type\n"
                                                  "Private Type LongT\n    l As Long\nEnd Type\n"
                                                  "Sub S()\n    Dim st As TwoChar, lt As LongT\n    LSet st = lt\n"
                                                  "End Sub\n")
                                  .text;
    // Two characters of two bytes each fill the four bytes of a Long, so the sizes match. The
    // helper turns lt.l into a text of two characters and Mid$ takes the member's share, from
    // position 1 with length 2. Only this line and the helper's presence are checked, leaving the
    // helper's body free to change.
    EXPECT_NE(image.find("    st.s = Mid$(ZzLSetImageOf(lt.l, 2), 1, 2)\n"), std::string::npos) << image;
    EXPECT_NE(image.find("Private Function ZzLSetImageOf("), std::string::npos) << image;
}

TEST(TypeLSet, TypesOfOtherLayoutsAreRefused)
{
    try {
        AdaptToOfficeParser("Private Type A\n    x As Double\nEnd Type\nPrivate Type B\n    y As Long\n    z As Long\n"
                            "End Type\nSub S()\n    Dim a1 As A, b1 As B\n    LSet a1 = b1\nEnd Sub\n");
        FAIL() << "no error";
    } catch (const zarododi::Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Line 10: LSet a1 = b1 copies the memory image of one Type into another, which the LibreOffice "
                  "engine does only for Types of the same members or of Integer, Boolean, Long and fixed-length "
                  "String members of the same size");
    }
}

// The equals sign moves across the line break to stand directly before its value, and the
// continuation stays so that the line count does not change. The blanks on both sides of the old
// sign remain, hence two before the underscore. The default is also resolved to its value,
// vbTextCompare being 1. An ordinary assignment broken after its equals sign is not touched.
TEST(ParameterDefaults, AnEqualsBeforeAContinuationMovesToItsValue)
{
    const RewriteCase cases[] = {
        {"Function F(Optional ByVal c As VbCompareMethod = _\n        vbTextCompare) As Long\nEnd Function\n",
         "Function F(Optional ByVal c As VbCompareMethod  _\n        = 1) As Long\nEnd Function\n"},
        // not in a declaration
        {"x = _\n    1\n", "x = _\n    1\n"},
    };
    for (const RewriteCase& c : cases)
        EXPECT_EQ(AdaptToOfficeParser(c.source).text, c.expected) << c.source;
}

} // namespace

namespace {

// Not Not on an array variable becomes a call of ZzNotNot, which gives 1 if the array has elements
// and 0 if its upper bound lies below its lower bound, so comparisons with 0 keep working. The
// helper is added after the last line of the module, leaving earlier line numbers as they were,
// and is absent when nothing was rewritten. Both a Dim with empty parentheses and an array
// parameter count as arrays; the Long n in the same line keeps its Not Not.
TEST(ArrayAllocationTest, NotNotOfAnArrayBecomesATestForItsElements)
{
    const RewriteCase cases[] = {
        {"Sub A(ByRef b() As Long)\n    Dim a() As String, n As Long\n"
         "    If (Not Not a) = 0 Or Not Not b <> 0 Then n = Not Not n ' Not Not a\n    s = \"Not Not a\"\nEnd Sub\n",
         "Sub A(ByRef b() As Long)\n    Dim a() As String, n As Long\n"
         "    If (ZzNotNot(a)) = 0 Or ZzNotNot(b) <> 0 Then n = Not Not n ' Not Not a\n    s = \"Not Not a\"\nEnd Sub\n"
         "Private Function ZzNotNot(ByRef zzValue As Variant) As Long\n"
         "    If Not IsArray(zzValue) Then\n"
         "        ZzNotNot = Not Not zzValue\n"
         "    ElseIf UBound(zzValue) < LBound(zzValue) Then\n"
         "        ZzNotNot = 0\n"
         "    Else\n"
         "        ZzNotNot = 1\n"
         "    End If\n"
         "End Function\n"},
        // nothing to rewrite: no array, an element, a member
        {"x = Not Not n: y = Not Not a(1): z = Not Not t.a\n", "x = Not Not n: y = Not Not a(1): z = Not Not t.a\n"},
    };
    for (const RewriteCase& c : cases)
        EXPECT_EQ(AdaptToOfficeParser(c.source).text, c.expected) << c.source;
}

} // namespace
