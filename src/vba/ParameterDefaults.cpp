/*
 * Walks the lines of each procedure declaration and, where one ends in "=" and a continuation,
 * erases that "=" and writes it before the next line's first token.
 */
#include "vba/ParameterDefaults.h"

#include "vba/VbaSourceText.h"

namespace zarododi::vba {

void MoveDefaultsEqualsToTheirValues(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    const std::vector<LexedLine> lexed = LexLines(lines);
    bool inDeclaration = false;
    // Stops before the last line, which has no line after it to take the "=".
    for (std::size_t n = 0; n + 1 < lines.size(); ++n) {
        inDeclaration = inDeclaration || ProcedureDeclaredBy(lines[n]).has_value();
        if (!inDeclaration)
            continue;
        // The declaration lasts as long as its lines end in a continuation.
        inDeclaration = ContinuesOnNextLine(lines[n]);
        const std::vector<Token>& tokens = lexed[n].tokens;
        // "... = _": the "=" is the last token before the continuation
        if (tokens.size() < 2 || tokens.back().kind != TokenKind::Continuation ||
            !IsSymbol(tokens[tokens.size() - 2], "=") || lexed[n + 1].tokens.empty())
            continue;
        const Token& equals = tokens[tokens.size() - 2];
        const std::size_t value = lexed[n + 1].tokens.front().position;
        lines[n].erase(equals.position, 1);
        lines[n + 1].insert(value, "= ");
        // Line numbers in notes start at 1, so n + 2 is the value's line.
        notes.push_back({static_cast<int>(n) + 2, "a parameter's default written on the line of its ="});
    }
}

} // namespace zarododi::vba
