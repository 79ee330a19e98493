#include "automation/RunMacroOnWorkbook.h"

#include "automation/MacroNames.h"
#include "automation/OfficeCalls.h"
#include "core/Error.h"

namespace zarododi {

std::string RunMacroOnWorkbook(Office& office, const std::string& sourcePath, const std::string& targetPath,
                               const std::string& libraryPath, const std::string& macroName,
                               const MacroArguments& arguments)
{
    // A name that is no procedure name cannot be in the library: refuse it before an office is started.
    const std::optional<MacroName> macro = ParseMacroName(macroName);
    if (!macro)
        throw Error(MacroNotFoundMessage(MacroReference(libraryPath, macroName)));

    std::string note;
    WorkThenQuit(office, [&](OfficeSession& session) {
        const WorkbookId library = session.openHidden(libraryPath);
        session.openHidden(sourcePath); // the active one when the macro starts
        session.runMacro(library, *macro, arguments);
        // Whatever the macro made active, workbook 2 is the one saved: the source, unless the macro closed the
        // library, which leaves no workbook 2 (as Excel's Workbooks(2) then has none).
        note = session.saveAs(session.workbookAt(2), targetPath);
    });
    return note;
}

} // namespace zarododi
