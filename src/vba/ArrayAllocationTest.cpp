/*
 * Replaces "Not Not name" of an array by a call of a helper function that tells whether the array
 * has elements. A first pass over the lexed module collects the array names, a second rewrites the
 * tests and notes the changed lines, and the helper is appended if a test was rewritten. The token
 * positions are those of the text before any change, which sets the order of the edits.
 */
#include "vba/ArrayAllocationTest.h"

#include "core/PathRules.h"
#include "vba/VbaLexer.h"

#include <algorithm>

namespace zarododi::vba {

namespace {

// IsArray is asked first because UBound and LBound need an array; an upper bound below the lower
// one means no elements.
const char* const NotNotFunction = "Private Function ZzNotNot(ByRef zzValue As Variant) As Long\n"
                                   "    If Not IsArray(zzValue) Then\n"
                                   "        ZzNotNot = Not Not zzValue\n"
                                   "    ElseIf UBound(zzValue) < LBound(zzValue) Then\n"
                                   "        ZzNotNot = 0\n"
                                   "    Else\n"
                                   "        ZzNotNot = 1\n"
                                   "    End If\n"
                                   "End Function\n";

// The names the module declares as arrays: "a()" anywhere, and "a(" after Dim, Static, ReDim, Private, Public or
// Global.
std::vector<std::string> arraysDeclared(const std::vector<LexedLine>& lexed)
{
    std::vector<std::string> arrays;
    for (const LexedLine& line : lexed) {
        const std::vector<Token>& tokens = line.tokens;
        bool declaring = false;
        // Once a declaring word is met, it holds for the rest of the line: in "Dim n As Long,
        // a(3)" the name a still counts. The bound leaves out the last token, which cannot have a
        // parenthesis after it.
        for (std::size_t t = 0; t + 1 < tokens.size(); ++t) {
            const Token& token = tokens[t];
            if (IsWord(token, "Dim") || IsWord(token, "Static") || IsWord(token, "ReDim") || IsWord(token, "Private") ||
                IsWord(token, "Public") || IsWord(token, "Global"))
                declaring = true;
            if (token.kind != TokenKind::Word || !IsSymbol(tokens[t + 1], "("))
                continue;
            const bool empty = t + 2 < tokens.size() && IsSymbol(tokens[t + 2], ")");
            if (empty || declaring)
                arrays.push_back(token.text);
        }
    }
    return arrays;
}

} // namespace

void TestArraysForElements(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    const std::vector<LexedLine> lexed = LexLines(lines);
    const std::vector<std::string> arrays = arraysDeclared(lexed);
    bool used = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::vector<Token>& tokens = lexed[n].tokens;
        bool changed = false;
        // From right to left, so that a replacement does not move the tokens still to be looked
        // at: in "Not Not a Or Not Not b" b is rewritten first and the position of a stays valid.
        for (std::size_t t = tokens.size(); t-- > 0;) {
            if (t + 2 >= tokens.size() || !IsWord(tokens[t], "Not") || !IsWord(tokens[t + 1], "Not") ||
                tokens[t + 2].kind != TokenKind::Word)
                continue;
            const Token& name = tokens[t + 2];
            // "Not Not a(1)" and "Not Not a.Count" test an element or a member, not the array, and
            // stay as written.
            const bool followed =
                t + 3 < tokens.size() && (IsSymbol(tokens[t + 3], "(") || IsSymbol(tokens[t + 3], "."));
            const bool array = std::any_of(arrays.begin(), arrays.end(),
                                           [&](const std::string& a) { return SameTextIgnoringCase(a, name.text); });
            if (followed || !array)
                continue;
            // "(Not Not a) = 0" becomes "(ZzNotNot(a)) = 0"; the comparison around it is kept.
            lines[n].replace(tokens[t].position, name.end() - tokens[t].position, "ZzNotNot(" + name.text + ")");
            changed = true;
        }
        if (changed) {
            used = true;
            notes.push_back({static_cast<int>(n) + 1, "Not Not of an array written as a test for its elements"});
        }
    }
    // Appended after the loop because lexed has no entries for the new lines; one copy serves all
    // the tests of the module.
    if (used)
        for (const std::string& line : SplitLines(NotNotFunction))
            lines.push_back(line);
}

} // namespace zarododi::vba
