/*
 * Folds the findings of all modules into one summary, in module order. Refused constructs are
 * counted note by note, while Windows classes are gathered by name.
 */
#include "libraries/LibraryCheckSummary.h"

#include "core/PathRules.h"

#include <algorithm>

namespace zarododi {

namespace {

// Keeps the first spelling met: "Scripting.Dictionary" followed by "scripting.dictionary" leaves
// one entry.
void addOnce(std::vector<std::string>& names, const std::string& name)
{
    const bool known = std::any_of(names.begin(), names.end(),
                                   [&](const std::string& other) { return SameTextIgnoringCase(other, name); });
    if (!known)
        names.push_back(name);
}

} // namespace

LibraryCheckSummary SummarizeLibraryCheck(const LibraryCheck& check)
{
    LibraryCheckSummary summary;
    summary.compiles = check.allCompile();
    for (const ModuleCheck& module : check.modules) {
        if (!module.compiles)
            summary.modulesNotCompiling.push_back(
                module.errorLine > 0 ? module.name + " line " + std::to_string(module.errorLine) : module.name);
        for (const ModuleNote& note : module.notes) {
            // Counts uses, not classes: a refused class created on two lines adds 2 here but one
            // name to missingClasses.
            if (note.refused)
                ++summary.refused;
            if (!note.windowsClass.empty())
                addOnce(note.provided ? summary.providedClasses : summary.missingClasses, note.windowsClass);
        }
    }
    return summary;
}

} // namespace zarododi
