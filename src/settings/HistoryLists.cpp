#include "settings/HistoryLists.h"

#include "core/PathRules.h"
#include "settings/ListFile.h"
#include "settings/SettingsLock.h"

#include <algorithm>

namespace zarododi {

namespace {

std::string modeListPath(const std::string& dataFolder, const char* box, bool folderMode)
{
    return dataFolder + box + (folderMode ? "fo" : "fi") + "list.dat";
}

// Empties the list first, so that a file that cannot be read leaves it empty.
void loadList(const std::string& path, std::vector<std::string>& list)
{
    list.clear();
    if (FileExists(path))
        list = LoadListFile(path);
}

void saveAll(const std::string& dataFolder, bool folderMode, const HistoryLists& lists)
{
    SaveListFile(SourceListPath(dataFolder, folderMode), lists.sources);
    SaveListFile(TargetListPath(dataFolder, folderMode), lists.targets);
    SaveListFile(ParameterListPath(dataFolder), lists.parameters);
}

} // namespace

std::string SourceListPath(const std::string& dataFolder, bool folderMode)
{
    return modeListPath(dataFolder, "s", folderMode);
}

std::string TargetListPath(const std::string& dataFolder, bool folderMode)
{
    return modeListPath(dataFolder, "t", folderMode);
}

std::string ParameterListPath(const std::string& dataFolder)
{
    return dataFolder + "plist.dat";
}

void LoadSourceTargetLists(const std::string& dataFolder, bool folderMode, HistoryLists& lists)
{
    loadList(SourceListPath(dataFolder, folderMode), lists.sources);
    loadList(TargetListPath(dataFolder, folderMode), lists.targets);
}

void SaveSourceTargetLists(const std::string& dataFolder, bool folderMode, const HistoryLists& lists)
{
    SettingsLock lock(dataFolder);
    SaveListFile(SourceListPath(dataFolder, folderMode), lists.sources);
    SaveListFile(TargetListPath(dataFolder, folderMode), lists.targets);
}

void LoadHistoryLists(const std::string& dataFolder, bool folderMode, HistoryLists& lists)
{
    LoadSourceTargetLists(dataFolder, folderMode, lists);
    loadList(ParameterListPath(dataFolder), lists.parameters);
}

void SaveHistoryLists(const std::string& dataFolder, bool folderMode, const HistoryLists& lists)
{
    SettingsLock lock(dataFolder);
    saveAll(dataFolder, folderMode, lists);
}

void UpdateHistoryLists(const std::string& dataFolder, bool folderMode,
                        const std::function<void(HistoryLists&)>& change)
{
    SettingsLock lock(dataFolder);
    HistoryLists lists;
    LoadHistoryLists(dataFolder, folderMode, lists);
    change(lists);
    saveAll(dataFolder, folderMode, lists);
}

void AddItemToHistory(std::vector<std::string>& list, const std::string& text)
{
    if (text.empty())
        return;
    const std::string entry = text; // the text may be one of the list's own entries
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const std::string& item) { return SameTextIgnoringCase(item, entry); });
    if (found != list.end())
        list.erase(found);
    list.insert(list.begin(), entry);
}

} // namespace zarododi
