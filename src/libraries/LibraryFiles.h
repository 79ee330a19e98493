#pragma once

#include <string>
#include <vector>

namespace zarododi {

// The name of the library offered at start, and the extension of libraries kept under that kind of name.
inline constexpr const char* DefaultLibraryName = "RozirUzez.izi";
inline constexpr const char* LibraryExtension = ".izi";

// A library's file name: one containing ".xls", or ending in ".izi", in any letter case.
bool IsLibraryFileName(const std::string& fileName);

// The file names of the libraries directly in the library folder, in listing order. A missing folder gives an empty
// list.
std::vector<std::string> ListLibraryFiles(const std::string& libraryFolder);

} // namespace zarododi
