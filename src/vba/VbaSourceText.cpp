/*
 * Answers questions about lines of VBA: which keyword opens one, where its code ends, which
 * statements and words it holds, and where procedures begin and end. Questions that depend on
 * strings, comments or brackets go through LexLine, while headings, endings and directives are
 * read by a plain scan in which skipBlanks and takeWord move an index along the text.
 * FindProcedures combines both and pairs headings with endings by kind. Each line is judged alone,
 * without knowing whether it continues a comment or statement from the line before.
 */
#include "vba/VbaSourceText.h"

#include <cctype>

namespace zarododi {

namespace {

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameWord(const std::string& word, const char* keyword)
{
    std::size_t k = 0;
    for (; keyword[k] != '\0'; ++k) {
        if (k >= word.size() || lowerAscii(word[k]) != lowerAscii(keyword[k]))
            return false;
    }
    // The whole word has to be used up: "Subs" matches "Sub" for three characters and still fails
    // here.
    return k == word.size();
}

std::size_t skipBlanks(const std::string& text, std::size_t i)
{
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return i;
}

std::size_t wordEnd(const std::string& text, std::size_t i)
{
    while (i < text.size() && IsIdentifierChar(text[i]))
        ++i;
    return i;
}

// The word at i (identifier characters only, possibly empty); i moves past it.
std::string takeWord(const std::string& text, std::size_t& i)
{
    const std::size_t start = i;
    i = wordEnd(text, i);
    return text.substr(start, i - start);
}

bool isModifier(const std::string& word)
{
    return sameWord(word, "Public") || sameWord(word, "Private") || sameWord(word, "Friend") ||
           sameWord(word, "Static");
}

std::optional<ProcedureKind> procedureKeyword(const std::string& word)
{
    if (sameWord(word, "Sub"))
        return ProcedureKind::Sub;
    if (sameWord(word, "Function"))
        return ProcedureKind::Function;
    if (sameWord(word, "Property"))
        return ProcedureKind::Property;
    return std::nullopt;
}

} // namespace

bool LineStartsWithKeyword(const std::string& line, const std::string& keyword)
{
    std::size_t i = skipBlanks(line, 0);
    std::size_t k = 0;
    while (k < keyword.size()) {
        // One blank in the keyword stands for a run of blanks or tabs in the line, so "End Sub" is
        // found however far apart its words are.
        if (keyword[k] == ' ') {
            if (i >= line.size() || !IsBlank(line[i]))
                return false;
            i = skipBlanks(line, i);
            ++k;
            continue;
        }
        if (i >= line.size() || lowerAscii(line[i]) != lowerAscii(keyword[k]))
            return false;
        ++i;
        ++k;
    }
    // A name character right after the keyword means a longer word: "Attributes" does not start
    // with "Attribute".
    return i == line.size() || !IsIdentifierChar(line[i]);
}

bool IsAttributeLine(const std::string& line)
{
    return LineStartsWithKeyword(line, "Attribute");
}

std::size_t CodeEnd(const std::string& line)
{
    // Lexing the line keeps an apostrophe inside a string from passing for a comment: for s =
    // "it's" ' note the result is 11, not 7.
    for (const Token& token : LexLine(line))
        if (token.kind == TokenKind::Comment)
            return token.position;
    return line.size();
}

bool CodeFollows(const std::string& line, std::size_t pos)
{
    const std::string rest = pos < line.size() ? line.substr(pos) : std::string();
    // The first token decides, so the loop runs at most once. The rest is lexed as a line of its
    // own, so a Rem at pos counts as a comment.
    for (const Token& token : LexLine(rest))
        return token.kind != TokenKind::Comment;
    return false;
}

std::vector<CodeWord> CodeWords(const std::string& line)
{
    std::vector<CodeWord> words;
    for (const Token& token : LexLine(line)) {
        if (token.kind == TokenKind::Word || token.kind == TokenKind::Number) {
            words.push_back({token.position, token.text});
        } else if (token.kind == TokenKind::Bracketed) {
            // the names of a bracketed expression (['My Sheet'!A1]) are words of the code too
            const std::size_t inner = token.position + 1;
            // The scan runs over the line itself and not token.text, so the recorded positions are
            // offsets in the line.
            for (std::size_t i = inner; i < inner + token.text.size();) {
                if (IsIdentifierChar(line[i])) {
                    const std::size_t start = i;
                    words.push_back({start, takeWord(line, i)});
                } else {
                    ++i;
                }
            }
        }
    }
    return words;
}

std::vector<std::string> CodeStatements(const std::string& line)
{
    std::vector<std::string> statements;
    std::size_t start = 0;
    for (const Token& token : LexLine(line)) {
        if (token.kind == TokenKind::Separator) {
            statements.push_back(line.substr(start, token.position - start));
            start = token.end();
        } else if (token.kind == TokenKind::Comment) {
            // a Rem statement is a comment: the blanks in front of it make no statement
            if (token.text.front() != '\'' && !statements.empty())
                return statements;
            // An apostrophe keeps the code before it, blanks included: "a: b ' c" gives "a" and "
            // b ". A line with just a Rem gives one empty entry, so the result has at least one
            // element.
            statements.push_back(token.text.front() != '\'' ? std::string()
                                                            : line.substr(start, token.position - start));
            return statements;
        }
    }
    statements.push_back(line.substr(start));
    return statements;
}

Directive DirectiveOf(const std::string& line, std::string& rest)
{
    std::size_t i = skipBlanks(line, 0);
    if (i >= line.size() || line[i] != '#')
        return Directive::None;
    i = skipBlanks(line, i + 1);
    const std::string keyword = takeWord(line, i);
    // rest starts right after the keyword, blanks included, and is set even when the keyword turns
    // out to be unknown; without a "#" it stays as the caller passed it.
    rest = line.substr(i);
    if (sameWord(keyword, "Const"))
        return Directive::Const;
    if (sameWord(keyword, "If"))
        return Directive::If;
    if (sameWord(keyword, "ElseIf"))
        return Directive::ElseIf;
    if (sameWord(keyword, "EndIf"))
        return Directive::EndIf;
    if (sameWord(keyword, "Else"))
        return Directive::Else;
    // "End If" in two words moves rest past the "If" as well; End followed by another word is no
    // directive.
    if (sameWord(keyword, "End")) {
        std::size_t j = skipBlanks(line, i);
        if (sameWord(takeWord(line, j), "If")) {
            rest = line.substr(j);
            return Directive::EndIf;
        }
    }
    return Directive::None;
}

std::optional<ProcedureHeading> ProcedureDeclaredBy(const std::string& line)
{
    std::size_t i = skipBlanks(line, 0);
    std::string word = takeWord(line, i);
    // Modifiers can stack up, as in "Private Static Sub". Declare is neither a modifier nor a
    // procedure keyword, so "Private Declare Function f" yields no heading.
    while (isModifier(word)) {
        if (i >= line.size() || !IsBlank(line[i]))
            return std::nullopt;
        i = skipBlanks(line, i);
        word = takeWord(line, i);
    }
    const std::optional<ProcedureKind> kind = procedureKeyword(word);
    if (!kind || (i < line.size() && !IsBlank(line[i])))
        return std::nullopt;
    i = skipBlanks(line, i);
    std::string name = takeWord(line, i);
    // The accessor word is skipped: "Property Get Count" gives the name Count. The name is empty
    // when the line stops after the keyword.
    if (*kind == ProcedureKind::Property && (sameWord(name, "Get") || sameWord(name, "Let") || sameWord(name, "Set"))) {
        i = skipBlanks(line, i);
        name = takeWord(line, i);
    }
    return ProcedureHeading{*kind, name};
}

std::optional<ProcedureKind> ProcedureEndedBy(const std::string& statement)
{
    std::size_t i = skipBlanks(statement, 0);
    if (!sameWord(takeWord(statement, i), "End") || i >= statement.size() || !IsBlank(statement[i]))
        return std::nullopt;
    i = skipBlanks(statement, i);
    const std::optional<ProcedureKind> kind = procedureKeyword(takeWord(statement, i));
    if (!kind)
        return std::nullopt;
    if (i < statement.size() && !IsBlank(statement[i]) && statement[i] != '\'' && statement[i] != ':')
        return std::nullopt;
    return kind;
}

std::vector<VbaProcedure> FindProcedures(const std::vector<std::string>& lines, std::optional<ProcedureKind> only)
{
    std::vector<VbaProcedure> procedures;
    for (std::size_t first = 0; first < lines.size(); ++first) {
        const std::optional<ProcedureHeading> heading = ProcedureDeclaredBy(lines[first]);
        if (!heading || (only && heading->kind != *only))
            continue;
        VbaProcedure procedure{*heading, first, first, false};
        const std::vector<std::string> statements = CodeStatements(lines[first]);
        // Entry 0 is the heading itself. "Sub A(): End Sub" closes on its own line, and the loop
        // over later lines then does not run.
        for (std::size_t k = 1; k < statements.size() && !procedure.closed; ++k)
            procedure.closed = ProcedureEndedBy(statements[k]) == heading->kind;
        for (std::size_t last = first + 1; last < lines.size() && !procedure.closed; ++last) {
            procedure.lastLine = last;
            // An empty optional does not equal a value, so a line that ends nothing, or ends
            // another kind, leaves the procedure open. Without a match lastLine reaches the
            // module's last line and closed stays false.
            procedure.closed = ProcedureEndedBy(lines[last]) == heading->kind;
        }
        procedures.push_back(procedure);
        first = procedure.lastLine;
    }
    return procedures;
}

bool ShapesBlocks(const std::string& line)
{
    if (ProcedureDeclaredBy(line))
        return true;
    // Only the line's first statement is judged. Leaving out the comment lets "If x Then ' note"
    // end in Then, which the last test needs.
    std::vector<Token> tokens;
    for (const Token& token : LexLine(line)) {
        if (token.kind == TokenKind::Comment || token.kind == TokenKind::Separator)
            break;
        tokens.push_back(token);
    }
    std::size_t w = 0;
    while (w < tokens.size() && (IsWord(tokens[w], "Public") || IsWord(tokens[w], "Private")))
        ++w;
    if (w >= tokens.size())
        return false;
    const Token& first = tokens[w];
    for (const char* keyword :
         {"Next", "Loop", "Wend", "Else", "ElseIf", "Case", "For", "Do", "While", "With", "Select", "Type", "Enum"})
        if (IsWord(first, keyword))
            return true;
    // End alone stops the program and shapes no block; a word after it, as in "End If" or "End
    // With", makes it a block's end.
    if (IsWord(first, "End"))
        return w + 1 < tokens.size() && tokens[w + 1].kind == TokenKind::Word;
    // a block If: nothing after Then
    return IsWord(first, "If") && IsWord(tokens.back(), "Then");
}

bool DeclaresProcedure(const std::string& source, const std::string& procedure)
{
    // A heading cut off after its keyword has an empty name, which an empty argument would match.
    if (procedure.empty())
        return false;
    for (const std::string& line : SplitLines(source)) {
        const std::optional<ProcedureHeading> heading = ProcedureDeclaredBy(line);
        if (heading && heading->kind != ProcedureKind::Property && sameWord(heading->name, procedure.c_str()))
            return true;
    }
    return false;
}

std::size_t PastStringLiteral(const std::string& line, std::size_t quote)
{
    // Lexing from the opening quote makes the string the first token, whatever stands before it.
    // For x = "a""b" and quote 4, the token is six bytes long and the result is 10.
    const std::vector<Token> tokens = LexLine(line.substr(quote));
    if (tokens.empty() || tokens.front().kind != TokenKind::String || !tokens.front().closed)
        return std::string::npos;
    return quote + tokens.front().end();
}

} // namespace zarododi
