/*
 * Cuts a module's text into one entry per Sub, with its name and its code, and finds entries by
 * name. The name comes from the declaration line alone, and the lookup is exact, letter case
 * included.
 */
#include "libraries/MacroCatalogue.h"

#include "vba/VbaSourceText.h"

#include <algorithm>

namespace zarododi {

namespace {

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), lowerAscii);
    return text;
}

} // namespace

MacroEntryList ModuleMacros(const std::string& moduleText)
{
    // A NUL ends the text.
    const auto lines = SplitLines(moduleText.substr(0, moduleText.find('\0')));
    MacroEntryList macros;
    for (const VbaProcedure& procedure : FindProcedures(lines, ProcedureKind::Sub)) {
        // The first Sub without an end stops the listing; the entries before it are kept.
        if (!procedure.closed)
            break;
        MacroEntry& macro = macros.emplace_back();
        macro.name = ExtractMacroName(lines[procedure.firstLine]);
        // The last line is included, and each line gets CR LF whatever line break the module text
        // had.
        for (auto k = procedure.firstLine; k <= procedure.lastLine; ++k)
            macro.code += lines[k] + "\r\n";
    }
    return macros;
}

std::string ExtractMacroName(const std::string& subLine)
{
    // Lowering changes no lengths, so positions found in the lowered copy hold in subLine.
    const auto lower = lowerCase(subLine);
    std::string::size_type keyword = std::string::npos;
    for (auto at = lower.find("sub"); at != std::string::npos; at = lower.find("sub", at + 1)) {
        if (at + 3 < lower.size() && IsBlank(lower[at + 3])) {
            keyword = at;
            break;
        }
    }
    if (keyword == std::string::npos)
        return {};
    // For "Sub Load (x)" the keyword is at 0, start 4, the parenthesis at 9 and end 8, giving
    // "Load".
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

const MacroEntry* FindMacro(const MacroEntryList& list, const std::string& name)
{
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const MacroEntry& entry) { return entry.name == name; });
    // Points into the list, so it holds only until the list is changed.
    return found == list.end() ? nullptr : &*found;
}

} // namespace zarododi
