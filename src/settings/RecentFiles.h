#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zarododi {

// The parameter files last opened or saved, newest first, kept in "recent.dat" of the data folder.
inline constexpr std::size_t RecentFileCount = 8;

std::string RecentParameterFilesPath(const std::string& dataFolder);

// The list; empty when there is no file yet.
std::vector<std::string> LoadRecentParameterFiles(const std::string& dataFolder);

// Puts the file first (an entry of the same path moves there), keeps at most RecentFileCount entries, saves the
// list and returns it. The file's path is taken as it is given.
std::vector<std::string> AddRecentParameterFile(const std::string& dataFolder, const std::string& file);

} // namespace zarododi
