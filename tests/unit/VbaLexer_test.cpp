/*
 * Checks how VBA source is cut into tokens, first within one line and then across continued lines.
 * The helper writes a token list as one short string, so a case can state kinds, texts and
 * suffixes together. LexLine sees a line by itself, LexLines carries comments and statements over
 * line ends, and LogicalStatements joins the tokens of a statement while each keeps its own line.
 */
#include "vba/VbaLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zarododi;

namespace {

// A token in short: its kind's letter and its text (W word, N number, S string, D date, B bracketed, : separator,
// Y symbol, C comment, _ continuation); a word's suffix follows its text.
std::string shown(const std::vector<Token>& tokens)
{
    // Tokens are parted by a blank, with none before the first. An unclosed token gets "..." after
    // its text, so an open string cannot pass for a closed one.
    std::string text;
    for (const Token& token : tokens) {
        // Indexed by the numeric value of the token's kind, so the letters must stand in the order
        // of that enumeration; a kind added in the middle would shift the ones after it.
        static const char kinds[] = {'W', 'N', 'S', 'D', 'B', ':', 'Y', 'C', '_'};
        text += std::string(text.empty() ? "" : " ") + kinds[static_cast<int>(token.kind)] + "(" + token.text +
                (token.suffix ? std::string(1, token.suffix) : std::string()) + (token.closed ? "" : "...") + ")";
    }
    return text;
}

TEST(VbaLexer, TokensOfALine)
{
    struct Case
    {
        const char* title;
        std::string line;
        std::string tokens;
    };
    // Several characters have two readings that depend on their place. A "#" opens a date in one
    // case and is a plain symbol before a file number or a directive. A "!" is a suffix after the
    // number 3 but a symbol between d and Key. Rem starts a comment at the beginning of a
    // statement and is a name elsewhere. An underscore continues the line after a blank and is a
    // word directly after a symbol. Doubled quotes come out as single ones in a string's text.
    const Case cases[] = {
        {"names, symbols and numbers", "x = a.b(1) + 2.5E3", "W(x) Y(=) W(a) Y(.) W(b) Y(() N(1) Y()) Y(+) N(2.5E3)"},
        {"a doubled quote inside a string", "s = \"a \"\"b\"\" ' c\"", "W(s) Y(=) S(a \"b\" ' c)"},
        {"an unclosed string runs to the end", "s = \"abc ' x", "W(s) Y(=) S(abc ' x...)"},
        {"an apostrophe comment", "x = 1 ' y: z", "W(x) Y(=) N(1) C(' y: z)"},
        {"Rem at the start and after a colon", "Rem a: b", "C(Rem a: b)"},
        {"Rem after a colon", "x = 1: Rem y", "W(x) Y(=) N(1) :(:) C(Rem y)"},
        {"Rem inside a statement is a name", "x = Rem", "W(x) Y(=) W(Rem)"},
        {"a named argument is no separator", "F a:=1", "W(F) W(a) Y(:=) N(1)"},
        {"type suffixes", "s$ = Mid$(t, n&)", "W(s$) Y(=) W(Mid$) Y(() W(t) Y(,) W(n&) Y())"},
        {"a bang is no suffix", "x = d!Key", "W(x) Y(=) W(d) Y(!) W(Key)"},
        {"hex and octal literals", "x = &HFF& + &O17", "W(x) Y(=) N(&HFF&) Y(+) N(&O17)"},
        {"a number with a suffix", "x = 2# * 3!", "W(x) Y(=) N(2#) Y(*) N(3!)"},
        {"bracketed names", "x = [A1:B2] + [_First]", "W(x) Y(=) B(A1:B2) Y(+) B(_First)"},
        {"an apostrophe in a bracketed name", "x = ['My Sheet'!A1] ' c", "W(x) Y(=) B('My Sheet'!A1) C(' c)"},
        {"a date literal", "d = #1/31/2024 12:30:00 PM#: e = 1",
         "W(d) Y(=) D(1/31/2024 12:30:00 PM) :(:) W(e) Y(=) N(1)"},
        {"a file number is no date", "Print #1, x: Close #1", "W(Print) Y(#) N(1) Y(,) W(x) :(:) W(Close) Y(#) N(1)"},
        {"comparisons of two characters", "If a <= b Or a <> c Then",
         "W(If) W(a) Y(<=) W(b) W(Or) W(a) Y(<>) W(c) W(Then)"},
        {"a continuation", "x = a + _", "W(x) Y(=) W(a) Y(+) _(_)"},
        {"an underscore after a symbol is no continuation", "x = a +_", "W(x) Y(=) W(a) Y(+) W(_)"},
        {"a directive", "#If Win64 Then ' c", "Y(#) W(If) W(Win64) W(Then) C(' c)"},
        {"a member after a number-like dot", "x = a.b.c", "W(x) Y(=) W(a) Y(.) W(b) Y(.) W(c)"},
        {"a leading-dot number", "x = .5", "W(x) Y(=) N(.5)"},
        {"non-ASCII letters belong to names", "Größe = 1", "W(Größe) Y(=) N(1)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(LexLine(c.line)), c.tokens) << c.title;

    // Positions count from 0 and include the indent: two blanks, "If" and one blank put x at 5.
    // The end is the position just after the token, so 6.
    const std::vector<Token> tokens = LexLine("  If x Then");
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[1].position, 5u);
    EXPECT_EQ(tokens[1].end(), 6u);
}

TEST(VbaLexer, CommentsAndStatementsGoOnOverContinuedLines)
{
    // The index in this vector is the line number that the tokens carry, counted from 0.
    const std::vector<std::string> lines = {
        "x = 1 ' a comment _",     // 0: the comment goes on
        "  that goes on: Declare", // 1: still comment
        "y = F(a, _",              // 2: a statement that goes on
        "      b): z = 2",         // 3
        "#If Win64 Then",          // 4: a directive
        "Rem _",                   // 5
        "  x",                     // 6: comment
        "w = 3",                   // 7
    };
    const std::vector<LexedLine> lexed = LexLines(lines);
    // The line has no apostrophe of its own; it is a comment because the comment before it ends in
    // a continuation. Lexed alone, it would give words and a colon.
    EXPECT_EQ(shown(lexed[1].tokens), "C(  that goes on: Declare)");
    // The flag is set on the line that carries a statement on, not on the line that ends in the
    // underscore.
    EXPECT_TRUE(lexed[3].continuesStatement);
    EXPECT_FALSE(lexed[2].continuesStatement);
    EXPECT_TRUE(lexed[4].directive);
    EXPECT_EQ(shown(lexed[6].tokens), "C(  x)");

    std::vector<std::string> statements;
    // Writing each token as text@line shows both where statements are divided and which line a
    // token came from.
    for (const Statement& statement : LogicalStatements(lines)) {
        std::string text;
        for (const Token& token : statement)
            text += token.text + "@" + std::to_string(token.line) + " ";
        statements.push_back(text);
    }
    const std::vector<std::string> expected = {
        "x@0 =@0 1@0 ",
        "y@2 =@2 F@2 (@2 a@2 ,@2 b@3 )@3 ",
        "z@3 =@3 2@3 ",
        "w@7 =@7 3@7 ",
    };
    EXPECT_EQ(statements, expected);
}

} // namespace
