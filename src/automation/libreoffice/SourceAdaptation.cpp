#include "automation/libreoffice/SourceAdaptation.h"

#include "automation/libreoffice/ModuleText.h"
#include "core/PathRules.h"

#include <cctype>

namespace zarododi::lo {

namespace {

bool isIdentifierChar(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || u >= 0x80;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A line that ends with a blank and "_" continues on the next line.
bool continues(const std::string& line)
{
    std::size_t end = line.size();
    while (end > 0 && isBlank(line[end - 1]))
        --end;
    return end > 0 && line[end - 1] == '_' && (end == 1 || isBlank(line[end - 2]));
}

// True when the text from pos on holds a statement: not only blanks, a comment or nothing.
bool statementFollows(const std::string& line, std::size_t pos)
{
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    if (pos >= line.size() || line[pos] == '\'')
        return false;
    std::size_t end = pos;
    while (end < line.size() && isIdentifierChar(line[end]))
        ++end;
    return !SameTextIgnoringCase(line.substr(pos, end - pos), "Rem");
}

// Drops the colon that starts the statements of a single-line If ("If x Then: y" becomes "If x Then  y"). VBA
// takes that colon as an empty statement before the others, all of them under the condition, as they are without
// it. Returns whether the line changed.
bool dropColonAfterThen(std::string& line)
{
    bool changed = false;
    bool statementStart = true;
    bool inCondition = false;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (isBlank(c)) {
            ++i;
        } else if (c == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string::npos)
                return changed;
            i = close + 1;
            statementStart = false;
        } else if (c == '\'') {
            return changed;
        } else if (c == ':') {
            ++i;
            statementStart = true;
            inCondition = false;
        } else if (isIdentifierChar(c)) {
            std::size_t end = i;
            while (end < line.size() && isIdentifierChar(line[end]))
                ++end;
            const std::string word = line.substr(i, end - i);
            if (statementStart && SameTextIgnoringCase(word, "Rem"))
                return changed;
            if (statementStart && SameTextIgnoringCase(word, "If")) {
                inCondition = true;
                statementStart = false;
            } else if (inCondition && SameTextIgnoringCase(word, "Then")) {
                inCondition = false;
                statementStart = true;
                std::size_t colon = end;
                while (colon < line.size() && isBlank(line[colon]))
                    ++colon;
                if (colon < line.size() && line[colon] == ':' && statementFollows(line, colon + 1)) {
                    line[colon] = ' ';
                    changed = true;
                }
            } else if (SameTextIgnoringCase(word, "Else")) {
                statementStart = true;
            } else {
                statementStart = false;
            }
            i = end;
        } else {
            ++i;
            statementStart = false;
        }
    }
    return changed;
}

} // namespace

std::string RestoreImportCommentedLines(const std::string& officeSource)
{
    const std::string mark = ImportCommentMark;
    std::string restored;
    for (const std::string& line : SplitLines(officeSource))
        restored += (line.rfind(mark, 0) == 0 ? line.substr(mark.size()) : line) + "\n";
    return restored;
}

AdaptedSource AdaptToOfficeParser(const std::string& source)
{
    AdaptedSource adapted;
    bool continued = false;
    int number = 0;
    for (std::string line : SplitLines(source)) {
        ++number;
        // Lines of a statement continued over several lines are left as they are.
        const bool partOfContinuation = continued || continues(line);
        continued = continues(line);
        if (!partOfContinuation && dropColonAfterThen(line))
            adapted.notes.push_back({number, "the colon after Then of a single-line If dropped"});
        adapted.text += line + "\n";
    }
    return adapted;
}

} // namespace zarododi::lo
