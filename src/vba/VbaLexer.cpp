/*
 * Turns VBA source text into tokens in three layers. LexLine scans one physical line from left to
 * right and must be told whether it continues a comment; LexLines runs it over a module in order
 * and carries the comment and continuation state along; LogicalStatements regroups the tokens into
 * statements that can span lines. The scanner picks a token's kind from its first character,
 * sometimes looking at its neighbours, so the order of the tests matters. A string or bracket left
 * open yields a token marked as not closed instead of an error.
 */
#include "vba/VbaLexer.h"

#include "core/PathRules.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace zarododi {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

bool onlyBlanksFrom(const std::string& line, std::size_t i)
{
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    return i == line.size();
}

// The end of a date literal whose "#" is at `hash` (#1/31/2024#, #12:30:00 PM#, #2024-01-31#), or npos when none
// starts there: the "#" of a file number (Print #1, ...) is no date.
std::size_t dateLiteralEnd(const std::string& line, std::size_t hash)
{
    std::size_t i = hash + 1;
    if (i >= line.size() || !isDigit(line[i]))
        return std::string::npos;
    bool separator = false;
    for (; i < line.size() && line[i] != '#'; ++i) {
        const char c = line[i];
        // The letters let in are those of AM and PM in either case; anything else, such as the
        // comma in "Print #1, x", rules out a date.
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '/' || c == '-' || c == ':')
            separator = true;
        else if (!isDigit(c) && !IsBlank(c) && c != '.' && lower != 'a' && lower != 'p' && lower != 'm')
            return std::string::npos;
    }
    // Both the closing "#" and a separator are required, so "#1#" is no date, while "#1/31/2024#"
    // gives the offset just past its second "#".
    return i < line.size() && separator ? i + 1 : std::string::npos;
}

// The end of the numeric literal starting at i: decimal digits with a fraction and an exponent, or &H/&O digits;
// a type suffix belongs to it.
std::size_t numberEnd(const std::string& line, std::size_t i)
{
    std::size_t j = i;
    if (line[j] == '&') {
        // Reading line[j + 1] unchecked relies on startsNumber, which accepts "&" only when the
        // letter and at least one digit follow.
        const bool hex = line[j + 1] == 'H' || line[j + 1] == 'h';
        j += 2;
        while (j < line.size() && (hex ? isHexDigit(line[j]) : (line[j] >= '0' && line[j] <= '7')))
            ++j;
        if (j < line.size() && (line[j] == '&' || line[j] == '%' || line[j] == '^'))
            ++j;
        return j;
    }
    while (j < line.size() && (isDigit(line[j]) || line[j] == '.'))
        ++j;
    if (j < line.size() && (line[j] == 'e' || line[j] == 'E' || line[j] == 'd' || line[j] == 'D')) {
        // A second index looks ahead, and the exponent is taken only once a digit is found:
        // "1.5E+3" is one number, while in "1Else" j stays before the "E" and the word is lexed on
        // its own.
        std::size_t k = j + 1;
        if (k < line.size() && (line[k] == '+' || line[k] == '-'))
            ++k;
        if (k < line.size() && isDigit(line[k])) {
            while (k < line.size() && isDigit(line[k]))
                ++k;
            j = k;
        }
    }
    // strchr also finds the terminating zero of its list, hence the test for '\0'. A suffix
    // directly followed by a name character is left as an operator: "2#" is one token, but "1&x"
    // is 1, & and x.
    if (j < line.size() && line[j] != '\0' && std::strchr("%&!#@^", line[j]) != nullptr &&
        (j + 1 >= line.size() || !IsIdentifierChar(line[j + 1])))
        ++j;
    return j;
}

