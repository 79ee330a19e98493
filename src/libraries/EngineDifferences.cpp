#include "libraries/EngineDifferences.h"

#include "automation/VbaSourceText.h"
#include "automation/WindowsClasses.h"

#include <algorithm>
#include <cctype>

namespace zarododi {

namespace {

struct Token
{
    enum class Kind { Word, String, Symbol } kind;
    std::string text; // a string's contents without its quotes
    int line;
};

std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trim(const std::string& text)
{
    std::size_t first = 0, last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t'))
        --last;
    return text.substr(first, last - first);
}

// The module's statements as token lists (comments, "Rem" statements and directives left out, continued lines
// joined, a ":" (not ":=") between statements).
struct ScannedModule
{
    std::vector<std::vector<Token>> statements{1};
};

ScannedModule scan(const std::vector<std::string>& lines)
{
    ScannedModule scanned;
    auto& result = scanned.statements;
    bool commentContinues = false;
    auto endStatement = [&] {
        if (!result.back().empty())
            result.emplace_back();
    };
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        const int number = static_cast<int>(n) + 1;
        if (commentContinues) {
            commentContinues = ContinuesOnNextLine(line);
            continue;
        }
        std::string directiveRest;
        if (DirectiveOf(line, directiveRest) != Directive::None) {
            endStatement();
            continue;
        }
        bool continued = false;
        std::size_t i = 0;
        while (i < line.size()) {
            const char c = line[i];
            if (c == ' ' || c == '\t') {
                ++i;
            } else if (c == '\'') {
                commentContinues = ContinuesOnNextLine(line);
                break;
            } else if (c == '"') {
                std::string text;
                ++i;
                while (i < line.size()) {
                    if (line[i] == '"') {
                        if (i + 1 < line.size() && line[i + 1] == '"') {
                            text += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    text += line[i++];
                }
                result.back().push_back({Token::Kind::String, text, number});
            } else if (IsIdentifierChar(c)) {
                const std::size_t start = i;
                while (i < line.size() && IsIdentifierChar(line[i]))
                    ++i;
                std::string word = line.substr(start, i - start);
                if (word == "_" && trim(line.substr(i)).empty()) {
                    continued = true;
                    break;
                }
                if (result.back().empty() && lower(word) == "rem") {
                    commentContinues = ContinuesOnNextLine(line);
                    break;
                }
                result.back().push_back({Token::Kind::Word, word, number});
            } else if (c == ':' && !(i + 1 < line.size() && line[i + 1] == '=')) {
                endStatement();
                ++i;
            } else {
                result.back().push_back({Token::Kind::Symbol, std::string(1, c), number});
                ++i;
            }
        }
        if (!continued)
            endStatement();
    }
    if (result.back().empty())
        result.pop_back();
    return scanned;
}

bool isWord(const std::vector<Token>& tokens, std::size_t i, const char* word)
{
    return i < tokens.size() && tokens[i].kind == Token::Kind::Word && lower(tokens[i].text) == word;
}

bool isSymbol(const std::vector<Token>& tokens, std::size_t i, char symbol)
{
    return i < tokens.size() && tokens[i].kind == Token::Kind::Symbol && tokens[i].text[0] == symbol;
}

void noteDeclare(const std::vector<Token>& s, std::vector<ModuleNote>& notes)
{
    std::size_t i = 0;
    if (isWord(s, i, "public") || isWord(s, i, "private"))
        ++i;
    if (!isWord(s, i, "declare"))
        return;
    const int line = s[i].line;
    std::string name, library;
    for (std::size_t j = i + 1; j < s.size(); ++j) {
        if ((isWord(s, j, "sub") || isWord(s, j, "function")) && name.empty() && j + 1 < s.size())
            name = s[j + 1].text;
        if (isWord(s, j, "lib") && j + 1 < s.size() && s[j + 1].kind == Token::Kind::String) {
            library = s[j + 1].text;
            break;
        }
    }
    notes.push_back(
        {line,
         "Declare of " + name + " in the DLL \"" + library + "\": the LibreOffice engine cannot call Windows DLLs", "",
         false, true});
}

// The libraries of Excel's own object model, whose classes are no Windows COM classes.
bool isOwnLibrary(const std::string& library)
{
    const std::string name = lower(library);
    return name == "excel" || name == "vba" || name == "office" || name == "stdole";
}

ModuleNote classNote(int line, const std::string& construct, const std::string& windowsClass)
{
    if (ProvidedWindowsClass(windowsClass))
        return {line, construct + ": provided by the LibreOffice engine", windowsClass, true};
    return {line, construct + ": Windows COM classes are not available to the LibreOffice engine", windowsClass, false,
            true};
}

void noteObjectsAndSaves(const std::vector<Token>& s, std::vector<ModuleNote>& notes)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i].kind != Token::Kind::Word)
            continue;
        const std::string word = lower(s[i].text);
        const bool member = i > 0 && isSymbol(s, i - 1, '.');
        const bool qualifiedByVba = member && i > 1 && isWord(s, i - 2, "vba");
        if ((word == "createobject" || word == "getobject") && (!member || qualifiedByVba)) {
            std::size_t j = i + 1;
            if (isSymbol(s, j, '('))
                ++j;
            const std::string call = s[i].text;
            if (j < s.size() && s[j].kind == Token::Kind::String && word == "createobject")
                notes.push_back(classNote(s[i].line, call + "(\"" + s[j].text + "\")", s[j].text));
            else
                notes.push_back({s[i].line, call + ": Windows COM objects are not available to the LibreOffice engine",
                                 "", false, true});
        } else if (word == "new" && !member && i + 3 < s.size() && s[i + 1].kind == Token::Kind::Word &&
                   isSymbol(s, i + 2, '.') && s[i + 3].kind == Token::Kind::Word && !isOwnLibrary(s[i + 1].text)) {
            const std::string name = s[i + 1].text + "." + s[i + 3].text;
            notes.push_back(classNote(s[i].line, s[i].text + " " + name, name));
        } else if ((word == "save" || word == "saveas" || word == "savecopyas") && member) {
            notes.push_back(
                {s[i].line, s[i].text + ": the macro saves a workbook itself, besides the result the tool saves"});
        }
    }
}

} // namespace

std::vector<ModuleNote> FindEngineDifferences(const std::string& moduleText)
{
    const std::vector<std::string> lines = SplitLines(moduleText);
    std::vector<ModuleNote> notes;
    const ScannedModule scanned = scan(lines);
    for (const auto& statement : scanned.statements) {
        noteDeclare(statement, notes);
        noteObjectsAndSaves(statement, notes);
    }
    std::stable_sort(notes.begin(), notes.end(),
                     [](const ModuleNote& a, const ModuleNote& b) { return a.line < b.line; });
    return notes;
}

} // namespace zarododi
