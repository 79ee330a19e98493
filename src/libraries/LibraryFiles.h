#pragma once

#include <string>
#include <vector>

namespace zarododi {

// The name of the library offered at start, and the extension of libraries kept under that kind of name.
inline constexpr const char* DefaultLibraryName = "RozirUzez.izi";
inline constexpr const char* LibraryExtension = ".izi";

// A library's file name: one containing ".xls", or ending in ".izi", in any letter case.
bool IsLibraryFileName(const std::string& fileName);

// Replaces the list's entries with the file names of the libraries directly in the library folder, in listing
// order. A missing folder gives an empty list.
void ListLibraryFiles(const std::string& libraryFolder, std::vector<std::string>& list);

} // namespace zarododi
