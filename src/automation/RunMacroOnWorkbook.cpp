#include "automation/RunMacroOnWorkbook.h"

#include "automation/AutomationFactory.h"
#include "automation/ExcelCalls.h"
#include "automation/MacroArguments.h"
#include "automation/MacroNames.h"
#include "automation/OfficeCalls.h"
#include "core/Error.h"
#include "core/PathRules.h"

#include <vector>

namespace zarododi {

std::string MacroReference(const std::string& libraryPath, const std::string& macroName)
{
    return FileNamePart(libraryPath) + "!" + macroName;
}

std::string RunMacroOnWorkbook(const std::string& sourcePath, const std::string& targetPath,
                               const std::string& libraryPath, const std::string& macroName,
                               const std::string& parameters)
{
    return RunMacroOnWorkbook(sourcePath, targetPath, libraryPath, macroName, ParseMacroArguments(parameters));
}

std::string RunMacroOnWorkbook(const std::string& sourcePath, const std::string& targetPath,
                               const std::string& libraryPath, const std::string& macroName,
                               const MacroArgumentList& arguments)
{
    const std::string reference = MacroReference(libraryPath, macroName);
    // A name that is no procedure name cannot be in the library: refuse it before an office is started.
    if (!IsValidMacroName(macroName))
        throw Error(MacroNotFoundMessage(reference));

    const DispatchPtr application = CreateAutomationObject(OfficeProgId);
    std::string note;
    WorkThenQuit(application, [&](DispatchObject& excel) {
        OpenWorkbooksHidden(excel, {libraryPath, sourcePath}); // workbook 2, the source, is the active one

        std::vector<Variant> runArguments{Variant(reference)};
        runArguments.insert(runArguments.end(), arguments.begin(), arguments.end());
        excel.call("Run", runArguments);

        // Whatever the macro made active, the source workbook is the one saved.
        note = OpenWorkbookAt(excel, 2)->call("SaveAs", SaveAsArguments(targetPath)).toString();
    });
    return note;
}

} // namespace zarododi
