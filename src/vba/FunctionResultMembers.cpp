/*
 * Rewrites member calls on a function's own result, inside that function, into forms the office
 * takes for the result. The main loop follows the statements in order and remembers which Function
 * or Property Get it is in; outside one the name is empty and nothing matches. A statement that is
 * itself such a call gets a With block, and other uses are wrapped in IIf. Both kinds only record
 * insertions, which are sorted and applied once all statements are read.
 */
#include "vba/FunctionResultMembers.h"

#include "vba/VbaLexer.h"

#include <algorithm>

namespace zarododi::vba {

namespace {

// The name of the Function or Property Get the statement declares; empty for any other statement.
std::string functionDeclaredBy(const Statement& tokens)
{
    // Modifiers may come in a row ("Public Static Function F"), so all are skipped before the
    // keyword is tested.
    std::size_t t = 0;
    while (t < tokens.size() && IsAnyWord(tokens[t], {"Public", "Private", "Friend", "Static"}))
        ++t;
    if (t + 1 < tokens.size() && IsWord(tokens[t], "Function") && tokens[t + 1].kind == TokenKind::Word)
        return tokens[t + 1].text;
    if (t + 2 < tokens.size() && IsWord(tokens[t], "Property") && IsWord(tokens[t + 1], "Get") &&
        tokens[t + 2].kind == TokenKind::Word)
        return tokens[t + 2].text;
    return {};
}

// True for a call of a member of `function`'s result that the office would take for a call of the function.
bool callsResultMember(const std::vector<std::string>& lines, const Statement& tokens, const std::string& function)
{
    if (function.empty() || tokens.size() < 3 || !IsWord(tokens[0], function.c_str()) || tokens[0].suffix != '\0' ||
        !IsSymbol(tokens[1], ".") || tokens[2].kind != TokenKind::Word)
        return false;
    // An "=" counts as an assignment only outside parentheses: "F.Value = 1" is one, "F.Add (a =
    // b)" passes a comparison.
    int depth = 0;
    for (std::size_t t = 1; t < tokens.size(); ++t) {
        const Token& token = tokens[t];
        if (IsSymbol(token, "("))
            ++depth;
        else if (IsSymbol(token, ")"))
            --depth;
        else if (depth == 0 && IsSymbol(token, "="))
            return false; // an assignment
        // a member of an outer With block's object, which the inserted With would take for the result's
        if (IsSymbol(token, ".") && t > 1 &&
            ((tokens[t - 1].kind == TokenKind::Symbol && !IsSymbol(tokens[t - 1], ")")) ||
             (token.position > 0 && IsBlank(lines[token.line][token.position - 1]))))
            return false;
    }
    return true;
}

} // namespace

void CallMembersOfFunctionResultsThroughWith(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    struct Insertion
    {
        std::size_t line;
        std::size_t position;
        std::string text;
    };
    std::vector<Insertion> insertions;
    std::string function;
    for (const Statement& tokens : LogicalStatements(lines)) {
        if (const std::string declared = functionDeclaredBy(tokens); !declared.empty()) {
            function = declared;
            continue;
        }
        if (tokens.size() >= 2 && IsWord(tokens[0], "End") && IsAnyWord(tokens[1], {"Function", "Property", "Sub"})) {
            function.clear();
            continue;
        }
        // After Then or Else the name starts a statement, and after Set it is the target of an
        // assignment; an IIf call can stand in neither place.
        if (!callsResultMember(lines, tokens, function)) {
            // F.Member in an expression ("With F.It(x)", "y = F.Items(1)"): the result as a function's argument
            for (std::size_t t = 1; !function.empty() && t + 1 < tokens.size(); ++t)
                if (IsWord(tokens[t], function.c_str()) && tokens[t].suffix == '\0' && IsSymbol(tokens[t + 1], ".") &&
                    !IsSymbol(tokens[t - 1], ".") && !IsAnyWord(tokens[t - 1], {"Then", "Else", "Set"})) {
                    insertions.push_back({tokens[t].line, tokens[t].position, "IIf(True, "});
                    insertions.push_back({tokens[t].line, tokens[t].end(), ", Nothing)"});
                    notes.push_back(
                        {static_cast<int>(tokens[t].line) + 1,
                         "the function's result passed through IIf, which the office takes for the result"});
                }
            continue;
        }
        // "F.Add x" becomes "With F: .Add x: End With". The last piece goes on the last token's
        // line, which is a later one when the statement is continued.
        insertions.push_back({tokens.front().line, tokens.front().position, "With "});
        insertions.push_back({tokens.front().line, tokens.front().end(), ": "});
        insertions.push_back({tokens.back().line, tokens.back().end(), ": End With"});
        notes.push_back(
            {static_cast<int>(tokens.front().line) + 1,
             "a member of the function's result called inside With, which the office takes for the result"});
    }
    // Insertions on a line run from right to left, so the positions further left stay valid.
    std::sort(insertions.begin(), insertions.end(), [](const Insertion& a, const Insertion& b) {
        return a.line != b.line ? a.line < b.line : a.position > b.position;
    });
    for (const Insertion& insertion : insertions)
        lines[insertion.line].insert(insertion.position, insertion.text);
}

} // namespace zarododi::vba
