/*
 * Line and word rules for VBA source, worked out on plain strings. Keyword tests lower the text
 * first and then compare whole words, cut at the first character that IsIdentifierChar refuses.
 * Whole sources go through SplitLines first, so the other functions see single lines without their
 * breaks.
 */
#include "automation/libreoffice/ModuleText.h"

#include <cctype>

namespace zarododi::lo {

namespace {

std::string lower(std::string text)
{
    // The cast to unsigned char is needed: std::tolower has undefined behaviour for negative
    // values, which non-ASCII bytes are where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trimLeft(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    return text.substr(i);
}

// The next word of the text from pos on (blanks skipped), advancing pos past it.
std::string nextWord(const std::string& text, std::size_t& pos)
{
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    const std::size_t start = pos;
    // Stops without moving when a character such as an apostrophe comes next, so a comment line
    // yields an empty word, as the end of the line does.
    while (pos < text.size() && IsIdentifierChar(text[pos]))
        ++pos;
    return text.substr(start, pos - start);
}

bool startsWithWord(const std::string& lowerLine, const std::string& word)
{
    // The character after the word must not continue a name: "attribute vb_name" starts with
    // "attribute", "attributes = 1" does not.
    return lowerLine.compare(0, word.size(), word) == 0 &&
           (lowerLine.size() == word.size() || !IsIdentifierChar(lowerLine[word.size()]));
}

} // namespace

bool IsIdentifierChar(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || u >= 0x80;
}

bool ContinuesOnNextLine(const std::string& line)
{
    std::size_t end = line.size();
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t'))
        --end;
    // The underscore must stand alone or follow a blank: "x = 1 _" continues, "my_" is a name and
    // does not.
    return end > 0 && line[end - 1] == '_' && (end == 1 || line[end - 2] == ' ' || line[end - 2] == '\t');
}

bool LineStartsWithKeyword(const std::string& line, const std::string& keyword)
{
    return startsWithWord(lower(trimLeft(line)), lower(keyword));
}

bool IsAttributeLine(const std::string& line)
{
    return LineStartsWithKeyword(line, "Attribute");
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string current;
    // True while characters have been read since the last break, so "a\n" gives one line and
    // "a\n\nb" gives "a", "" and "b".
    bool open = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.push_back(current);
            current.clear();
            open = false;
        } else {
            current += c;
            open = true;
        }
    }
    if (open)
        lines.push_back(current);
    return lines;
}

std::vector<std::string> EditorLines(const std::string& officeSource)
{
    std::vector<std::string> lines = SplitLines(officeSource);
    std::size_t first = 0;
    while (first < lines.size()) {
        const std::string line = lower(trimLeft(lines[first]));
        // The line is already in lower case, so the patterns must be too. The first line that is
        // not the office's ends the search, so "Option Explicit" stays, as does all that follows
        // it.
        const bool added = line.rfind("rem attribute vba_moduletype=", 0) == 0 ||
                           (startsWithWord(line, "option") && (line.find("vbasupport") != std::string::npos ||
                                                               line.find("classmodule") != std::string::npos));
        if (!added)
            break;
        ++first;
    }
    return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end());
}

bool OpensProcedure(const std::string& line)
{
    std::size_t pos = 0;
    std::string word = lower(nextWord(line, pos));
    // Takes the modifiers in any number and order, as in "Private Static Sub". An empty word ends
    // the loop, so a line that runs out cannot hang it.
    while (word == "public" || word == "private" || word == "friend" || word == "static")
        word = lower(nextWord(line, pos));
    return word == "sub" || word == "function" || word == "property";
}

bool ClosesProcedure(const std::string& line)
{
    std::size_t pos = 0;
    if (lower(nextWord(line, pos)) != "end")
        return false;
    const std::string word = lower(nextWord(line, pos));
    return word == "sub" || word == "function" || word == "property";
}

bool DeclaresProcedure(const std::string& source, const std::string& procedure)
{
    const std::string wanted = lower(procedure);
    for (const std::string& line : SplitLines(source)) {
        std::size_t pos = 0;
        std::string word = lower(nextWord(line, pos));
        while (word == "public" || word == "private" || word == "friend" || word == "static")
            word = lower(nextWord(line, pos));
        if (word != "sub" && word != "function")
            continue;
        // A bare "Sub" gives an empty name, which would equal an empty wanted name; the second
        // test keeps that from counting as found.
        if (lower(nextWord(line, pos)) == wanted && !wanted.empty())
            return true;
    }
    return false;
}

} // namespace zarododi::lo
