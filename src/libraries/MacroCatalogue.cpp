#include "libraries/MacroCatalogue.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace zarododi {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), lowerAscii);
    return text;
}

std::string::size_type skipBlanks(const std::string& text, std::string::size_type i)
{
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i;
}

// True when the word at i is keyword (letter case ignored) and ends there: at the end of the text or at a
// character that cannot continue an identifier. On success i moves past the word.
bool takeWord(const std::string& text, std::string::size_type& i, const char* keyword)
{
    auto length = std::strlen(keyword);
    if (text.size() - i < length)
        return false;
    for (std::string::size_type k = 0; k < length; ++k) {
        if (lowerAscii(text[i + k]) != keyword[k])
            return false;
    }
    auto end = i + length;
    if (end < text.size()) {
        unsigned char next = static_cast<unsigned char>(text[end]);
        if (std::isalnum(next) || next == '_' || next >= 0x80)
            return false;
    }
    i = end;
    return true;
}

// The source split into lines: CR LF, a lone CR and a lone LF each end a line; a NUL ends the text.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string::size_type end = text.find('\0');
    if (end == std::string::npos)
        end = text.size();
    std::string::size_type start = 0;
    while (start < end) {
        auto i = start;
        while (i < end && text[i] != '\r' && text[i] != '\n')
            ++i;
        lines.push_back(text.substr(start, i - start));
        if (i < end && text[i] == '\r' && i + 1 < end && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    return lines;
}

// The line's statements, split at ":" outside string literals, up to a "'" comment.
std::vector<std::string> codeStatements(const std::string& line)
{
    std::vector<std::string> statements(1);
    bool inString = false;
    for (char c : line) {
        if (c == '"')
            inString = !inString;
        else if (!inString && c == '\'')
            break;
        if (!inString && c == ':')
            statements.emplace_back();
        else
            statements.back() += c;
    }
    return statements;
}

// A line that opens a macro: after leading blanks and any Public/Private/Friend/Static, the first word is Sub
// followed by a blank or the end of the line.
bool isSubLine(const std::string& line)
{
    auto i = skipBlanks(line, 0);
    while (takeWord(line, i, "public") || takeWord(line, i, "private") || takeWord(line, i, "friend") ||
           takeWord(line, i, "static")) {
        if (i < line.size() && !isBlank(line[i]))
            return false;
        i = skipBlanks(line, i);
    }
    return takeWord(line, i, "sub") && (i == line.size() || isBlank(line[i]));
}

// A statement that is End Sub: the two words separated by blanks, followed by the end, a blank, a comment or
// a statement separator.
bool beginsWithEndSub(const std::string& text)
{
    auto i = skipBlanks(text, 0);
    if (!takeWord(text, i, "end") || i == text.size() || !isBlank(text[i]))
        return false;
    i = skipBlanks(text, i);
    if (!takeWord(text, i, "sub"))
        return false;
    return i == text.size() || isBlank(text[i]) || text[i] == '\'' || text[i] == ':';
}

// A sub line that also holds its End Sub as a later statement ("Sub A(): End Sub"); a Rem statement turns the
// rest of the line into a comment.
bool closesOnItsOwnLine(const std::string& subLine)
{
    auto statements = codeStatements(subLine);
    for (std::size_t k = 1; k < statements.size(); ++k) {
        auto i = skipBlanks(statements[k], 0);
        if (takeWord(statements[k], i, "rem"))
            return false;
        if (beginsWithEndSub(statements[k]))
            return true;
    }
    return false;
}

} // namespace

void ParseModuleMacros(MacroEntryList& list, const std::string& moduleText)
{
    const auto lines = splitLines(moduleText);
    for (std::size_t current = 0; current < lines.size(); ++current) {
        if (!isSubLine(lines[current]))
            continue;
        auto last = current;
        if (!closesOnItsOwnLine(lines[current])) {
            auto end =
                std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(current) + 1, lines.end(), beginsWithEndSub);
            if (end == lines.end())
                return;
            last = static_cast<std::size_t>(end - lines.begin());
        }
        auto item = std::make_unique<TInfoItem>();
        item->MacroName = ExtractMacroName(lines[current]);
        for (auto k = current; k <= last; ++k)
            item->MacroCode += lines[k] + "\r\n";
        list.push_back({item->MacroName, std::move(item)});
        current = last;
    }
}

std::string ExtractMacroName(const std::string& subLine)
{
    const auto lower = lowerCase(subLine);
    std::string::size_type keyword = std::string::npos;
    for (auto at = lower.find("sub"); at != std::string::npos; at = lower.find("sub", at + 1)) {
        if (at + 3 < lower.size() && isBlank(lower[at + 3])) {
            keyword = at;
            break;
        }
    }
    if (keyword == std::string::npos)
        return {};
    auto start = keyword + 4;
    while (start < subLine.size() && subLine[start] == ' ')
        ++start;
    auto paren = subLine.find('(', start);
    if (paren == std::string::npos)
        return {};
    auto end = paren;
    while (end > start && subLine[end - 1] == ' ')
        --end;
    return subLine.substr(start, end - start);
}

void ClearMacroItems(MacroEntryList& list)
{
    for (auto& entry : list)
        entry.item.reset();
    list.clear();
}

const TInfoItem* FindMacro(const MacroEntryList& list, const std::string& name)
{
    for (const auto& entry : list) {
        if (entry.text == name)
            return entry.item.get();
    }
    return nullptr;
}

} // namespace zarododi