bool startsNumber(const std::string& line, std::size_t i, const std::vector<Token>& tokens)
{
    const char c = line[i];
    if (isDigit(c))
        return true;
    if (c == '&' && i + 1 < line.size()) {
        const char k = line[i + 1];
        if (k == 'H' || k == 'h')
            return i + 2 < line.size() && isHexDigit(line[i + 2]);
        if (k == 'O' || k == 'o')
            return i + 2 < line.size() && line[i + 2] >= '0' && line[i + 2] <= '7';
        return false;
    }
    // ".5" is a number; "x.5" is no expression of VBA, and "a.b" a member
    if (c == '.' && i + 1 < line.size() && isDigit(line[i + 1])) {
        // With a blank before the dot, or no token at all, this is a number. When a token touches
        // the dot, its kind decides: "(.5" holds a number, "x.5" and ").5" do not.
        if (tokens.empty() || tokens.back().end() != i)
            return true;
        const Token& before = tokens.back();
        return before.kind != TokenKind::Word && !IsSymbol(before, ")") && before.kind != TokenKind::Bracketed;
    }
    return false;
}

// The two-character operators; VBA takes the comparisons with their characters swapped too.
bool isTwoCharacterSymbol(const std::string& line, std::size_t i)
{
    if (i + 1 >= line.size())
        return false;
    static const char* const pairs[] = {"<=", ">=", "<>", "=<", "=>", "><", ":="};
    for (const char* pair : pairs)
        if (line[i] == pair[0] && line[i + 1] == pair[1])
            return true;
    return false;
}

} // namespace

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsIdentifierChar(char c)
{
    // Bytes from 0x80 up count as name characters, so a multi-byte character stays whole inside a
    // name.
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || u >= 0x80;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        lines.push_back(text.substr(start, end - start));
        // For CR LF, end moves onto the LF so that the pair counts as one break: "a\r\nb" gives
        // "a" and "b". An empty text gives no lines.
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

bool ContinuesOnNextLine(const std::string& line)
{
    std::size_t end = line.size();
    while (end > 0 && IsBlank(line[end - 1]))
        --end;
    // The blank before "_" tells a continuation from a name ending in an underscore: "x _"
    // continues, "x_" does not, and a line of "_" alone does.
    return end > 0 && line[end - 1] == '_' && (end == 1 || IsBlank(line[end - 2]));
}

bool IsWord(const Token& token, const char* word)
{
    // The kind is tested first, so a string literal with the value "Then" does not pass for the
    // keyword.
    return token.kind == TokenKind::Word && SameTextIgnoringCase(token.text, word);
}

bool IsAnyWord(const Token& token, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(), [&](const char* word) { return IsWord(token, word); });
}

bool IsSymbol(const Token& token, const char* symbol)
{
    return (token.kind == TokenKind::Symbol || token.kind == TokenKind::Separator) && token.text == symbol;
}

