/*
 * Keeps a short list of parameter files, newest first, which is loaded, changed and saved whole at
 * each addition.
 */
#include "settings/RecentFiles.h"

#include "core/PathRules.h"
#include "settings/ListFile.h"

#include <algorithm>

namespace zarododi {

std::string RecentParameterFilesPath(const std::string& dataFolder)
{
    return dataFolder + "recent.dat";
}

std::vector<std::string> LoadRecentParameterFiles(const std::string& dataFolder)
{
    const std::string path = RecentParameterFilesPath(dataFolder);
    if (!FileExists(path))
        return {};
    return LoadListFile(path);
}

std::vector<std::string> AddRecentParameterFile(const std::string& dataFolder, const std::string& file)
{
    std::vector<std::string> list = LoadRecentParameterFiles(dataFolder);
    // The comparison is exact, so paths that differ in letter case or form stay separate entries.
    std::erase(list, file);
    list.insert(list.begin(), file);
    // The oldest entries are at the end, so shortening drops those.
    if (list.size() > RecentFileCount)
        list.resize(RecentFileCount);
    SaveListFile(RecentParameterFilesPath(dataFolder), list);
    return list;
}

} // namespace zarododi
