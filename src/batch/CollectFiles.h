#pragma once

#include <string>
#include <vector>

namespace zarododi {

// The mask of workbook files.
inline constexpr const char* WorkbookMask = "*.xls*";

// True when the bare file name matches the mask ("*" any run, "?" one character, letters without regard to case).
bool MatchesMask(const std::string& name, const std::string& mask);

// Clears list, then appends the full path of every file below root whose name matches mask; with recurse,
// sub-folders are walked depth first (folders whose names begin with "." are never entered). root ends with
// a delimiter and is used unchanged, so root's length cut from an entry gives its relative path. Entries of
// each folder come in case-insensitive name order. Reports no error.
void CollectFiles(const std::string& root, const std::string& mask, bool recurse, std::vector<std::string>& list);

} // namespace zarododi
