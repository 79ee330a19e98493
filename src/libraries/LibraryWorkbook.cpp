/*
 * Reads and writes a library through the office, each function doing its work in a single
 * WorkThenQuit call on the library opened hidden. Results go directly into the caller's list or
 * record.
 */
#include "libraries/LibraryWorkbook.h"

#include "automation/OfficeCalls.h"

namespace zarododi {

void ListLibraryMacros(Office& office, const std::string& libraryPath, MacroEntryList& list)
{
    WorkThenQuit(office, [&](OfficeSession& session) {
        const WorkbookId library = session.openHidden(libraryPath);
        // Subs in modules of other types, such as class modules, are not offered as macros.
        for (const LibraryModule& module : session.modules(library))
            if (module.type == StandardModuleType) {
                const MacroEntryList macros = ModuleMacros(module.text);
                list.insert(list.end(), macros.begin(), macros.end());
            }
    });
}

void ReadLibraryProperties(Office& office, LibraryProperties& item, const std::string& libraryPath)
{
    WorkThenQuit(office, [&](OfficeSession& session) {
        const WorkbookProperties properties = session.properties(session.openHidden(libraryPath));
        item.Title = properties.title;
        item.Author = properties.author;
        item.Comments = properties.comments;
    });
}

void WriteLibraryProperties(Office& office, const LibraryProperties& item, const std::string& libraryPath)
{
    WorkThenQuit(office, [&](OfficeSession& session) {
        const WorkbookId library = session.openHidden(libraryPath);
        // The three fields are set together, so a caller changing just one fills the record with
        // ReadLibraryProperties first, or the others are overwritten.
        session.setProperties(library, {item.Title, item.Author, item.Comments});
        // Over the library itself with no file format, so the engine keeps the library's own format.
        session.saveAs(library, libraryPath);
    });
}

} // namespace zarododi
