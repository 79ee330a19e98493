/*
 * Rewrites three kinds of VBA statement by collecting text edits and handing them to ApplyEdits in
 * one go. Each function splits the lines into logical statements and those into clauses, half-open
 * ranges of token indexes, and tests the clause's tokens for its pattern. The edits carry
 * positions in the unchanged text, grouped by line, so no line is altered before the scan is over.
 * The two call rewrites share calleeEnd, which finds where the called name stops and its arguments
 * begin.
 */
#include "vba/StatementRewrites.h"

#include "vba/LineRewriting.h"
#include "vba/VbaLexer.h"

#include <algorithm>
#include <map>
#include <utility>

namespace zarododi::vba {

namespace {

// Words that start statements of their own, never a call.
bool startsOtherStatement(const Token& token)
{
    static const char* const keywords[] = {
        "Call",   "Set",   "Let",    "Dim",  "ReDim", "Static", "Private",    "Public", "Friend", "Const",
        "Global", "If",    "ElseIf", "For",  "Do",    "Loop",   "While",      "Select", "Case",   "Return",
        "Exit",   "End",   "Resume", "GoTo", "GoSub", "On",     "Open",       "Close",  "Get",    "Put",
        "Print",  "Write", "Input",  "Line", "Erase", "With",   "RaiseEvent", "Type",   "Enum",   "Declare",
        "Option", "Mid",   "LSet",   "RSet", "Error", "Stop",   "Next",       "Wend",   "New"};
    return std::any_of(std::begin(keywords), std::end(keywords), [&](const char* k) { return IsWord(token, k); });
}

// The end of the callee that starts at `first` ("c.Add", ".Items(1).Add", "d!k.Add"): the index of the token after
// it, or `first` when no callee starts there.
std::size_t calleeEnd(const Statement& statement, std::size_t first, std::size_t last)
{
    std::size_t t = first;
    if (t < last && IsSymbol(statement[t], "."))
        ++t;
    // Returning `first` means "no callee", so "GoTo Done" or "Set c = New X" is not taken for a
    // call. An assignment without Set or Let does pass: for "x = 1" the result is the index of
    // "=", which callers have to test.
    if (t >= last || statement[t].kind != TokenKind::Word || startsOtherStatement(statement[t]))
        return first;
    ++t;
    while (t < last) {
        if (IsSymbol(statement[t], "(")) {
            // Skips one group of parentheses, nested ones included; if the clause ends before it
            // closes, no callee is reported. In "c.Items(1).Add x" the walk then goes on over
            // ".Add" and the result is the index of x.
            int depth = 0;
            for (; t < last; ++t) {
                depth += IsSymbol(statement[t], "(") ? 1 : IsSymbol(statement[t], ")") ? -1 : 0;
                if (depth == 0)
                    break;
            }
            if (t == last)
                return first;
            ++t;
        } else if ((IsSymbol(statement[t], ".") || IsSymbol(statement[t], "!")) && t + 1 < last &&
                   statement[t + 1].kind == TokenKind::Word) {
            t += 2;
        } else {
            break;
        }
    }
    return t;
}

} // namespace

void EvaluateDebugPrintArguments(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    std::map<std::size_t, std::vector<LineEdit>> edits;
    for (const Statement& statement : LogicalStatements(lines))
        for (const auto& [first, last] : StatementClauses(statement)) {
            if (last < first + 3 || !IsWord(statement[first], "Debug") || !IsSymbol(statement[first + 1], ".") ||
                !IsWord(statement[first + 2], "Print"))
                continue;
            const Token& debug = statement[first];
            const Token& print = statement[first + 2];
            auto separator = [&](std::size_t t) { return IsSymbol(statement[t], ";") || IsSymbol(statement[t], ","); };
            // the last token of an expression: the separators after it go
            std::size_t end = last;
            while (end > first + 3 && separator(end - 1))
                --end;
            if (end == first + 3) {
                // nothing to print: the statement goes, its separators too
                edits[debug.line].push_back({debug.position,
                                             debug.line == print.line ? print.end() - debug.position
                                                                      : lines[debug.line].size() - debug.position,
                                             ""});
                for (std::size_t t = first + 3; t < last; ++t)
                    edits[statement[t].line].push_back({statement[t].position, statement[t].length, ""});
                continue;
            }
            // For "Debug.Print a; b;" with Debug at index 0, `end` is 6 and `last` is 7: the first
            // ";" becomes a comma, the second is dropped because it lies at `end`, and the
            // parenthesis closes after b, which gives "Call Array( a, b)".
            edits[debug.line].push_back(
                {debug.position,
                 debug.line == print.line ? print.end() - debug.position : lines[debug.line].size() - debug.position,
                 "Call Array("});
            bool afterSeparator = true; // at the start, a separator stands for an empty print zone
            for (std::size_t t = first + 3; t < last; ++t) {
                if (!separator(t)) {
                    afterSeparator = false;
                    continue;
                }
                // A separator right after another one would leave Array an empty argument, so it
                // is deleted: "a;; b" becomes "a, b".
                const bool keep = t < end && !afterSeparator;
                edits[statement[t].line].push_back({statement[t].position, 1, keep ? "," : ""});
                afterSeparator = true;
            }
            edits[statement[end - 1].line].push_back({statement[end - 1].end(), 0, ")"});
        }
    ApplyEdits(lines, std::move(edits), notes, "Debug.Print made a call that evaluates its expressions");
}

void CallWithParenthesesWhereNewStartsTheArguments(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    std::map<std::size_t, std::vector<LineEdit>> edits;
    for (const Statement& statement : LogicalStatements(lines))
        for (const auto& [first, last] : StatementClauses(statement)) {
            const std::size_t end = calleeEnd(statement, first, last);
            // For "x = New C" `end` stands on "=", and for "f(1) New C" the callee ends in a
            // parenthesis, so neither is rewritten.
            if (end == first || end >= last || !IsWord(statement[end], "New") ||
                statement[end - 1].kind != TokenKind::Word)
                continue;
            const Token& name = statement[end - 1];
            const Token& argument = statement[end];
            const Token& lastToken = statement[last - 1];
            edits[statement[first].line].push_back({statement[first].position, 0, "Call "});
            // On one line the parenthesis takes the place of the blanks before New. On two lines a
            // continuation mark follows the name and has to stay, so the parenthesis is only
            // inserted.
            if (name.line == argument.line)
                edits[name.line].push_back({name.end(), argument.position - name.end(), "("});
            else
                edits[name.line].push_back({name.end(), 0, "("});
            edits[lastToken.line].push_back({lastToken.end(), 0, ")"});
        }
    ApplyEdits(lines, std::move(edits), notes,
               "a call whose arguments start with New written with Call and parentheses");
}

void CallWithParenthesesBeforeElse(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    std::map<std::size_t, std::vector<LineEdit>> edits;
    for (const Statement& statement : LogicalStatements(lines))
        for (const auto& [first, last] : StatementClauses(statement)) {
            if (last >= statement.size() || !IsWord(statement[last], "Else") || first >= last)
                continue;
            std::size_t end = calleeEnd(statement, first, last);
            if (end == first)
                continue;
            // "G (5)": the callee's last parentheses, apart from its name, are its one argument
            const Token& closing = statement[end - 1];
            if (end == last && IsSymbol(closing, ")")) {
                // Walks back to the parenthesis that opens the last group: in "G (f(2))" depth
                // goes 1, 2, 1, 0 and the loop stops at the outer one.
                std::size_t open = end - 1;
                for (int depth = 0; open > first; --open) {
                    depth += IsSymbol(statement[open], ")") ? 1 : IsSymbol(statement[open], "(") ? -1 : 0;
                    if (depth == 0)
                        break;
                }
                // Only blanks between the name and the parenthesis make it the start of an
                // argument; "G(5)", where they touch, is left alone.
                const Token& before = statement[open - 1];
                if (before.kind != TokenKind::Word || before.line != statement[open].line ||
                    before.end() == statement[open].position)
                    continue;
                // The argument now starts at its own parenthesis, which stays inside the new pair:
                // "G (5)" becomes "Call G((5))", so a variable in it is still passed by value.
                end = open;
            } else if (end == last || IsSymbol(statement[end], "=")) {
                // A call without arguments, or an assignment such as "a(1) = 5", needs no
                // parentheses.
                continue;
            }
            const Token& name = statement[end - 1];
            const Token& argument = statement[end];
            edits[statement[first].line].push_back({statement[first].position, 0, "Call "});
            if (name.line == argument.line)
                edits[name.line].push_back({name.end(), argument.position - name.end(), "("});
            else
                edits[name.line].push_back({name.end(), 0, "("});
            edits[statement[last - 1].line].push_back({statement[last - 1].end(), 0, ")"});
        }
    ApplyEdits(lines, std::move(edits), notes, "a call before Else written with Call and parentheses");
}

} // namespace zarododi::vba
