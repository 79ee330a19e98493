#include "libraries/LibraryCheck.h"

#include "automation/AutomationFactory.h"
#include "automation/CompileResults.h"
#include "automation/ExcelCalls.h"
#include "automation/OfficeCalls.h"
#include "core/PathRules.h"
#include "libraries/LibraryWorkbook.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace zarododi {

namespace {

// The engine's notes on a module, one "<line>: <text>" a line.
std::vector<ModuleNote> ParseNotes(const std::string& text)
{
    std::vector<ModuleNote> notes;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos && colon > 0)
            notes.push_back({std::atoi(line.substr(0, colon).c_str()), line.substr(colon + 2), "", false, false});
        start = end + 1;
    }
    return notes;
}

} // namespace

bool LibraryCheck::allCompile() const
{
    for (const ModuleCheck& module : modules)
        if (!module.compiles)
            return false;
    return true;
}

LibraryCheck CheckLibrary(const std::string& libraryPath)
{
    LibraryCheck check;
    WorkThenQuit(CreateAutomationObject(OfficeProgId), [&](DispatchObject& excel) {
        OpenWorkbooksHidden(excel, {libraryPath});
        // The engine's compile results first: an engine that has none fails before anything else is read.
        struct Compiled
        {
            std::string name;
            bool compiles;
            int line;
            std::vector<ModuleNote> notes;
        };
        std::vector<Compiled> compiled;
        const DispatchPtr results = GetObject(excel, "ActiveWorkbook")->call(CompileResultsMember).toObject();
        const std::int32_t resultCount = results->get("Count").toInt();
        for (std::int32_t i = 1; i <= resultCount; ++i) {
            const DispatchPtr result = results->call("Item", {Variant(i)}).toObject();
            compiled.push_back({result->get("Name").toString(), result->get("Compiles").toBool(),
                                result->get("Line").toInt(), ParseNotes(result->get("Notes").toString())});
        }
        const DispatchPtr components = ActiveProjectComponents(excel);
        const std::int32_t count = components->get("Count").toInt();
        for (std::int32_t i = 1; i <= count; ++i) {
            const DispatchPtr component = components->call("Item", {Variant(i)}).toObject();
            const DispatchPtr code = GetObject(*component, "CodeModule");
            const std::int32_t lines = code->get("CountOfLines").toInt();
            const std::string text = lines > 0 ? code->get("Lines", {Variant(1), Variant(lines)}).toString() : "";
            ModuleCheck module{component->get("Name").toString(), true, 0, FindEngineDifferences(text)};
            for (const Compiled& result : compiled) {
                if (SameTextIgnoringCase(result.name, module.name)) {
                    module.compiles = result.compiles;
                    module.errorLine = result.line;
                    module.notes.insert(module.notes.end(), result.notes.begin(), result.notes.end());
                    std::stable_sort(module.notes.begin(), module.notes.end(),
                                     [](const ModuleNote& a, const ModuleNote& b) { return a.line < b.line; });
                }
            }
            check.modules.push_back(std::move(module));
        }
    });
    MacroEntryList catalogue;
    ListLibraryMacros(libraryPath, catalogue);
    for (const MacroEntry& entry : catalogue)
        check.macros.push_back(entry.name);
    return check;
}

} // namespace zarododi
