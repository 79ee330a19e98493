/*
 * Rewrites With statements whose object comes from a call so that the object is held in a
 * variable. One pass over the logical statements collects edits against the unedited lines, while
 * a stack pairs each End With with its With. The edits go into the lines only after the pass,
 * because the token positions refer to the original text.
 */
#include "vba/WithObjectsOnce.h"

#include "vba/DeclaredNames.h"
#include "vba/VbaLexer.h"

#include <algorithm>

namespace zarododi::vba {

namespace {

// True when the With expression, tokens [1, size), makes an object by a call that the office would repeat.
bool madeByCall(const Statement& tokens)
{
    if (tokens.size() < 2)
        return false;
    for (std::size_t t = 1; t < tokens.size(); ++t)
        if (IsWord(tokens[t], "New") || IsWord(tokens[t], "CreateObject"))
            return true;
    if (!IsSymbol(tokens.back(), ")"))
        return false;
    // the parenthesis that closes last opens the arguments of ".Member(...)"
    int depth = 0;
    // Walks back to the "(" matching the final ")". In "Suite.It(1)" a word and a "." precede it,
    // so it counts as a call; "items(3)" has no "." and does not.
    for (std::size_t t = tokens.size(); t-- > 1;) {
        if (IsSymbol(tokens[t], ")"))
            ++depth;
        else if (IsSymbol(tokens[t], "(") && --depth == 0)
            return t >= 3 && tokens[t - 1].kind == TokenKind::Word && IsSymbol(tokens[t - 2], ".");
    }
    return false;
}

} // namespace

void EvaluateWithObjectsOnce(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    struct Edit
    {
        std::size_t line;
        std::size_t position;
        std::size_t length;
        std::string text;
    };
    std::vector<Edit> edits;
    std::vector<std::string> blocks; // the variable of each open With block, "" where none was needed
    for (const Statement& tokens : LogicalStatements(lines)) {
        // Open blocks never carry over into another procedure.
        if (DeclaresProcedure(tokens) || EndsProcedure(tokens)) {
            blocks.clear();
            continue;
        }
        if (tokens.size() >= 2 && IsWord(tokens[0], "End") && IsWord(tokens[1], "With")) {
            if (!blocks.empty() && !blocks.back().empty())
                edits.push_back({tokens[1].line, tokens[1].end(), 0, ": Set " + blocks.back() + " = Nothing"});
            if (!blocks.empty())
                blocks.pop_back();
            continue;
        }
        if (tokens.empty() || !IsWord(tokens[0], "With"))
            continue;
        const bool oneLine = tokens.front().line == tokens.back().line;
        if (!oneLine || !madeByCall(tokens)) {
            // The empty entry keeps nesting right: this block's End With pops it and adds nothing.
            blocks.emplace_back();
            continue;
        }
        const std::size_t line = tokens.front().line;
        // Lines count from 0 here, so index 11 gives ZzWith12.
        const std::string name = "ZzWith" + std::to_string(line + 1);
        const std::size_t from = tokens[1].position;
        const std::string expression = lines[line].substr(from, tokens.back().end() - from);
        edits.push_back({line, tokens[0].position, tokens.back().end() - tokens[0].position,
                         "Dim " + name + " As Object: Set " + name + " = " + expression + ": With " + name});
        blocks.push_back(name);
        notes.push_back({static_cast<int>(line) + 1, "the With block's object made once, as VBA makes it"});
    }
    // Within a line the rightmost edit goes first, so the positions of those to its left stay
    // valid.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
        return a.line != b.line ? a.line < b.line : a.position > b.position;
    });
    for (const Edit& edit : edits)
        lines[edit.line].replace(edit.position, edit.length, edit.text);
}

} // namespace zarododi::vba
