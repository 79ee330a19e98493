/*
 * Rewrites the modules of a loaded Basic library in place so that their WorksheetFunction calls go
 * through generated functions. The called names are gathered over the modules first, because the
 * one generated module, written last, needs a function for each of them.
 */
#include "engines/libreoffice/WorksheetFunctionErrors.h"

#include "engines/libreoffice/UnoSupport.h"

namespace zarododi::lo {

void RouteWorksheetFunctionErrors(const VbaLibrary& library)
{
    if (!library.exists())
        return;
    std::set<std::string> functions;
    for (const std::string& module : library.moduleNames()) {
        // The generated module calls WorksheetFunction itself; if it were routed, its functions
        // would call themselves.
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
    const std::string text = WorksheetFunctionModule(functions);
    if (library.modules->hasByName(ToOUString(WorksheetFunctionModuleName)))
        library.modules->replaceByName(ToOUString(WorksheetFunctionModuleName), css::uno::Any(ToOUString(text)));
    else
        InsertModule(library.modules, WorksheetFunctionModuleName, text);
}

} // namespace zarododi::lo