std::vector<Token> LexLine(const std::string& line, bool insideComment)
{
    std::vector<Token> tokens;
    const std::size_t n = line.size();
    if (insideComment) {
        if (n > 0)
            tokens.push_back({TokenKind::Comment, 0, n, line});
        return tokens;
    }
    bool statementStart = true;
    std::size_t i = 0;
    auto add = [&](TokenKind kind, std::size_t start, std::size_t end, std::string text) {
        tokens.push_back({kind, start, end - start, std::move(text)});
    };
    while (i < n) {
        const char c = line[i];
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        if (c == '\'') {
            add(TokenKind::Comment, start, n, line.substr(start));
            break;
        }
        if (c == '"') {
            std::string value;
            bool closed = false;
            ++i;
            while (i < n) {
                if (line[i] == '"') {
                    // A doubled quote adds one quote to the value and the scan goes on, so the
                    // length differs from that of the text: "a""b" spans six bytes and has the
                    // value a"b.
                    if (i + 1 < n && line[i + 1] == '"') {
                        value += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += line[i++];
            }
            add(TokenKind::String, start, i, value);
            tokens.back().closed = closed;
        } else if (c == '[') {
            const std::size_t close = line.find(']', i);
            i = close == std::string::npos ? n : close + 1;
            add(TokenKind::Bracketed, start, i,
                line.substr(start + 1, (close == std::string::npos ? n : close) - start - 1));
            tokens.back().closed = close != std::string::npos;
        } else if (c == '#' && dateLiteralEnd(line, i) != std::string::npos) {
            i = dateLiteralEnd(line, i);
            add(TokenKind::Date, start, i, line.substr(start + 1, i - start - 2));
        } else if (startsNumber(line, i, tokens)) {
            i = numberEnd(line, i);
            add(TokenKind::Number, start, i, line.substr(start, i - start));
        } else if (IsIdentifierChar(c)) {
            // Digits are name characters too, so this branch has to come after the one for
            // numbers.
            while (i < n && IsIdentifierChar(line[i]))
                ++i;
            std::string word = line.substr(start, i - start);
            if (word == "_" && (start == 0 || IsBlank(line[start - 1])) && onlyBlanksFrom(line, i)) {
                add(TokenKind::Continuation, start, i, word);
                break;
            }
            if (statementStart && SameTextIgnoringCase(word, "Rem")) {
                add(TokenKind::Comment, start, n, line.substr(start));
                break;
            }
            char suffix = '\0';
            // The suffix counts in the token's length but not in its text. "a& b" gives a the
            // suffix &, while in "a&b" the & is left to be an operator.
            if (i < n && line[i] != '\0' && std::strchr("$%&!#@", line[i]) != nullptr &&
                (i + 1 >= n || !IsIdentifierChar(line[i + 1])))
                suffix = line[i++];
            add(TokenKind::Word, start, i, word);
            tokens.back().suffix = suffix;
        } else if (c == ':' && !(i + 1 < n && line[i + 1] == '=')) {
            ++i;
            add(TokenKind::Separator, start, i, ":");
            statementStart = true;
            // Skipping the reset at the foot of the loop keeps statementStart true, so that in "x
            // = 1: Rem note" the Rem begins a comment.
            continue;
        } else {
            i += isTwoCharacterSymbol(line, i) ? 2 : 1;
            add(TokenKind::Symbol, start, i, line.substr(start, i - start));
        }
        statementStart = false;
    }
    return tokens;
}

std::vector<LexedLine> LexLines(const std::vector<std::string>& lines)
{
    std::vector<LexedLine> lexed;
    lexed.reserve(lines.size());
    bool insideComment = false;
    bool continued = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        LexedLine line;
        line.tokens = LexLine(lines[n], insideComment);
        for (Token& token : line.tokens)
            token.line = n;
        // Both flags describe how this line begins, so they are set from the state the line before
        // left, ahead of the updates below.
        line.continuesStatement = continued && !insideComment;
        line.directive = !insideComment && !continued && !line.tokens.empty() && IsSymbol(line.tokens.front(), "#");
        const bool endsInComment = !line.tokens.empty() && line.tokens.back().kind == TokenKind::Comment;
        // An empty line inside a continued comment has no tokens and so ends the comment.
        insideComment = endsInComment && ContinuesOnNextLine(lines[n]);
        continued = !line.tokens.empty() && line.tokens.back().kind == TokenKind::Continuation;
        lexed.push_back(std::move(line));
    }
    return lexed;
}

std::vector<Statement> LogicalStatements(const std::vector<std::string>& lines)
{
    // The last element is the statement being built. endStatement opens a new one only when that
    // one has tokens, so blank lines and "::" add nothing.
    std::vector<Statement> statements(1);
    auto endStatement = [&] {
        if (!statements.back().empty())
            statements.emplace_back();
    };
    for (const LexedLine& line : LexLines(lines)) {
        if (line.directive) {
            endStatement();
            continue;
        }
        bool continued = false;
        for (const Token& token : line.tokens) {
            if (token.kind == TokenKind::Comment)
                break;
            if (token.kind == TokenKind::Separator)
                endStatement();
            else if (token.kind == TokenKind::Continuation)
                continued = true;
            else
                statements.back().push_back(token);
        }
        if (!continued)
            endStatement();
    }
    // Only the last element can be empty here; a statement whose final line still asks for a
    // continuation is kept.
    if (statements.back().empty())
        statements.pop_back();
    return statements;
}

} // namespace zarododi
