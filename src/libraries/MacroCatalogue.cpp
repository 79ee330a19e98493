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

void ParseModuleMacros(MacroEntryList& list, const std::string& moduleText)
{
    // A NUL ends the text.
    const auto lines = SplitLines(moduleText.substr(0, moduleText.find('\0')));
    for (const VbaProcedure& procedure : FindProcedures(lines, ProcedureKind::Sub)) {
        if (!procedure.closed)
            return;
        auto item = std::make_unique<MacroSource>();
        item->MacroName = ExtractMacroName(lines[procedure.firstLine]);
        for (auto k = procedure.firstLine; k <= procedure.lastLine; ++k)
            item->MacroCode += lines[k] + "\r\n";
        list.push_back({item->MacroName, std::move(item)});
    }
}

std::string ExtractMacroName(const std::string& subLine)
{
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

void ClearCatalogue(MacroEntryList& list)
{
    for (auto& entry : list)
        entry.item.reset();
    list.clear();
}

const MacroSource* FindMacro(const MacroEntryList& list, const std::string& name)
{
    for (const auto& entry : list) {
        if (entry.text == name)
            return entry.item.get();
    }
    return nullptr;
}

} // namespace zarododi
