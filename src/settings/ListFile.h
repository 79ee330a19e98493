#pragma once

#include <string>
#include <vector>

namespace zarododi {

// Reads a list file: entries split at CR LF, lone CR and lone LF; a final line break adds no entry; a NUL ends
// the text. Raises Error("Cannot open file \"<path>\". <reason>") when the file exists but cannot be read.
std::vector<std::string> LoadListFile(const std::string& path);

// Writes every entry followed by CR LF, through a temporary file in the same folder renamed over the old one.
// Raises Error("Cannot create file \"<path>\". <reason>") when it cannot be written; the old file is kept then.
void SaveListFile(const std::string& path, const std::vector<std::string>& entries);

} // namespace zarododi
