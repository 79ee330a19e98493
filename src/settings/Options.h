#pragma once

#include <string>

namespace zarododi {

// The most office processes a folder run may use at once, wherever the number of workers is chosen.
inline constexpr int MaxWorkers = 256;

// The format options kept in "options.dat", section "General".
struct Options
{
    bool enableXls = true;  // "EnableXLS"
    bool enableXlsx = true; // "EnableXLSX"
    // "Workers": office processes that work on a folder run at once, each reused across workbooks;
    // 0 keeps one office instance per workbook; at most MaxWorkers.
    int workers = 0;
};

std::string OptionsPath(const std::string& dataFolder);
Options LoadOptions(const std::string& dataFolder);
// Writes the keys under the data folder's settings lock; other keys of the file stay as they are.
void SaveOptions(const std::string& dataFolder, const Options& options);

} // namespace zarododi
