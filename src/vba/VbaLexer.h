#pragma once

// The tokens of VBA source text: the one place that knows where string literals, comments (an apostrophe or a Rem
// statement, continued with " _"), bracketed names, date literals, statement separators, line continuations and
// directive lines begin and end. Every reader of VBA text (the macro catalogue, the engine differences, the
// conditional compilation, the rewrites for the office's parser, the code viewer's colours) reads it through
// these tokens or the line rules built on them (VbaSourceText.h). No office involved.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace zarododi {

// Splits a text into lines at CR LF, a lone CR or a lone LF; a final line break adds no empty line.
std::vector<std::string> SplitLines(const std::string& text);

// True for a blank inside a line: a space or a tab.
bool IsBlank(char c);

// True for a character that may be part of a VBA name (letters, digits, "_", any non-ASCII character).
bool IsIdentifierChar(char c);

// True when the line ends with a blank and "_" (blanks after it allowed): the statement, or the comment, goes on in
// the next line.
bool ContinuesOnNextLine(const std::string& line);

enum class TokenKind {
    Word,         // a name or keyword; `text` without a type suffix, which is in `suffix`
    Number,       // a numeric literal as written: 12, 1.5E3, &HFF&, 2#
    String,       // a string literal; `text` holds its value (a doubled quote as one quote)
    Date,         // a date literal (#1/31/2024#); `text` between the #s
    Bracketed,    // a bracketed name or expression ([A1:B2], [_First]); `text` between the brackets
    Separator,    // ":" between statements (not the ":=" of a named argument)
    Symbol,       // an operator or punctuation: one character, or ":=", "<=", ">=", "<>"
    Comment,      // from an apostrophe or a Rem statement to the end of the line; a whole line that continues one
    Continuation, // " _" at the end of a line: the statement goes on in the next line
};

struct Token
{
    TokenKind kind = TokenKind::Word;
    std::size_t position = 0; // where it starts in its line (bytes)
    std::size_t length = 0;   // how many bytes of the line it spans
    std::string text;
    char suffix = '\0';   // a Word's type suffix ($ % & ! # @), a Number's is part of its text
    bool closed = true;   // false for a string literal or bracketed name its line does not close
    std::size_t line = 0; // the line (from 0) in a module; 0 for a line lexed alone

    std::size_t end() const { return position + length; }
};

// The tokens of one line, blanks left out. `insideComment`: the line continues a comment of the line before it and
// is one Comment token (when not empty). A Rem starting a statement (at the line's start or after ":") begins a
// comment. A line whose code starts with "#" is a directive line: its tokens follow "#" as on any line.
std::vector<Token> LexLine(const std::string& line, bool insideComment = false);

// A module's lines, each with its tokens, knowing which lines continue a comment or a statement.
struct LexedLine
{
    std::vector<Token> tokens;
    bool directive = false;          // a conditional-compilation directive line ("#If ...", "#Const ...")
    bool continuesStatement = false; // the line before ended with a continuation
};

std::vector<LexedLine> LexLines(const std::vector<std::string>& lines);

// A logical statement: its tokens (each with its line) from one or more physical lines joined by continuations,
// up to a separator, a comment or the end of its last line. Neither comments, separators nor continuations are
// among the tokens.
using Statement = std::vector<Token>;

// The module's statements in order, directive lines left out; empty statements are not listed.
std::vector<Statement> LogicalStatements(const std::vector<std::string>& lines);

// True when the token is a Word with that text, letter case ignored.
bool IsWord(const Token& token, const char* word);

// True when the token is a Word with one of those texts, letter case ignored.
bool IsAnyWord(const Token& token, std::initializer_list<const char*> words);

// True when the token is a Symbol or Separator with that text.
bool IsSymbol(const Token& token, const char* symbol);

} // namespace zarododi
