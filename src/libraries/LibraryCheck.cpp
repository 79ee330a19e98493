#include "libraries/LibraryCheck.h"

#include "automation/AutomationFactory.h"
#include "automation/CompileResults.h"
#include "automation/OfficeSession.h"
#include "core/PathRules.h"
#include "libraries/VBEPlus.h"

#include <cstdint>

namespace zarododi {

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
        excel.put("DisplayAlerts", Variant(false));
        OpenWorkbook(excel, libraryPath);
        excel.put("Visible", Variant(false));
        const DispatchPtr components =
            GetObject(*GetObject(*GetObject(excel, "VBE"), "ActiveVBProject"), "VBComponents");
        const std::int32_t count = components->get("Count").toInt();
        for (std::int32_t i = 1; i <= count; ++i) {
            const DispatchPtr component = components->call("Item", {Variant(i)}).toObject();
            const DispatchPtr code = GetObject(*component, "CodeModule");
            const std::int32_t lines = code->get("CountOfLines").toInt();
            const std::string text = lines > 0 ? code->get("Lines", {Variant(1), Variant(lines)}).toString() : "";
            check.modules.push_back({component->get("Name").toString(), true, 0, FindEngineDifferences(text)});
        }
        const DispatchPtr results = GetObject(excel, "ActiveWorkbook")->call(CompileResultsMember).toObject();
        const std::int32_t compiled = results->get("Count").toInt();
        for (std::int32_t i = 1; i <= compiled; ++i) {
            const DispatchPtr result = results->call("Item", {Variant(i)}).toObject();
            const std::string name = result->get("Name").toString();
            for (ModuleCheck& module : check.modules) {
                if (!SameTextIgnoringCase(module.name, name))
                    continue;
                module.compiles = result->get("Compiles").toBool();
                module.errorLine = result->get("Line").toInt();
            }
        }
    });
    MacroEntryList catalogue;
    ListLibraryMacros(libraryPath, catalogue);
    for (const MacroEntry& entry : catalogue)
        check.macros.push_back(entry.text);
    return check;
}

} // namespace zarododi
