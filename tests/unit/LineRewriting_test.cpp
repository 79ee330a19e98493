/*
 * Checks how VBA source lines are rewritten through edits given as position, length and new text.
 * RewriteCodeLines hands a callback one tokenized line at a time and applies the edits it returns,
 * while ApplyEdits takes edits already gathered under line indexes. Both change the lines in place
 * and add one note for a line that changed. Notes count lines from one, the edit map from zero.
 */
#include "vba/LineRewriting.h"

#include <gtest/gtest.h>

using namespace zarododi;
using namespace zarododi::vba;

namespace {

std::vector<int> notedLines(const std::vector<AdaptationNote>& notes)
{
    std::vector<int> lines;
    for (const AdaptationNote& note : notes)
        lines.push_back(note.line);
    return lines;
}

// Each word "x" of code becomes "yy": a rewrite that changes a line's length at several places.
std::vector<LineEdit> widenEveryX(const CodeLine& line)
{
    // Positions refer to the line as handed in: in "a = x + x * x" they are 4, 8 and 12. Made left
    // to right without correction, the second edit would land one character too early.
    std::vector<LineEdit> edits;
    for (const Token& token : line.tokens)
        if (IsWord(token, "x"))
            edits.push_back({token.position, token.length, "yy"});
    return edits;
}

TEST(LineRewriting, EditsOfALineAreMadeRightToLeftOnCodeOnly)
{
    struct Case
    {
        const char* source;
        const char* expected;
        std::vector<int> notedLines;
    };
    // A continuation line is noted under its own number, 2 for "+ x". A comment ending in " _"
    // runs on into the next line, so the x there stays.
    const Case cases[] = {
        {"a = x + x * x\n", "a = yy + yy * yy\n", {1}},
        {"a = \"x\" & x ' x\n", "a = \"x\" & yy ' x\n", {1}},
        {"#If x Then\nx = 1\n#End If\n", "#If x Then\nyy = 1\n#End If\n", {2}},
        {"a = 1 _\n    + x\nRem x\n", "a = 1 _\n    + yy\nRem x\n", {2}},
        {"' x _\n  x\nx\n", "' x _\n  x\nyy\n", {3}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = SplitLines(c.source);
        std::vector<AdaptationNote> notes;
        RewriteCodeLines(lines, notes, "widened", widenEveryX);
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        EXPECT_EQ(text, c.expected) << c.source;
        EXPECT_EQ(notedLines(notes), c.notedLines) << c.source;
        for (const AdaptationNote& note : notes)
            EXPECT_EQ(note.text, "widened");
    }
}

TEST(LineRewriting, ARewriteSeesTheLinesBeforeAsItChangedThem)
{
    // the frame offers lines in order, so a rewrite may carry what it saw (here: inside a block) to the next line
    std::vector<std::string> lines = SplitLines("Type T\n  x As Long\nEnd Type\nx = 1\n");
    std::vector<AdaptationNote> notes;
    bool inType = false;
    RewriteCodeLines(lines, notes, "renamed", [&](const CodeLine& line) {
        std::vector<LineEdit> edits;
        if (!line.tokens.empty() && IsWord(line.tokens[0], "Type"))
            inType = true;
        else if (!line.tokens.empty() && IsWord(line.tokens[0], "End"))
            inType = false;
        else if (inType)
            edits.push_back({line.tokens[0].position, 0, "Zz"});
        return edits;
    });
    EXPECT_EQ(lines, (std::vector<std::string>{"Type T", "  Zzx As Long", "End Type", "x = 1"}));
    EXPECT_EQ(notedLines(notes), std::vector<int>{2});
}

TEST(LineRewriting, EditsGivenByLineAreMadeAndNotedOncePerLine)
{
    std::vector<std::string> lines = {"abc", "def", "ghi"};
    std::vector<AdaptationNote> notes;
    std::map<std::size_t, std::vector<LineEdit>> edits;
    // Positions listed as 0, 2, 1 still refer to "abc" as it was, giving "A-bCC".
    edits[0] = {{0, 1, "A"}, {2, 1, "CC"}, {1, 0, "-"}};
    // Position 3 is just past the end of "ghi", so this appends.
    edits[2] = {{3, 0, "!"}};
    // An empty edit list leaves its line alone and adds no note.
    edits[1] = {};
    ApplyEdits(lines, edits, notes, "changed");
    EXPECT_EQ(lines, (std::vector<std::string>{"A-bCC", "def", "ghi!"}));
    EXPECT_EQ(notedLines(notes), (std::vector<int>{1, 3}));
}

} // namespace
