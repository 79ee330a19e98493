/*
 * Reads module files and has an office write them into one workbook; a build without LibreOffice
 * raises Error instead.
 */
#include "engine/LibraryMaking.h"

#include "core/Error.h"

#ifdef ZARODODI_WITH_LIBREOFFICE
#include "engines/libreoffice/LibraryAuthoring.h"
#endif

namespace zarododi {

std::size_t MakeLibraryFromModuleFiles(const std::string& output, const std::vector<std::string>& moduleFiles,
                                       bool macroEnabled)
{
#ifdef ZARODODI_WITH_LIBREOFFICE
    std::vector<lo::VbaModuleSource> modules;
    // Every file is read before the office is created, so an unreadable one raises before any
    // output is written.
    for (const std::string& file : moduleFiles)
        modules.push_back(lo::ReadModuleFile(file));
    lo::AuthoringOffice office;
    office.createLibrary(output, modules, macroEnabled ? lo::LibraryFormat::Xlsm : lo::LibraryFormat::Xls);
    return modules.size();
#else
    (void)output;
    (void)moduleFiles;
    (void)macroEnabled;
    throw Error("Libraries can only be made with the LibreOffice engine");
#endif
}

} // namespace zarododi
