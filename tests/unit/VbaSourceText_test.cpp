/*
 * Checks the functions that read VBA source as plain lines: splitting text, telling code from
 * strings and comments, and finding procedures and compiler directives. The cases start with
 * single lines and build up to whole modules, where SplitLines feeds FindProcedures. Lines and
 * columns count from 0 throughout. Many rows are near misses, such as a keyword that merely begins
 * a longer name, because these decide where a keyword ends.
 */
#include "vba/VbaSourceText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace zarododi;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Drops the positions, so that most word cases can list texts alone; one separate check covers the
// positions.
std::vector<std::string> texts(const std::vector<CodeWord>& words)
{
    std::vector<std::string> result;
    for (const CodeWord& word : words)
        result.push_back(word.text);
    return result;
}

} // namespace

TEST(VbaSourceText, SplitLinesAtEveryKindOfLineBreak)
{
    struct Case
    {
        const char* title;
        std::string text;
        std::vector<std::string> lines;
    };
    // CR LF is one break, whereas LF CR is two and leaves an empty line between them. A break at
    // the end closes the last line without starting another, so "a\r" gives one line and empty
    // text gives none.
    const Case cases[] = {
        {"empty text", "", {}},
        {"no final break", "a\r\nb", {"a", "b"}},
        {"a final break adds no line", "a\r\nb\r\n", {"a", "b"}},
        {"lone LF and lone CR", "a\nb\rc", {"a", "b", "c"}},
        {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
        {"empty lines kept", "\r\n\r\nx", {"", "", "x"}},
        {"CR at the very end", "a\r", {"a"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitLines(c.text), c.lines) << c.title;
}

TEST(VbaSourceText, LineContinuation)
{
    struct Case
    {
        std::string line;
        bool continues;
    };
    // The underscore must be the last thing on the line apart from blanks, and must follow a blank
    // or tab or stand at the very start. Without that rule a name ending in an underscore would
    // swallow the next line.
    const Case cases[] = {
        {"x = a + _", true},  {"x = a + _   ", true},
        {"x = a +\t_", true}, {"_", true},
        {"x = a_", false},   // part of a name
        {"x = a +_", false}, // no blank before
        {"x = \"_\"", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContinuesOnNextLine(c.line), c.continues) << "[" << c.line << "]";
}

TEST(VbaSourceText, LineStartsWithKeyword)
{
    struct Case
    {
        std::string line;
        std::string keyword;
        bool starts;
    };
    // Case and indent do not matter, and a blank inside the keyword stands for one or more blanks
    // or tabs. What follows must not carry the word on: "End Subtotal" and "Optional" are refused,
    // and so is "EndSub", which has no blank at all.
    const Case cases[] = {
        {"  end sub ' done", "End Sub", true},
        {"End\t Sub", "End Sub", true},
        {"End Subtotal", "End Sub", false},
        {"EndSub", "End Sub", false},
        {"Option Explicit", "Option", true},
        {"Optional x", "Option", false},
        {"Attribute VB_Name = \"M\"", "Attribute", true},
        {"Attributes = 1", "Attribute", false},
        {"End", "End Sub", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineStartsWithKeyword(c.line, c.keyword), c.starts) << "[" << c.line << "] " << c.keyword;
}

TEST(VbaSourceText, CodeWordsSkipStringsAndComments)
{
    struct Case
    {
        const char* title;
        std::string line;
        std::vector<std::string> words;
    };
    // Numbers count as words here. The inside of a bracketed name is read as words too, so ['My
    // Sheet'!A1] gives My, Sheet and A1, and its quotes do not start a comment that would hide y.
    const Case cases[] = {
        {"plain statement", "Dim n As Long", {"Dim", "n", "As", "Long"}},
        {"string contents are no words", "MsgBox \"Dim x\": y = 1", {"MsgBox", "y", "1"}},
        {"a doubled quote stays inside the string", "s = \"a \"\" ' b\" & c", {"s", "c"}},
        {"an apostrophe comment ends the code", "x = 1 ' Dim y", {"x", "1"}},
        {"Rem at the start is a comment", "  Rem Dim y", {}},
        {"Rem after a colon is a comment", "x = 1: Rem Dim y", {"x", "1"}},
        {"Rem inside a statement is a name", "x = Rem", {"x", "Rem"}},
        {"Remark is no comment", "Remark = 2", {"Remark", "2"}},
        {"an unclosed string runs to the end", "s = \"abc ' x", {"s"}},
        {"non-ASCII letters belong to names", "Größe = 1", {"Größe", "1"}},
        {"a quote in a bracketed name is no comment", "x = ['My Sheet'!A1] + y", {"x", "My", "Sheet", "A1", "y"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts(CodeWords(c.line)), c.words) << c.title;
    // Positions are columns in the untrimmed line: the indent of two puts If at 2, x at 5 and Then
    // at 7.
    EXPECT_THAT(CodeWords("  If x Then"), ElementsAre(CodeWord{2, "If"}, CodeWord{5, "x"}, CodeWord{7, "Then"}));
}

TEST(VbaSourceText, WhereTheCodeEnds)
{
    struct Case
    {
        std::string line;
        // Column where the comment begins, or the length of the line without one. Blanks before
        // the comment still belong to the code: in "x = 1 ' note" the apostrophe is at 6, so the
        // end is 6 and not 5.
        std::size_t end;
        bool codeAfterFirstColon; // CodeFollows from just after the first ":", or from the start without one
    };
    // An apostrophe inside a string, open or closed, or inside brackets does not end the code.
    // After a colon, Rem ends it but Remark does not.
    const Case cases[] = {
        {"x = 1", 5, true},
        {"x = 1 ' note", 6, true},
        {"If a Then: y = 1", 16, true},
        {"If a Then: ' note", 11, false},
        {"If a Then: Rem note", 11, false},
        {"If a Then:Remark = 1", 20, true},
        {"If a Then: \"'\"", 14, true},
        {"s = \"it's\" ' it is", 11, true},
        {"s = \"open ' string", 18, true},
        {"  ' only a comment", 2, false},
        {"x = [it's]: ' note", 12, false},
        {"x = 1: Rem", 7, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodeEnd(c.line), c.end) << "[" << c.line << "]";
        // Without a colon, find returns npos, and adding 1 wraps it around to 0, so the search
        // starts at the beginning of the line. With one, as in "If a Then: ' note", it starts at
        // 10 and meets a single blank before the comment at 11, so no code follows.
        EXPECT_EQ(CodeFollows(c.line, c.line.find(':') + 1), c.codeAfterFirstColon) << "[" << c.line << "]";
    }
    // A start beyond the end of the line is allowed and finds no code.
    EXPECT_FALSE(CodeFollows("x", 5));
}

TEST(VbaSourceText, CodeStatementsSplitAtColonsOutsideStrings)
{
    struct Case
    {
        const char* title;
        std::string line;
        std::vector<std::string> statements;
    };
    // The result has at least one statement, even for an empty line or a Rem line, so a caller can
    // read the first one. Statements keep their blanks, as in " End Sub". An apostrophe comment
    // leaves the blank before it in place, while a Rem statement after a colon vanishes with its
    // colon.
    const Case cases[] = {
        {"empty line", "", {""}},
        {"one statement", "x = 1", {"x = 1"}},
        {"several", "Sub A(): End Sub", {"Sub A()", " End Sub"}},
        {"a colon inside a string", "MsgBox \"a: b\": x = 1", {"MsgBox \"a: b\"", " x = 1"}},
        {"a named argument is no separator", "F x:=1: y = 2", {"F x:=1", " y = 2"}},
        {"a comment ends the line", "x = 1 ' a: b", {"x = 1 "}},
        {"a Rem statement ends the line", "x = 1: Rem : End Sub", {"x = 1"}},
        {"a Rem line has no code", "Rem x: y", {""}},
        {"a quote in a string is no comment", "s = \"'\": t = 1", {"s = \"'\"", " t = 1"}},
        {"a colon in a bracketed name", "x = [A1:B2]: y = 1", {"x = [A1:B2]", " y = 1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodeStatements(c.line), c.statements) << c.title;
}

TEST(VbaSourceText, ProcedureHeadings)
{
    using Heading = std::optional<ProcedureHeading>;
    struct Case
    {
        std::string line;
        Heading heading;
    };
    // Modifiers may come in any order and case, and Get or Let is not kept: both give the kind
    // Property with the name Size. A bare "Sub" is a heading with an empty name, but "Sub(1) = 2"
    // is none. The heading must open the line, so one after a colon is not found, and a Declare
    // has no body and does not count.
    const Case cases[] = {
        {"Sub A()", ProcedureHeading{ProcedureKind::Sub, "A"}},
        {"  public  static sub B (x)", ProcedureHeading{ProcedureKind::Sub, "B"}},
        {"Private Function F(a As Long) As Long", ProcedureHeading{ProcedureKind::Function, "F"}},
        {"Friend Property Get Size() As Long", ProcedureHeading{ProcedureKind::Property, "Size"}},
        {"Property Let  Size(v As Long)", ProcedureHeading{ProcedureKind::Property, "Size"}},
        {"Static Public Sub C", ProcedureHeading{ProcedureKind::Sub, "C"}},
        {"Sub\tD()", ProcedureHeading{ProcedureKind::Sub, "D"}},
        {"Sub", ProcedureHeading{ProcedureKind::Sub, ""}},
        {"Subtotal = 1", std::nullopt},
        {"Sub(1) = 2", std::nullopt},
        {"Public Declare Function GetTickCount Lib \"kernel32\" () As Long", std::nullopt},
        {"' Sub A()", std::nullopt},
        {"x = 1: Sub A()", std::nullopt},
        {"Public:Sub A()", std::nullopt},
        {"End Sub", std::nullopt},
        {"Dim s As Sub", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProcedureDeclaredBy(c.line), c.heading) << "[" << c.line << "]";
}

TEST(VbaSourceText, ProcedureEnds)
{
    using Kind = std::optional<ProcedureKind>;
    struct Case
    {
        std::string statement;
        Kind kind;
    };
    // A comment or a further statement after a colon may follow the ending, but ".x" directly
    // after it makes it something else. Blanks between the two words are free in number, yet at
    // least one is needed.
    const Case cases[] = {
        {"End Sub", ProcedureKind::Sub},
        {"  end   function ' done", ProcedureKind::Function},
        {"End Property", ProcedureKind::Property},
        {"End Sub: x = 1", ProcedureKind::Sub},
        {"End\tSub", ProcedureKind::Sub},
        {"End Subtotal", std::nullopt},
        {"EndSub", std::nullopt},
        {"End If", std::nullopt},
        {"End", std::nullopt},
        {"End Sub.x", std::nullopt},
        {"Exit Sub", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProcedureEndedBy(c.statement), c.kind) << "[" << c.statement << "]";
}

TEST(VbaSourceText, FindProcedures)
{
    struct Case
    {
        const char* title;
        std::string source;
        // Expected values hold the heading, the first and last line, both included and counted
        // from 0, and whether an ending was found.
        std::vector<VbaProcedure> procedures;
    };
    const auto sub = [](const char* name) { return ProcedureHeading{ProcedureKind::Sub, name}; };
    const Case cases[] = {
        {"none", "Option Explicit\nDim x", {}},
        {"a Sub and a Function",
         "Sub A()\nx = 1\nEnd Sub\n\nFunction F()\nEnd Function",
         {{sub("A"), 0, 2, true}, {{ProcedureKind::Function, "F"}, 4, 5, true}}},
        {"one line closes itself",
         "Sub A(): End Sub\nSub B()\nEnd Sub",
         {{sub("A"), 0, 0, true}, {sub("B"), 1, 2, true}}},
        {"an End in a comment of the first line does not close it",
         "Sub A() ' End Sub\nEnd Sub",
         {{sub("A"), 0, 1, true}}},
        {"only the End of the procedure's kind closes it", "Sub A()\nEnd Function\nEnd Sub", {{sub("A"), 0, 2, true}}},
        {"an End later in a line does not close it", "Sub A()\nx = 1: End Sub\nEnd Sub", {{sub("A"), 0, 2, true}}},
        {"an unclosed procedure runs to the end", "Sub A()\nx = 1\nSub B()", {{sub("A"), 0, 2, false}}},
        {"an unclosed one-line procedure", "Sub A()", {{sub("A"), 0, 0, false}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindProcedures(SplitLines(c.source)), c.procedures) << c.title;

    // A Sub-only search reads through a Function's lines, closed or not.
    EXPECT_THAT(FindProcedures(SplitLines("Function F()\nSub A()\nEnd Sub"), ProcedureKind::Sub),
                ElementsAre(VbaProcedure{sub("A"), 1, 2, true}));
    // The open Function is not of the wanted kind, so it is passed over instead of being reported
    // as running to the end.
    EXPECT_THAT(FindProcedures(SplitLines("Function F()\nx = 1"), ProcedureKind::Sub), IsEmpty());
}

TEST(VbaSourceText, DeclaresProcedure)
{
    // Uses CR LF breaks and holds a Sub, a Function, a Property, a commented heading and a name
    // that begins with another one's name.
    const std::string source = "Option Explicit\r\n"
                               "Private Sub Helper()\r\nEnd Sub\r\n"
                               "Public Function Total() As Long\r\nEnd Function\r\n"
                               "Property Get Size() As Long\r\nEnd Property\r\n"
                               "' Sub Commented()\r\n"
                               "Sub HelperTwo()\r\nEnd Sub\r\n";
    struct Case
    {
        const char* name;
        bool declared;
    };
    // Names are compared whole and without regard to case, so "helper" is found but "Help" is not.
    // Properties do not count as procedures here, unlike in the search by lines above, and an
    // empty name matches nothing.
    const Case cases[] = {{"Helper", true}, {"helper", true}, {"TOTAL", true},      {"HelperTwo", true},
                          {"Help", false},  {"Size", false},  {"Commented", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(DeclaresProcedure(source, c.name), c.declared) << c.name;
}

TEST(VbaSourceText, Directives)
{
    struct Case
    {
        std::string line;
        Directive directive;
        // What follows the directive's keyword, with its leading blank and any comment still in
        // it.
        std::string rest;
    };
    // Blanks may stand before and after the "#", and "#EndIf" means the same as "#End If". The
    // keyword must end there, so "#Iffy" is no directive, and "#End Sub" is none either.
    const Case cases[] = {
        {"#If Win64 Then", Directive::If, " Win64 Then"},
        {"  # if VBA7 then", Directive::If, " VBA7 then"},
        {"#ElseIf Mac Then", Directive::ElseIf, " Mac Then"},
        {"#Else ' other", Directive::Else, " ' other"},
        {"#End If", Directive::EndIf, ""},
        {"#End   If ' done", Directive::EndIf, " ' done"},
        {"#EndIf", Directive::EndIf, ""},
        {"#Const DEBUG_ON = 1", Directive::Const, " DEBUG_ON = 1"},
        {"#End Sub", Directive::None, ""},
        {"#Iffy", Directive::None, ""},
        {"If x Then", Directive::None, ""},
        {"x = 1 ' #If", Directive::None, ""},
    };
    for (const Case& c : cases) {
        std::string rest;
        EXPECT_EQ(DirectiveOf(c.line, rest), c.directive) << "[" << c.line << "]";
        // For a line without a directive the remaining text is left open, so callers should look
        // at the result before using it.
        if (c.directive != Directive::None) {
            EXPECT_EQ(rest, c.rest) << "[" << c.line << "]";
        }
    }
}
