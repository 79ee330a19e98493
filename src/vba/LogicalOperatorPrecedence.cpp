/*
 * Works out where parentheses belong in each logical statement and then writes them into the
 * lines. Parenthesizer cuts the tokens into expressions, level by level of parentheses, splits
 * each expression into operands and operators, and climbs the precedences to find compound right
 * operands. It only collects insertions, because token positions refer to the unedited text; the
 * lines change after the last statement has been examined.
 */
#include "vba/LogicalOperatorPrecedence.h"

#include "vba/VbaLexer.h"

#include <algorithm>
#include <map>
#include <memory>

namespace zarododi::vba {

namespace {

// VBA's precedence of a binary logical operator (higher binds more tightly), or -1 for any other token.
int precedenceOf(const Token& token)
{
    if (token.kind != TokenKind::Word)
        return -1;
    // The index is the precedence, from 0 for Imp to 4 for And, so the order of this array
    // matters.
    static const char* const operators[] = {"Imp", "Eqv", "Xor", "Or", "And"};
    for (int p = 0; p < 5; ++p)
        if (IsWord(token, operators[p]))
            return p;
    return -1;
}

// Tokens that end an expression at their depth of parentheses.
bool endsExpression(const Token& token)
{
    return IsSymbol(token, ",") || IsSymbol(token, ";") || IsSymbol(token, ":=") || IsWord(token, "Then") ||
           IsWord(token, "Else") || IsWord(token, "To") || IsWord(token, "Step");
}

struct Insertion
{
    std::size_t line;
    std::size_t position;
    char text;
};

class Parenthesizer
{
public:
    explicit Parenthesizer(const Statement& statement) : tokens(statement) {}

    std::vector<Insertion> run()
    {
        group(0, tokens.size());
        return insertions;
    }

private:
    // The tokens [begin, end), one level of parentheses: its expressions, and the groups inside them.
    void group(std::size_t begin, std::size_t end)
    {
        std::size_t start = begin;
        int depth = 0;
        for (std::size_t t = begin; t <= end; ++t) {
            if (t < end && IsSymbol(tokens[t], "(")) {
                // The recursive call below overwrites this member, which does no harm: its value
                // is read before the call, and the next outermost "(" sets it again.
                if (depth++ == 0)
                    opened = t;
                continue;
            }
            if (t < end && IsSymbol(tokens[t], ")")) {
                if (--depth == 0)
                    group(opened + 1, t);
                // A stray ")" must not leave the depth negative, or the tokens after it would no
                // longer count as this level.
                depth = std::max(depth, 0);
                continue;
            }
            if (depth == 0 && (t == end || endsExpression(tokens[t]))) {
                expression(start, t);
                start = t + 1;
            }
        }
    }

    // An expression [begin, end) at one level: the operands between its logical operators.
    void expression(std::size_t begin, std::size_t end)
    {
        operands.clear();
        operators.clear();
        std::size_t start = begin;
        int depth = 0;
        for (std::size_t t = begin; t < end; ++t) {
            depth += IsSymbol(tokens[t], "(") ? 1 : IsSymbol(tokens[t], ")") ? -1 : 0;
            const bool member =
                IsSymbol(tokens[t - (t > begin ? 1 : 0)], ".") || IsSymbol(tokens[t - (t > begin ? 1 : 0)], "!");
            // A word after "." or "!" is a member's name, and an operator word with no operand
            // before it does not split.
            if (depth == 0 && precedenceOf(tokens[t]) >= 0 && t > start && !member) {
                operands.emplace_back(start, t);
                operators.push_back(precedenceOf(tokens[t]));
                start = t + 1;
            }
        }
        if (operators.empty() || start >= end)
            return;
        operands.emplace_back(start, end);
        next = 0;
        parse(0);
    }

    // Precedence climbing over operands[next...]: returns whether the part parsed holds an operator.
    bool parse(int least)
    {
        // From here operators[next - 1] is the operator that follows the last operand taken.
        ++next;
        bool compound = false;
        while (next - 1 < operators.size() && operators[next - 1] >= least) {
            const int precedence = operators[next - 1];
            const std::size_t rightFirst = next;
            // Asking for a higher precedence leaves equal operators to the loop, which groups them
            // from the left. With "a Or b And c" the operators are 3 and 4: parse(4) takes b And c
            // and returns true, so operands 1 to 2 get the parentheses.
            const bool rightCompound = parse(precedence + 1);
            if (rightCompound) {
                // The first operand may hold leading words such as "If" or "x =", but rightFirst
                // is at least 1, so no parenthesis opens there.
                const Token& first = tokens[operands[rightFirst].first];
                const Token& last = tokens[operands[next - 1].second - 1];
                insertions.push_back({first.line, first.position, '('});
                insertions.push_back({last.line, last.end(), ')'});
            }
            compound = true;
        }
        return compound;
    }

    const Statement& tokens;
    std::vector<Insertion> insertions;
    std::vector<std::pair<std::size_t, std::size_t>> operands;
    std::vector<int> operators;
    std::size_t next = 0;
    std::size_t opened = 0;
};

} // namespace

void ParenthesizeLogicalOperators(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    // Grouped by line because the two parentheses of a pair may fall on different lines of a
    // continued statement.
    std::map<std::size_t, std::vector<Insertion>> byLine;
    for (const Statement& statement : LogicalStatements(lines))
        for (const Insertion& insertion : Parenthesizer(statement).run())
            byLine[insertion.line].push_back(insertion);
    for (auto& [line, insertions] : byLine) {
        // Inserting from the right keeps the positions further left valid.
        std::stable_sort(insertions.begin(), insertions.end(),
                         [](const Insertion& a, const Insertion& b) { return a.position > b.position; });
        for (const Insertion& insertion : insertions)
            lines[line].insert(insertion.position, 1, insertion.text);
        notes.push_back({static_cast<int>(line) + 1, "parentheses written where VBA binds And, Or, Xor, Eqv and Imp"});
    }
}

} // namespace zarododi::vba
