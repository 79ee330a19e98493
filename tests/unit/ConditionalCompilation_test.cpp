/*
 * Checks the resolver that evaluates #If, #ElseIf, #Else and #Const in VBA source and blanks the
 * lines that are not compiled. Directive lines are blanked too, so the text keeps its line count.
 * The tests pass source and project arguments to ResolveConditionalCompilation and compare the
 * returned text, the notes on each directive, or the message of the Error it throws. Conditions
 * are tested through compiled, which wraps one expression in a small #If block; whole modules,
 * malformed directives and notes have tests of their own.
 */
#include "core/Error.h"
#include "vba/ConditionalCompilation.h"
#include "vba/VbaSourceText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace zarododi;
using namespace zarododi::vba;

namespace {

// True when the line between "#If <condition> Then" and "#End If" is kept.
bool compiled(const std::string& condition, const CompilationArguments& arguments = {})
{
    const ResolvedSource resolved =
        ResolveConditionalCompilation("#If " + condition + " Then\nKept\n#End If\n", arguments);
    // Both directives leave an empty line around the kept one. When the condition is false the
    // text is three line breaks, so the comparison fails.
    return resolved.text == "\nKept\n\n";
}

struct ConditionCase
{
    const char* condition;
    bool expected;
};

// Many rows are built so that a wrong precedence flips the result. "Not 1 = 2" is Not (1 = 2),
// which is true; with Not first it would compare -2 with 2. "Win64 Or Win64 And Mac" is true
// because And goes first; read from left to right it would end in And 0. "10 - 2 - 3 = 5" needs
// grouping from the left, since 10 - (2 - 3) is 11, and "-2 ^ 2 = -4" needs the power before the
// sign.
TEST(ConditionalCompilation, ConditionsAreEvaluatedAs64BitExcelOnWindows)
{
    const ConditionCase cases[] = {
        // the compiler's constants, any letter case
        {"VBA7", true},
        {"VBA6", true},
        {"Win64", true},
        {"Win32", true},
        {"Mac", false},
        {"Win16", false},
        {"WIN64", true},
        {"mac", false},
        // an undefined name is Empty
        {"Undefined", false},
        {"Not Undefined", true},
        {"Undefined = 0", true},
        {"Undefined = \"\"", true},
        // logical operators work on the bits: Not 1 is -2, which is true
        {"Not Mac", true},
        {"Not Win64", false},
        {"Not 1", true},
        {"Mac Or Win64", true},
        {"Mac And Win64", false},
        {"Win64 And VBA7", true},
        {"Win64 Xor VBA7", false},
        {"Win64 Xor Mac", true},
        {"Mac Eqv Win16", true},
        {"Mac Eqv Win64", false},
        {"Win64 Imp Mac", false},
        {"Mac Imp Win16", true},
        {"1 And 2", false},
        {"1 Or 2", true},
        // precedence: comparisons before Not, Not before And, And before Or
        {"Not 1 = 2", true},
        {"Mac And Mac Or Win64", true},
        {"Win64 Or Win64 And Mac", true},
        {"Not (Win64 Or Mac)", false},
        {"1 + 2 * 3 = 7", true},
        {"(1 + 2) * 3 = 9", true},
        {"-2 ^ 2 = -4", true},
        {"2 ^ -1 = 0.5", true},
        {"10 - 2 - 3 = 5", true},
        // arithmetic
        {"7 / 2 = 3.5", true},
        {"7 \\ 2 = 3", true},
        {"7 Mod 3 = 1", true},
        {"7.5 \\ 2 = 4", true}, // operands are rounded to even first
        {"1.5E1 = 15", true},
        {"&H10 = 16", true},
        {"&HFFFF = -1", true},
        {"&HFFFF& = 65535", true},
        {"&O17 = 15", true},
        {"0.5", true},
        {"0", false},
        // comparisons
        {"3 <> 4", true},
        {"2 <= 2", true},
        {"3 >= 4", false},
        {"3 > 4", false},
        {"3 < 4", true},
        {"True = -1", true},
        {"False", false},
        {"True", true},
        // strings
        {"\"a\" < \"b\"", true},
        {"\"abc\" = \"abc\"", true},
        {"\"abc\" = \"ABC\"", false},
        {"\"x\" & \"y\" = \"xy\"", true},
        {"\"x\" + \"y\" = \"xy\"", true},
        {"\"She said \"\"hi\"\"\" <> \"\"", true},
    };
    for (const ConditionCase& c : cases)
        EXPECT_EQ(compiled(c.condition), c.expected) << c.condition;
}

TEST(ConditionalCompilation, ProjectArgumentsAreNamesOfTheirOwn)
{
    // Values are given as text and evaluated like the right side of a #Const, so a sign or a
    // hexadecimal number works: &H0F is 15. Names match in any letter case.
    const CompilationArguments arguments = {{"Debugging", "1"}, {"Level", "-3"}, {"Mask", "&H0F"}};
    EXPECT_TRUE(compiled("Debugging", arguments));
    EXPECT_TRUE(compiled("debugging = 1", arguments));
    EXPECT_TRUE(compiled("Level = -3", arguments));
    EXPECT_TRUE(compiled("Mask = 15", arguments));
    EXPECT_FALSE(compiled("Other", arguments));
    // an argument is not a constant of the compiler
    EXPECT_FALSE(compiled("Debugging"));
    // The source has no directive at all, so the error shows that arguments are evaluated even
    // when no condition uses them.
    EXPECT_THROW(ResolveConditionalCompilation("Sub A()\n", {{"Bad", "1 +"}}), Error);
    // a module's #Const hides an argument of the same name from its line on
    EXPECT_EQ(ResolveConditionalCompilation("#If Flag Then\nproject\n#End If\n#Const Flag = 0\n#If Flag Then\n"
                                            "module\n#End If\n",
                                            {{"Flag", "1"}})
                  .text,
              "\nproject\n\n\n\n\n\n");
}

struct ModuleCase
{
    const char* name;
    // Source and expected text can be compared line by line, since a dropped line leaves its line
    // break behind.
    std::string source;
    std::string expected;
};

TEST(ConditionalCompilation, OnlyTheCompiledBranchesKeepTheirLines)
{
    // Only the first true branch of a chain is kept: in the first case VBA7 is true as well, but
    // Win64 came before it. Inside a branch that is not compiled, a nested #If must still be
    // paired with its #End If, or the outer #Else would be taken for the inner one. A directive
    // continued over two lines leaves two empty lines. After "x = _" the next line belongs to the
    // statement, so its # begins a date and not a directive. CR LF comes out as LF.
    const ModuleCase cases[] = {
        {"if, else-if chain, else",
         "#If Mac Then\nmac\n#ElseIf Win64 Then\nwin64\n#ElseIf VBA7 Then\nvba7\n#Else\nother\n#End If\nafter\n",
         "\n\n\nwin64\n\n\n\n\n\nafter\n"},
        {"else taken", "#If Mac Then\nmac\n#Else\nother\n#End If\n", "\n\n\nother\n\n"},
        {"keywords in any case and spacing, EndIf",
         "  #if mac then\nmac\n  # ELSE\nother\n#EndIf\n#IF win64 THEN\nw\n#end   if\n", "\n\n\nother\n\n\nw\n\n"},
        {"nested inside a compiled branch",
         "#If Win64 Then\nouter\n#If Mac Then\ninner mac\n#Else\ninner other\n#End If\n#End If\n",
         "\nouter\n\n\n\ninner other\n\n\n"},
        {"nested inside a branch that is not compiled",
         "#If Mac Then\n#If Win64 Then\nnever\n#Else\nnever either\n#End If\n#Else\nyes\n#End If\n",
         "\n\n\n\n\n\n\nyes\n\n"},
        {"a #Const counts from its line on",
         "#If Flag Then\nbefore\n#End If\n#Const Flag = True\n#If Flag Then\nafter\n#End If\n", "\n\n\n\n\nafter\n\n"},
        {"#Const False hides its branch", "#Const Flag = False\n#If Flag Then\nflag\n#End If\n", "\n\n\n\n"},
        {"#Const from an expression of another", "#Const A = 2\n#Const B = A * 3\n#If B = 6 Then\nsix\n#End If\n",
         "\n\n\nsix\n\n"},
        {"a #Const inside a branch that is not compiled has no effect",
         "#If Mac Then\n#Const Flag = True\n#End If\n#If Flag Then\nflag\n#End If\n", "\n\n\n\n\n\n"},
        {"a line beginning with # after a continued line is code", "x = _\n#1/2/2020#\n#If Mac Then\nmac\n#End If\n",
         "x = _\n#1/2/2020#\n\n\n\n"},
        {"a directive continued over lines", "#If Mac Or _\n    Win64 Then\nyes\n#End If\n", "\n\nyes\n\n"},
        {"lines that look like directives in code or strings stay",
         "s = \"#If Mac Then\"\n' #If Mac Then\nOpen f For Input As #1\n",
         "s = \"#If Mac Then\"\n' #If Mac Then\nOpen f For Input As #1\n"},
        {"CR LF line breaks", "#If Win64 Then\r\nDeclare PtrSafe Sub A Lib \"k\" ()\r\n#End If\r\n",
         "\nDeclare PtrSafe Sub A Lib \"k\" ()\n\n"},
        {"a text without directives is unchanged",
         "Rem Attribute VBA_ModuleType=VBAModule\nOption VBASupport 1\nSub A()\nEnd Sub\n",
         "Rem Attribute VBA_ModuleType=VBAModule\nOption VBASupport 1\nSub A()\nEnd Sub\n"},
        {"comments after the directives",
         "#If Win64 Then ' 64-bit\nw\n#End If ' 64-bit\n#If Mac Then Rem Mac\nm\n#Else Rem other\no\n#End If\n",
         "\nw\n\n\n\n\no\n\n"},
    };
    for (const ModuleCase& c : cases) {
        // Names the case in a failure message, as the texts are mostly line breaks and hard to
        // tell apart.
        SCOPED_TRACE(c.name);
        const ResolvedSource resolved = ResolveConditionalCompilation(c.source, {});
        EXPECT_EQ(resolved.text, c.expected);
        // Checks the line count apart from the text, because a line number in the resolved text
        // must point to the same line of the source.
        EXPECT_EQ(SplitLines(resolved.text).size(), SplitLines(c.source).size());
    }
}

struct MalformedCase
{
    const char* source;
    const char* message;
};

TEST(ConditionalCompilation, MisplacedOrBadDirectivesNameTheirLine)
{
    const MalformedCase cases[] = {
        {"Sub A()\n#Else\nEnd Sub\n", "Line 2: #Else: #Else without #If"},
        {"a\nb\n#End If\n", "Line 3: #End If: #End If without #If"},
        {"#ElseIf Win64 Then\n", "Line 1: #ElseIf Win64 Then: #ElseIf without #If"},
        {"x\n#If Win64 Then\n#If Mac Then\n#End If\n", "Line 2: #If without #End If"},
        {"#If Mac Then\n#Else\n#ElseIf Win64 Then\n#End If\n", "Line 3: #ElseIf Win64 Then: #ElseIf after #Else"},
        {"#If Mac Then\n#Else\n#Else\n#End If\n", "Line 3: #Else: a second #Else"},
        {"#If Win64\n#End If\n", "Line 1: #If Win64: Then is missing"},
        {"#If Then\n#End If\n", "Line 1: #If Then: an operand is missing before 'Then'"},
        {"#If (Win64 Then\n#End If\n", "Line 1: #If (Win64 Then: a ')' is missing"},
        {"#If 1 / 0 Then\n#End If\n", "Line 1: #If 1 / 0 Then: division by zero"},
        {"#If 1 Mod 0 Then\n#End If\n", "Line 1: #If 1 Mod 0 Then: division by zero"},
        {"#If \"a\" + 1 Then\n#End If\n", "Line 1: #If \"a\" + 1 Then: type mismatch: \"a\" is not a number"},
        {"#If \"open Then\n#End If\n", "Line 1: #If \"open Then: a string is not closed"},
        {"#Const = 1\n", "Line 1: #Const = 1: #Const needs a name, \"=\" and a value"},
        {"#Const Flag\n", "Line 1: #Const Flag: #Const needs a name, \"=\" and a value"},
        {"#Const Flag = \n", "Line 1: #Const Flag =: an operand is missing"},
        {"#If Win64 Then\n#End If Win64\n", "Line 2: #End If Win64: unexpected text after #End If"},
        {"#If Win64 Then Mac\n#End If\n", "Line 1: #If Win64 Then Mac: unexpected 'Mac'"},
    };
    for (const MalformedCase& c : cases) {
        // The error is caught by hand because its text is compared too. ADD_FAILURE records a
        // missing error without leaving the loop, so the remaining cases still run. An exception
        // of another type is not caught here and fails the test.
        try {
            ResolveConditionalCompilation(c.source, {});
            ADD_FAILURE() << "no error for " << c.source;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.message) << c.source;
        }
    }
}

