#pragma once

#include <string>

namespace zarododi {

// The format options kept in "options.dat", section "General".
struct Options
{
    bool enableXls = true;  // "EnableXLS"
    bool enableXlsx = true; // "EnableXLSX"
};

std::string OptionsPath(const std::string& dataFolder);
Options LoadOptions(const std::string& dataFolder);
void SaveOptions(const std::string& dataFolder, const Options& options);

} // namespace zarododi
