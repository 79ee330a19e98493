/*
 * Checks a library in two passes over the office. The first joins the compile results to the
 * modules by name and merges both kinds of notes by line; the second, through ListLibraryMacros,
 * collects the macro names.
 */
#include "libraries/LibraryCheck.h"

#include "automation/OfficeCalls.h"
#include "core/PathRules.h"
#include "libraries/LibraryWorkbook.h"

#include <algorithm>

namespace zarododi {

// A library without modules counts as compiling.
bool LibraryCheck::allCompile() const
{
    for (const ModuleCheck& module : modules)
        if (!module.compiles)
            return false;
    return true;
}

LibraryCheck CheckLibrary(Office& office, const std::string& libraryPath)
{
    LibraryCheck check;
    WorkThenQuit(office, [&](OfficeSession& session) {
        const WorkbookId library = session.openHidden(libraryPath);
        // The engine's compile check first: an engine that has none fails before anything else is read.
        const std::vector<ModuleCompilation> compiled = session.compileCheck(library);
        for (const LibraryModule& text : session.modules(library)) {
            // Starts as compiling with no error line, which stands when no compile result bears
            // the module's name.
            ModuleCheck module{text.name, true, 0, FindEngineDifferences(text.text)};
            for (const ModuleCompilation& result : compiled) {
                if (!SameTextIgnoringCase(result.module, module.name))
                    continue;
                module.compiles = result.compiles;
                module.errorLine = result.line;
                for (const CompileNote& note : result.notes)
                    module.notes.push_back({note.line, note.text, "", false, false});
                // The sort is stable, so on a shared line the notes from the text stay ahead of
                // those appended from the compile check.
                std::stable_sort(module.notes.begin(), module.notes.end(),
                                 [](const ModuleNote& a, const ModuleNote& b) { return a.line < b.line; });
            }
            check.modules.push_back(std::move(module));
        }
    });
    MacroEntryList catalogue;
    ListLibraryMacros(office, libraryPath, catalogue);
    for (const MacroEntry& entry : catalogue)
        check.macros.push_back(entry.name);
    return check;
}

} // namespace zarododi
