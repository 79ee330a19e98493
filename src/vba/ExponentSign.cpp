#include "vba/ExponentSign.h"

#include "vba/LineRewriting.h"
#include "vba/VbaLexer.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <optional>

namespace zarododi::vba {

namespace {

// True when a "-" after this token is a sign: the token ends no operand.
bool signFollows(const Token& token)
{
    if (token.kind == TokenKind::Symbol)
        return !IsSymbol(token, ")");
    return IsAnyWord(token, {"And", "Or", "Not", "Xor", "Eqv", "Imp", "Mod", "Is", "Like", "To", "Step", "Then", "Else",
                             "ElseIf", "If", "Case", "Until", "While", "Return"});
}

// The index after the parenthesized tokens that open at `open`; nothing when they do not close.
std::optional<std::size_t> pastParentheses(const Statement& statement, std::size_t open)
{
    int depth = 0;
    for (std::size_t t = open; t < statement.size(); ++t) {
        depth += IsSymbol(statement[t], "(") ? 1 : IsSymbol(statement[t], ")") ? -1 : 0;
        if (depth == 0)
            return t + 1;
    }
    return std::nullopt;
}

// The index after the operand that starts at `t`: a literal, a parenthesized expression, or a name with its
// arguments and members ("a.b(1).c"); nothing when no operand starts there.
std::optional<std::size_t> pastOperand(const Statement& statement, std::size_t t)
{
    if (t >= statement.size())
        return std::nullopt;
    const Token& token = statement[t];
    if (token.kind == TokenKind::Number || token.kind == TokenKind::String || token.kind == TokenKind::Date)
        return t + 1;
    if (IsSymbol(token, "("))
        return pastParentheses(statement, t);
    if (token.kind != TokenKind::Word && token.kind != TokenKind::Bracketed && !IsSymbol(token, "."))
        return std::nullopt;
    std::size_t end = IsSymbol(token, ".") ? t : t + 1;
    for (;;) {
        if (end < statement.size() && IsSymbol(statement[end], "(")) {
            const std::optional<std::size_t> past = pastParentheses(statement, end);
            if (!past)
                return std::nullopt;
            end = *past;
        } else if (end + 1 < statement.size() && (IsSymbol(statement[end], ".") || IsSymbol(statement[end], "!")) &&
                   (statement[end + 1].kind == TokenKind::Word || statement[end + 1].kind == TokenKind::Bracketed)) {
            end += 2;
        } else {
            return end;
        }
    }
}

} // namespace

void BindPowersBeforeSigns(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    std::map<std::size_t, std::vector<LineEdit>> edits;
    for (const Statement& statement : LogicalStatements(lines)) {
        for (std::size_t t = 0; t + 1 < statement.size(); ++t) {
            if (!IsSymbol(statement[t], "-") || (t > 0 && !signFollows(statement[t - 1])))
                continue;
            std::optional<std::size_t> end = pastOperand(statement, t + 1);
            if (!end || *end >= statement.size() || !IsSymbol(statement[*end], "^"))
                continue;
            // the powers: "^ operand", each operand with its own sign
            while (end && *end < statement.size() && IsSymbol(statement[*end], "^")) {
                std::size_t next = *end + 1;
                while (next < statement.size() && (IsSymbol(statement[next], "-") || IsSymbol(statement[next], "+")))
                    ++next;
                end = pastOperand(statement, next);
            }
            if (!end)
                continue;
            const Token& last = statement[*end - 1];
            edits[statement[t].line].push_back({statement[t].end(), 0, "("});
            edits[last.line].push_back({last.end(), 0, ")"});
        }
    }
    ApplyEdits(lines, std::move(edits), notes, "a sign before a power written after the power");
}

} // namespace zarododi::vba
