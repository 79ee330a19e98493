#include "libraries/EngineDifferences.h"

#include "automation/WindowsClasses.h"
#include "core/Error.h"
#include "core/PathRules.h"
#include "vba/ConditionalCompilation.h"
#include "vba/TerminateTiming.h"
#include "vba/VbaLexer.h"

#include <algorithm>
#include <cctype>

namespace zarododi {

namespace {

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

// A library of macOS: a .dylib, a framework, or a file of the system's /usr/lib.
bool isMacLibrary(const std::string& library)
{
    const std::string name = AsciiLowerCase(library);
    const auto endsWith = [&](const std::string& end) {
        return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    return endsWith(".dylib") || name.find(".framework") != std::string::npos || name.rfind("/usr/lib/", 0) == 0 ||
           name.rfind("/system/library/", 0) == 0;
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
    if (isMacLibrary(library))
        notes.push_back({line,
                         "Declare of " + name + " in the Mac library \"" + library +
                             "\": the LibreOffice engine cannot call Mac libraries",
                         "", false, true});
    else
        notes.push_back(
            {line,
             "Declare of " + name + " in the DLL \"" + library + "\": the LibreOffice engine cannot call Windows DLLs",
             "", false, true});
}

// The libraries of Excel's own object model, whose classes are no Windows COM classes.
bool isOwnLibrary(const std::string& library)
{
    const std::string name = AsciiLowerCase(library);
    return name == "excel" || name == "vba" || name == "office" || name == "stdole";
}

ModuleNote classNote(int line, const std::string& construct, const std::string& windowsClass)
{
    if (ProvidedWindowsClass(windowsClass))
        return {line, construct + ": provided by the LibreOffice engine", windowsClass, true, false};
    return {line, construct + ": Windows COM classes are not available to the LibreOffice engine", windowsClass, false,
            true};
}

void noteObjectsAndSaves(const Statement& s, std::vector<ModuleNote>& notes)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i].kind != TokenKind::Word)
            continue;
        const std::string word = AsciiLowerCase(s[i].text);
        const bool member = i > 0 && isSymbol(s, i - 1, ".");
        const bool qualifiedByVba = member && i > 1 && isWord(s, i - 2, "vba");
        if ((word == "createobject" || word == "getobject") && (!member || qualifiedByVba)) {
            std::size_t j = i + 1;
            if (isSymbol(s, j, "("))
                ++j;
            const std::string call = s[i].text;
            if (j < s.size() && s[j].kind == TokenKind::String && word == "createobject")
                notes.push_back(classNote(lineOf(s[i]), call + "(\"" + s[j].text + "\")", s[j].text));
            else
                notes.push_back({lineOf(s[i]),
                                 call + ": Windows COM objects are not available to the LibreOffice engine", "", false,
                                 true});
        } else if (word == "new" && !member && i + 3 < s.size() && s[i + 1].kind == TokenKind::Word &&
                   isSymbol(s, i + 2, ".") && s[i + 3].kind == TokenKind::Word && !isOwnLibrary(s[i + 1].text)) {
            const std::string name = s[i + 1].text + "." + s[i + 3].text;
            notes.push_back(classNote(lineOf(s[i]), s[i].text + " " + name, name));
        } else if ((word == "save" || word == "saveas" || word == "savecopyas") && member) {
            notes.push_back({lineOf(s[i]),
                             s[i].text + ": the macro saves a workbook itself, besides the result the tool saves", "",
                             false, false});
        }
    }
}

// True when the statement declares a module variable WithEvents ("Private WithEvents source As Counter").
bool declaresWithEvents(const Statement& s)
{
    if (!(isWord(s, 0, "dim") || isWord(s, 0, "private") || isWord(s, 0, "public") || isWord(s, 0, "global")))
        return false;
    for (std::size_t i = 1; i < s.size(); ++i)
        if (isWord(s, i, "withevents") && (i == 1 || isSymbol(s, i - 1, ",")))
            return true;
    return false;
}

// The line of the class's "Sub Class_Terminate" declaration, 0 when the statement is none.
int classTerminateLine(const Statement& s)
{
    std::size_t i = 0;
    while (isWord(s, i, "private") || isWord(s, i, "public") || isWord(s, i, "friend"))
        ++i;
    return isWord(s, i, "sub") && isWord(s, i + 1, "class_terminate") ? lineOf(s[i]) : 0;
}

} // namespace

std::vector<ModuleNote> FindEngineDifferences(const std::string& moduleText)
{
    // Only what 64-bit Excel on Windows compiles counts: the branches of conditional compilation it leaves out are
    // left out here too (a module whose directives do not resolve is read whole).
    std::string compiled = moduleText;
    try {
        compiled = vba::ResolveConditionalCompilation(moduleText, {}).text;
    } catch (const Error&) {
        // the compile check names the faulty directive
    }
    std::vector<ModuleNote> notes;
    bool listens = false;
    int terminate = 0;
    for (const Statement& statement : LogicalStatements(SplitLines(compiled))) {
        noteDeclare(statement, notes);
        noteObjectsAndSaves(statement, notes);
        listens = listens || declaresWithEvents(statement);
        terminate = terminate != 0 ? terminate : classTerminateLine(statement);
    }
    // the object that raises events keeps an object connected to it alive in the engine, which Excel does not; a
    // Class_Terminate that does more than release the object's members is refused when the library is prepared
    if (listens && terminate != 0 && !vba::VisibleTerminateLine(SplitLines(compiled)))
        notes.push_back(
            {terminate,
             "Class_Terminate of a class with WithEvents variables: the LibreOffice engine keeps the object "
             "alive while one of them is connected, so it runs later than in Excel or not at all",
             "", false, false});
    std::stable_sort(notes.begin(), notes.end(),
                     [](const ModuleNote& a, const ModuleNote& b) { return a.line < b.line; });
    return notes;
}

} // namespace zarododi
