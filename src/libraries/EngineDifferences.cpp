#include "libraries/EngineDifferences.h"

#include "vba/VbaLexer.h"

#include <algorithm>
#include <cctype>

namespace zarododi {

namespace {

std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isWord(const Statement& tokens, std::size_t i, const char* word)
{
    return i < tokens.size() && IsWord(tokens[i], word);
}

bool isSymbol(const Statement& tokens, std::size_t i, const char* symbol)
{
    return i < tokens.size() && IsSymbol(tokens[i], symbol);
}

int lineOf(const Token& token)
{
    return static_cast<int>(token.line) + 1;
}

void noteDeclare(const Statement& s, std::vector<ModuleNote>& notes)
{
    std::size_t i = 0;
    if (isWord(s, i, "public") || isWord(s, i, "private"))
        ++i;
    if (!isWord(s, i, "declare"))
        return;
    const int line = lineOf(s[i]);
    std::string name, library;
    for (std::size_t j = i + 1; j < s.size(); ++j) {
        if ((isWord(s, j, "sub") || isWord(s, j, "function")) && name.empty() && j + 1 < s.size())
            name = s[j + 1].text;
        if (isWord(s, j, "lib") && j + 1 < s.size() && s[j + 1].kind == TokenKind::String) {
            library = s[j + 1].text;
            break;
        }
    }
    notes.push_back({line, "Declare of " + name + " in the DLL \"" + library +
                               "\": the LibreOffice engine cannot call Windows DLLs"});
}

void noteObjectsAndSaves(const Statement& s, std::vector<ModuleNote>& notes)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i].kind != TokenKind::Word)
            continue;
        const std::string word = lower(s[i].text);
        const bool member = i > 0 && isSymbol(s, i - 1, ".");
        const bool qualifiedByVba = member && i > 1 && isWord(s, i - 2, "vba");
        if ((word == "createobject" || word == "getobject") && (!member || qualifiedByVba)) {
            std::size_t j = i + 1;
            if (isSymbol(s, j, "("))
                ++j;
            const std::string call = s[i].text;
            if (j < s.size() && s[j].kind == TokenKind::String && word == "createobject")
                notes.push_back(
                    {lineOf(s[i]), call + "(\"" + s[j].text +
                                       "\"): Windows COM classes are not available to the LibreOffice engine"});
            else
                notes.push_back(
                    {lineOf(s[i]), call + ": Windows COM objects are not available to the LibreOffice engine"});
        } else if ((word == "save" || word == "saveas" || word == "savecopyas") && member) {
            notes.push_back(
                {lineOf(s[i]), s[i].text + ": the macro saves a workbook itself, besides the result the tool saves"});
        }
    }
}

} // namespace

std::vector<ModuleNote> FindEngineDifferences(const std::string& moduleText)
{
    std::vector<ModuleNote> notes;
    for (const Statement& statement : LogicalStatements(SplitLines(moduleText))) {
        noteDeclare(statement, notes);
        noteObjectsAndSaves(statement, notes);
    }
    std::stable_sort(notes.begin(), notes.end(),
                     [](const ModuleNote& a, const ModuleNote& b) { return a.line < b.line; });
    return notes;
}

} // namespace zarododi