TEST(ConditionalCompilation, NotesTellWhatBecameOfEachDirective)
{
    const ResolvedSource resolved = ResolveConditionalCompilation("#Const Flag = False\n"
                                                                  "#If Mac Then\n"
                                                                  "#If Flag Then\n"
                                                                  "#End If\n"
                                                                  "#ElseIf Win64 Then\n"
                                                                  "#Else\n"
                                                                  "#End If\n"
                                                                  "#If Flag Then\n"
                                                                  "#Else ' otherwise\n"
                                                                  "#End If\n",
                                                                  {});
    using Note = std::pair<int, std::string>;
    // Line and text are copied into pairs, which gtest can compare and print.
    std::vector<Note> notes;
    for (const DirectiveNote& note : resolved.notes)
        notes.emplace_back(note.line, note.text);
    EXPECT_THAT(notes, ::testing::ElementsAre(Note{1, "#Const Flag = False: defined as 0"},
                                              Note{2, "#If Mac Then: resolved as false"},
                                              Note{3, "#If Flag Then: skipped, inside a branch that is not compiled"},
                                              Note{5, "#ElseIf Win64 Then: resolved as true"},
                                              Note{6, "#Else: not compiled, an earlier branch was"},
                                              Note{8, "#If Flag Then: resolved as false"},
                                              Note{9, "#Else ' otherwise: resolved as true"}));
}

} // namespace
