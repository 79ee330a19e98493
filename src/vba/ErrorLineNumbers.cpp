/*
 * Gives procedures that read Erl a local variable holding the last line number passed.
 * KeepErrorLineNumbers lexes the unedited lines once and notes the number each starts with, then
 * goes through the procedures and gathers edits by line index. The lines, their tokens and their
 * numbers are matched by that index. Nothing is written until ApplyEdits at the end, so every
 * edit's position refers to the text as it was lexed.
 */
#include "vba/ErrorLineNumbers.h"

#include "vba/LineRewriting.h"
#include "vba/VbaLexer.h"
#include "vba/VbaSourceText.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <optional>

namespace zarododi::vba {

namespace {

constexpr const char* ErrorLineVariable = "ZzErl";

// The line's number when the line starts with one ("10 x = 1", "20: y = 2", "30").
std::optional<std::string> lineNumberOf(const std::string& line, const LexedLine& lexed)
{
    // A number that opens a continued line is an operand of the statement above ("x = 5 + _", then
    // "10"), not a line number.
    if (lexed.directive || lexed.continuesStatement || lexed.tokens.empty())
        return std::nullopt;
    const Token& first = lexed.tokens[0];
    if (first.kind != TokenKind::Number ||
        !std::all_of(first.text.begin(), first.text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // The size test comes first and guards the index; it also lets through a line that holds only
    // its number ("30").
    if (first.end() < line.size() && !IsBlank(line[first.end()]) && line[first.end()] != ':')
        return std::nullopt;
    return first.text;
}

bool readsErl(const std::vector<Token>& tokens, std::size_t t)
{
    return IsWord(tokens[t], "Erl") && !IsMemberName(tokens, t);
}

} // namespace

void KeepErrorLineNumbers(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    const std::vector<LexedLine> lexed = LexLines(lines);
    std::vector<std::optional<std::string>> numbers(lines.size());
    bool numbered = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        numbers[n] = lineNumberOf(lines[n], lexed[n]);
        numbered = numbered || numbers[n].has_value();
    }
    if (!numbered)
        return;
    std::map<std::size_t, std::vector<LineEdit>> edits;
    for (const VbaProcedure& procedure : FindProcedures(lines)) {
        bool reads = false;
        bool hasNumbers = false;
        for (std::size_t n = procedure.firstLine; n <= procedure.lastLine && n < lines.size(); ++n) {
            const std::vector<Token> tokens = CodeTokens(lexed[n]);
            for (std::size_t t = 0; t < tokens.size(); ++t)
                reads = reads || readsErl(tokens, t);
            // A number counts only below the procedure's first line.
            hasNumbers = hasNumbers || (n > procedure.firstLine && numbers[n]);
        }
        if (!reads)
            continue;
        // With no number to record, Erl becomes the literal 0 and no variable is declared.
        const std::string value = hasNumbers ? ErrorLineVariable : "0";
        for (std::size_t n = procedure.firstLine; n <= procedure.lastLine && n < lines.size(); ++n) {
            const std::vector<Token> tokens = CodeTokens(lexed[n]);
            for (std::size_t t = 0; t < tokens.size(); ++t)
                if (readsErl(tokens, t))
                    edits[n].push_back({tokens[t].position, tokens[t].length, value});
        }
        if (!hasNumbers)
            continue;
        // the variable, declared where the declaration ends
        std::size_t declarationEnd = procedure.firstLine;
        // In a declaration written over several lines, the Dim can only follow the last of them.
        while (declarationEnd < procedure.lastLine && ContinuesOnNextLine(lines[declarationEnd]))
            ++declarationEnd;
        const std::vector<Token> heading = CodeTokens(lexed[declarationEnd]);
        if (heading.empty() || heading.back().kind == TokenKind::Continuation)
            continue;
        // The length 0 makes this an insertion, right after the last code token.
        edits[declarationEnd].push_back(
            {heading.back().end(), 0, std::string(": Dim ") + ErrorLineVariable + " As Long"});
        for (std::size_t n = declarationEnd + 1; n < procedure.lastLine && n < lines.size(); ++n) {
            if (!numbers[n] || ContinuesOnNextLine(lines[n]))
                continue;
            const std::vector<Token> tokens = CodeTokens(lexed[n]);
            const std::string set = std::string(ErrorLineVariable) + " = " + *numbers[n];
            // Token 0 is the number. A colon after it is stepped over, so "20: y = 2" becomes "20:
            // ZzErl = 20: y = 2".
            std::size_t first = 1;
            if (first < tokens.size() && tokens[first].kind == TokenKind::Separator)
                ++first;
            // A line with its number alone still has to record it: "30" becomes "30 ZzErl = 30".
            if (first >= tokens.size()) {
                edits[n].push_back({tokens[0].end(), 0, " " + set});
                continue;
            }
            const Token& keyword = tokens[first];
            // Other statements get the assignment in front, so that the number is already stored
            // when the statement itself raises the error.
            const bool goesOnWithBlock = IsAnyWord(keyword, {"Case", "Else", "End", "Next", "Loop", "Wend"});
            if (!goesOnWithBlock) {
                edits[n].push_back({keyword.position, 0, set + ": "});
                continue;
            }
            // after the line's first statement; a block's ElseIf and the procedure's end take no statement after
            if (IsWord(keyword, "ElseIf") || (IsWord(keyword, "End") && first + 1 < tokens.size() &&
                                              IsAnyWord(tokens[first + 1], {"Sub", "Function", "Property"})))
                continue;
            // "20 Case 2: y = 1" gets the text before its colon and becomes "20 Case 2: ZzErl = 20
            // : y = 1".
            const auto separator = std::find_if(tokens.begin() + static_cast<std::ptrdiff_t>(first), tokens.end(),
                                                [](const Token& k) { return k.kind == TokenKind::Separator; });
            const std::size_t at = separator == tokens.end() ? tokens.back().end() : separator->position;
            edits[n].push_back({at, 0, ": " + set + (separator == tokens.end() ? "" : " ")});
        }
    }
    ApplyEdits(lines, std::move(edits), notes, "Erl kept as the procedure's last numbered line");
}

} // namespace zarododi::vba
