#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zarododi {

// The history lists kept in the data folder: "sfilist.dat", "tfilist.dat" (file mode), "sfolist.dat",
// "tfolist.dat" (folder mode) and "plist.dat" (parameters, both modes).
std::string SourceListPath(const std::string& dataFolder, bool folderMode);
std::string TargetListPath(const std::string& dataFolder, bool folderMode);
std::string ParameterListPath(const std::string& dataFolder);

struct HistoryLists
{
    std::vector<std::string> parameters;
    std::vector<std::string> sources;
    std::vector<std::string> targets;
};

// The source and target lists of a mode (the parameters are not read); a missing file gives an empty list.
HistoryLists LoadSourceTargetLists(const std::string& dataFolder, bool folderMode);
// The saves replace the files whole, under the data folder's settings lock.
// Saves the source list, then the target list of a mode.
void SaveSourceTargetLists(const std::string& dataFolder, bool folderMode, const HistoryLists& lists);
// All three lists of a mode.
HistoryLists LoadHistoryLists(const std::string& dataFolder, bool folderMode);
// Saves the source and target lists of the mode, then the parameters list.
void SaveHistoryLists(const std::string& dataFolder, bool folderMode, const HistoryLists& lists);
// Under the settings lock, loads the three lists of a mode afresh, lets change edit them and saves them as they
// are then: a change made by another program before the lock was taken is kept.
void UpdateHistoryLists(const std::string& dataFolder, bool folderMode,
                        const std::function<void(HistoryLists&)>& change);

// Puts a text at the top of a history list: when the text is not empty, removes the first entry equal to it
// without regard to letter case and inserts the text at the top.
void AddItemToHistory(std::vector<std::string>& list, const std::string& text);

} // namespace zarododi
