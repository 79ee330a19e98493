/*
 * Wraps recurring Excel calls as late-bound member accesses on the application object.
 */
#include "automation/ExcelCalls.h"

#include "automation/OfficeCalls.h"

namespace zarododi {

std::vector<Variant> SaveAsArguments(const std::string& path)
{
    // Every position starts as omitted, so only the two set below carry values.
    std::vector<Variant> args(SaveAsArgumentCount, Variant::omitted());
    args[SaveAsFileName] = Variant(path);
    args[SaveAsAddToMru] = Variant(false);
    return args;
}

DispatchPtr ActiveProjectComponents(DispatchObject& application)
{
    return GetObject(*GetObject(*GetObject(application, "VBE"), "ActiveVBProject"), "VBComponents");
}

void OpenWorkbooksHidden(DispatchObject& application, const std::vector<std::string>& paths)
{
    // Set before the first open, so that alerts are already off while the workbooks load.
    application.put("DisplayAlerts", Variant(false));
    for (const std::string& path : paths)
        OpenWorkbook(application, path);
    application.put("Visible", Variant(false));
}

} // namespace zarododi
