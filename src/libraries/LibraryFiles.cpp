#include "libraries/LibraryFiles.h"

#include "batch/CollectFiles.h"
#include "core/PathRules.h"

namespace zarododi {

void ListLibraryFiles(const std::string& libraryFolder, std::vector<std::string>& list)
{
    CollectFiles(libraryFolder, WorkbookMask, false, list);
    for (auto& entry : list)
        entry = FileNamePart(entry);
}

} // namespace zarododi
