#pragma once

// The frame every rewrite of a module's text works in: it lexes the lines, leaves out directive lines and comments,
// asks the rewrite for the changes of each line of code and makes them, right to left so that positions stay valid,
// noting every line it changed. A rewrite only says what to change where.

#include "vba/AdaptationNote.h"
#include "vba/VbaLexer.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zarododi::vba {

// A change of a line: `length` bytes from `position` replaced by `text` (0 bytes: `text` inserted there).
struct LineEdit
{
    std::size_t position = 0;
    std::size_t length = 0;
    std::string text;
};

// The code tokens of a lexed line: those before its comment.
std::vector<Token> CodeTokens(const LexedLine& line);

// True when the token at `t` names a member: it follows "." or "!" ("x.Name", "d!key").
bool IsMemberName(const std::vector<Token>& tokens, std::size_t t);

// The statements a logical statement holds, as [first, last) token ranges: a single-line If holds one after Then and
// one after Else.
std::vector<std::pair<std::size_t, std::size_t>> StatementClauses(const Statement& statement);

// Makes a line's edits, right to left (positions in the line as it was).
void ApplyEdits(std::string& line, std::vector<LineEdit> edits);

// Makes the edits of each line (by its index) and notes every line changed with `noteText`.
void ApplyEdits(std::vector<std::string>& lines, std::map<std::size_t, std::vector<LineEdit>> edits,
                std::vector<AdaptationNote>& notes, const std::string& noteText);

// A line of code as a rewrite sees it: its index, its tokens and how it sits among the lines around it.
struct CodeLine
{
    std::size_t index = 0;
    const std::string& text;
    const std::vector<Token>& tokens; // code tokens, the comment left out
    bool continuesStatement = false;  // the line before ended with a continuation
    bool continuesOnNextLine = false; // this line ends with one
};

// Rewrites a module line by line, from the first line to the last: `editsOf` gives the edits of each line of code
// (directive lines are not offered), made as soon as it returns, and a line changed gets the note `noteText`.
void RewriteCodeLines(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes, const std::string& noteText,
                      const std::function<std::vector<LineEdit>(const CodeLine&)>& editsOf);

} // namespace zarododi::vba
