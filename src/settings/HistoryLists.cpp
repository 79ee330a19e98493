/*
 * Keeps sources, targets and parameters as list files in the data folder, with sources and targets
 * apart for file and folder mode and the parameters shared by both. Each public save holds a
 * SettingsLock while it writes, and UpdateHistoryLists holds one across load, change and save.
 * AddItemToHistory works on a list in memory, so its result lasts once a save has run.
 */
#include "settings/HistoryLists.h"

#include "core/PathRules.h"
#include "settings/ListFile.h"
#include "settings/SettingsLock.h"

#include <algorithm>

namespace zarododi {

namespace {

// The folder is joined as it stands, so it must end with a delimiter; box "s" in folder mode gives
// "sfolist.dat".
std::string modeListPath(const std::string& dataFolder, const char* box, bool folderMode)
{
    return dataFolder + box + (folderMode ? "fo" : "fi") + "list.dat";
}

std::vector<std::string> loadList(const std::string& path)
{
    return FileExists(path) ? LoadListFile(path) : std::vector<std::string>();
}

// Takes no lock itself: its callers hold one, and a second SettingsLock here would wait for the
// first without end.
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

HistoryLists LoadSourceTargetLists(const std::string& dataFolder, bool folderMode)
{
    // The parameters stay empty here, so passing this result to SaveHistoryLists would clear the
    // parameters file.
    HistoryLists lists;
    lists.sources = loadList(SourceListPath(dataFolder, folderMode));
    lists.targets = loadList(TargetListPath(dataFolder, folderMode));
    return lists;
}

void SaveSourceTargetLists(const std::string& dataFolder, bool folderMode, const HistoryLists& lists)
{
    SettingsLock lock(dataFolder);
    SaveListFile(SourceListPath(dataFolder, folderMode), lists.sources);
    SaveListFile(TargetListPath(dataFolder, folderMode), lists.targets);
}

HistoryLists LoadHistoryLists(const std::string& dataFolder, bool folderMode)
{
    HistoryLists lists = LoadSourceTargetLists(dataFolder, folderMode);
    lists.parameters = loadList(ParameterListPath(dataFolder));
    return lists;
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
    HistoryLists lists = LoadHistoryLists(dataFolder, folderMode);
    // Runs with the lock held, so change must not call a save that takes the lock again; if it
    // throws, nothing is written.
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
    // Erasing comes before inserting, so the latest spelling wins: adding "a" to {"b", "A"} gives
    // {"a", "b"}.
    if (found != list.end())
        list.erase(found);
    list.insert(list.begin(), entry);
}

} // namespace zarododi
