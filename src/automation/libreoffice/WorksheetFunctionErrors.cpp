/*
 * Makes failing WorksheetFunction calls in a document's VBA modules raise errors the macro can
 * trap: it rewrites the calls to wrapper functions, gathers the function names over all modules,
 * then stores one module holding the wrappers.
 */
#include "automation/libreoffice/WorksheetFunctionErrors.h"

#include "automation/libreoffice/UnoSupport.h"

#include <com/sun/star/script/ModuleInfo.hpp>
#include <com/sun/star/script/ModuleType.hpp>
#include <com/sun/star/script/vba/XVBAModuleInfo.hpp>

namespace zarododi::lo {

void RouteWorksheetFunctionErrors(const VbaLibrary& library)
{
    if (!library.exists())
        return;
    std::set<std::string> functions;
    for (const std::string& module : library.moduleNames()) {
        // The wrappers themselves call WorksheetFunction.Match and the like; routing those too
        // would make each wrapper call itself without end.
        if (module == WorksheetFunctionModuleName)
            continue;
        RoutedCalls routed = RouteWorksheetFunctionCalls(library.source(module));
        if (routed.functions.empty())
            continue;
        functions.insert(routed.functions.begin(), routed.functions.end());
        library.modules->replaceByName(ToOUString(module), css::uno::Any(ToOUString(routed.text)));
    }
    if (functions.empty())
        return;
    const rtl::OUString name = ToOUString(WorksheetFunctionModuleName);
    const css::uno::Any text(ToOUString(WorksheetFunctionModule(functions)));
    // insertByName refuses a name already in the container, so a module from an earlier run is
    // replaced instead.
    if (library.modules->hasByName(name)) {
        library.modules->replaceByName(name, text);
        return;
    }
    library.modules->insertByName(name, text);
    css::uno::Reference<css::script::vba::XVBAModuleInfo> infos(library.modules, css::uno::UNO_QUERY);
    if (infos.is()) {
        css::script::ModuleInfo info;
        info.ModuleType = css::script::ModuleType::NORMAL;
        infos->insertModuleInfo(name, info);
    }
}

} // namespace zarododi::lo
