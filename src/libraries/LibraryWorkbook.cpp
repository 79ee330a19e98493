#include "libraries/LibraryWorkbook.h"

#include "automation/AutomationFactory.h"
#include "automation/ExcelCalls.h"
#include "automation/OfficeCalls.h"
#include "core/Error.h"

#include <cstdint>
#include <exception>
#include <vector>

namespace zarododi {

namespace {

// Walks from the application down to the index-th component's code module; nothing is kept between reads.
DispatchPtr component(DispatchObject& excel, std::int32_t index)
{
    return ActiveProjectComponents(excel)->call("Item", {Variant(index)}).toObject();
}

DispatchPtr codeModule(DispatchObject& excel, std::int32_t index)
{
    return GetObject(*component(excel, index), "CodeModule");
}

DispatchPtr activeWorkbook(DispatchObject& excel)
{
    return GetObject(excel, "ActiveWorkbook");
}

} // namespace

void ListLibraryMacros(const std::string& libraryPath, MacroEntryList& list)
{
    DispatchPtr application;
    try {
        application = CreateAutomationObject(OfficeProgId);
    } catch (const OfficeUnavailable&) {
        throw;
    } catch (const std::exception&) {
        throw Error(ExcelNotFoundMessage);
    }
    WorkThenQuit(application, [&](DispatchObject& excel) {
        OpenWorkbooksHidden(excel, {libraryPath});
        const std::int32_t count = ActiveProjectComponents(excel)->get("Count").toInt();
        for (std::int32_t i = 1; i <= count; ++i) {
            if (component(excel, i)->get("Type").toInt() != StandardModuleType)
                continue;
            const std::int32_t lines = codeModule(excel, i)->get("CountOfLines").toInt();
            const std::string text = codeModule(excel, i)->get("Lines", {Variant(1), Variant(lines)}).toString();
            const MacroEntryList macros = ModuleMacros(text);
            list.insert(list.end(), macros.begin(), macros.end());
        }
    });
}

void ReadLibraryProperties(LibraryProperties& item, const std::string& libraryPath)
{
    const DispatchPtr application = CreateAutomationObject(OfficeProgId);
    WorkThenQuit(application, [&](DispatchObject& excel) {
        OpenWorkbooksHidden(excel, {libraryPath});
        item.Title = activeWorkbook(excel)->get("Title").toString();
        item.Author = activeWorkbook(excel)->get("Author").toString();
        item.Comments = activeWorkbook(excel)->get("Comments").toString();
    });
}

void WriteLibraryProperties(const LibraryProperties& item, const std::string& libraryPath)
{
    const DispatchPtr application = CreateAutomationObject(OfficeProgId);
    WorkThenQuit(application, [&](DispatchObject& excel) {
        OpenWorkbooksHidden(excel, {libraryPath});
        activeWorkbook(excel)->put("Title", Variant(item.Title));
        activeWorkbook(excel)->put("Author", Variant(item.Author));
        activeWorkbook(excel)->put("Comments", Variant(item.Comments));
        // Over the library itself with no file format, so the engine keeps the library's own format.
        OpenWorkbookAt(excel, 1)->call("SaveAs", SaveAsArguments(libraryPath));
    });
}

} // namespace zarododi
