#pragma once

#include <string>
#include <vector>

namespace zarododi {

// The mask of workbook files.
inline constexpr const char* WorkbookMask = "*.xls*";

// True when the bare file name matches the mask ("*" any run, "?" one character, letters without regard to case).
bool MatchesMask(const std::string& name, const std::string& mask);

// The full path of every file below root whose name matches mask; with recurse,
// sub-folders are walked depth first (folders whose names begin with "." are never entered). root ends with
// a delimiter and is used unchanged, so root's length cut from an entry gives its relative path. Entries of
// each folder come in case-insensitive name order, files and sub-folders mixed: a sub-folder's files come
// where its entry stands. Hidden files count like any other.
// The walk goes as deep as the tree does. A folder whose resolved path is already being walked (a link back to one
// of its own parents) is not entered again. A folder that cannot be read contributes
// nothing; a missing root gives an empty list. Reports no error.
std::vector<std::string> CollectFiles(const std::string& root, const std::string& mask, bool recurse);

} // namespace zarododi
