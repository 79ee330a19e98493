#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zarododi {

// One macro of a library's catalogue: its name and its source text.
struct MacroSource
{
    std::string MacroName; // the name as ExtractMacroName gives it; may be empty
    std::string MacroCode; // every line from the sub line through the end line, each followed by CR LF
};

// An entry of a catalogue list: its text (the macro name) and the record it owns.
struct MacroEntry
{
    std::string text;
    std::unique_ptr<MacroSource> item;
};
using MacroEntryList = std::vector<MacroEntry>;

// Appends one entry for every macro of a module's source text.
void ParseModuleMacros(MacroEntryList& list, const std::string& moduleText);

// The macro name of a sub line: after the "Sub" keyword and blanks, up to the "(" with the blanks before it cut;
// empty when there is no "(".
std::string ExtractMacroName(const std::string& subLine);

// Frees every entry's record, then empties the list.
void ClearCatalogue(MacroEntryList& list);

// The first entry whose text equals name exactly, or nullptr.
const MacroSource* FindMacro(const MacroEntryList& list, const std::string& name);

} // namespace zarododi
