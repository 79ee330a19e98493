#pragma once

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

// Loads the source and target lists of a mode; a missing file gives an empty list.
void LoadSourceTargetLists(const std::string& dataFolder, bool folderMode, HistoryLists& lists);
// Saves the source list, then the target list of a mode.
void SaveSourceTargetLists(const std::string& dataFolder, bool folderMode, const HistoryLists& lists);
// Loads all three lists of a mode.
void LoadHistoryLists(const std::string& dataFolder, bool folderMode, HistoryLists& lists);
// Saves the source and target lists of the mode, then the parameters list.
void SaveHistoryLists(const std::string& dataFolder, bool folderMode, const HistoryLists& lists);

} // namespace zarododi
