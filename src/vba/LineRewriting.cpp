/*
 * Cuts lexed lines and statements into the pieces a rewrite works on and carries its edits back
 * into the text. A rewrite either goes line by line through RewriteCodeLines, which edits a line
 * as soon as the callback returns, or gathers its edits by line index and hands them over
 * together. Both ways end in the single-line ApplyEdits, and a line without edits gets no note.
 */
#include "vba/LineRewriting.h"

#include <algorithm>
#include <utility>

namespace zarododi::vba {

std::vector<Token> CodeTokens(const LexedLine& line)
{
    std::vector<Token> tokens;
    for (const Token& token : line.tokens) {
        if (token.kind == TokenKind::Comment)
            break;
        tokens.push_back(token);
    }
    return tokens;
}

bool IsMemberName(const std::vector<Token>& tokens, std::size_t t)
{
    return t > 0 && t < tokens.size() && (IsSymbol(tokens[t - 1], ".") || IsSymbol(tokens[t - 1], "!"));
}

std::vector<std::pair<std::size_t, std::size_t>> StatementClauses(const Statement& statement)
{
    std::vector<std::pair<std::size_t, std::size_t>> found;
    std::size_t first = 0;
    int depth = 0;
    // Then and Else split only outside parentheses: "If a Then b Else c" gives [0, 2), [3, 4) and
    // [5, 6), and a statement that ends in Then gives an empty last range.
    for (std::size_t t = 0; t < statement.size(); ++t) {
        const Token& token = statement[t];
        depth += IsSymbol(token, "(") ? 1 : IsSymbol(token, ")") ? -1 : 0;
        if (depth == 0 && (IsWord(token, "Then") || IsWord(token, "Else"))) {
            found.emplace_back(first, t);
            first = t + 1;
        }
    }
    found.emplace_back(first, statement.size());
    return found;
}

void ApplyEdits(std::string& line, std::vector<LineEdit> edits)
{
    // Edits at equal positions keep the order given, so of two insertions at one place the later
    // one ends up in front.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const LineEdit& a, const LineEdit& b) { return a.position > b.position; });
    for (const LineEdit& edit : edits)
        line.replace(edit.position, edit.length, edit.text);
}

void ApplyEdits(std::vector<std::string>& lines, std::map<std::size_t, std::vector<LineEdit>> edits,
                std::vector<AdaptationNote>& notes, const std::string& noteText)
{
    for (auto& [index, lineEdits] : edits) {
        if (lineEdits.empty())
            continue;
        ApplyEdits(lines[index], std::move(lineEdits));
        notes.push_back({static_cast<int>(index) + 1, noteText});
    }
}

void RewriteCodeLines(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes, const std::string& noteText,
                      const std::function<std::vector<LineEdit>(const CodeLine&)>& editsOf)
{
    // Lexing once is enough: an edit changes only its own line, so the tokens of the lines after
    // it still fit their text.
    const std::vector<LexedLine> lexed = LexLines(lines);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lexed[n].directive)
            continue;
        const std::vector<Token> tokens = CodeTokens(lexed[n]);
        std::vector<LineEdit> edits =
            editsOf(CodeLine{n, lines[n], tokens, lexed[n].continuesStatement, ContinuesOnNextLine(lines[n])});
        if (edits.empty())
            continue;
        ApplyEdits(lines[n], std::move(edits));
        notes.push_back({static_cast<int>(n) + 1, noteText});
    }
}

} // namespace zarododi::vba
