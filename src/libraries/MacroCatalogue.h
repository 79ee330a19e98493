#pragma once

#include <string>
#include <vector>

namespace zarododi {

// One macro of a library's catalogue: its name and its source text.
struct MacroEntry
{
    std::string name; // as ExtractMacroName gives it; may be empty
    std::string code; // every line from the sub line through the end line, each followed by CR LF
    bool operator==(const MacroEntry&) const = default;
};
using MacroEntryList = std::vector<MacroEntry>;

// The macros of a module's source text, in order.
MacroEntryList ModuleMacros(const std::string& moduleText);

// The macro name of a sub line: after the "Sub" keyword and blanks, up to the "(" with the blanks before it cut;
// empty when there is no "(".
std::string ExtractMacroName(const std::string& subLine);

// The first entry whose name equals name exactly, or nullptr.
const MacroEntry* FindMacro(const MacroEntryList& list, const std::string& name);

} // namespace zarododi
