#include "automation/RunMacroOnWorkbook.h"

#include "automation/AutomationFactory.h"
#include "automation/MacroArguments.h"
#include "automation/MacroNames.h"
#include "automation/OfficeCalls.h"
#include "core/Error.h"
#include "core/PathRules.h"

#include <vector>

namespace zarododi {

namespace {

// SaveAs with only the file name and "add to most recently used" false; the engine picks the format.
std::vector<Variant> saveAsArguments(const std::string& targetPath)
{
    std::vector<Variant> args(11, Variant::omitted());
    args[0] = Variant(targetPath);
    args[7] = Variant(false);
    return args;
}

} // namespace

std::string MacroReference(const std::string& libraryPath, const std::string& macroName)
{
    return FileNamePart(libraryPath) + "!" + macroName;
}

void RunMacroOnWorkbook(std::string sourcePath, std::string targetPath, std::string libraryPath, std::string macroName,
                        std::string parameters)
{
    MacroArgumentArray arguments{};
    const int count = ParseMacroArguments(std::move(parameters), arguments);
    const std::string reference = MacroReference(libraryPath, macroName);
    // A name that is no procedure name cannot be in the library: refuse it before an office is started.
    if (!IsValidMacroName(macroName))
        throw Error(MacroNotFoundMessage(reference));

    const DispatchPtr application = CreateAutomationObject(OfficeProgId);
    WorkThenQuit(application, [&](DispatchObject& excel) {
        excel.put("DisplayAlerts", Variant(false));
        OpenWorkbook(excel, libraryPath); // workbook 1
        OpenWorkbook(excel, sourcePath);  // workbook 2, the active one
        excel.put("Visible", Variant(false));

        std::vector<Variant> runArguments{Variant(reference)};
        runArguments.insert(runArguments.end(), arguments.begin(), arguments.begin() + count);
        excel.call("Run", runArguments);

        // Whatever the macro made active, the source workbook is the one saved.
        OpenWorkbookAt(excel, 2)->call("SaveAs", saveAsArguments(targetPath));
    });
}

} // namespace zarododi
