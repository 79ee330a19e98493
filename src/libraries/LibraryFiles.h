#pragma once

#include <string>
#include <vector>

namespace zarododi {

// The name of the library offered at start.
inline constexpr const char* DefaultLibraryName = "RozirUzez.izi";

// Replaces the list's entries with the file names of the workbooks directly in the library folder
// (names containing ".xls" in any letter case), in listing order. A missing folder gives an empty list.
void ListLibraryFiles(const std::string& libraryFolder, std::vector<std::string>& list);

} // namespace zarododi
