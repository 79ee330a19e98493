#pragma once

#include <string>

namespace zarododi {

// The choices a parameter file keeps, section "General".
struct ParameterSettings
{
    std::string library;            // "Library"
    std::string macro;              // "Macro"
    std::string parameters;         // "Parameters"
    std::string source;             // "Source"
    std::string target;             // "Target"
    bool includeSubfolders = false; // "IncludeSubfolders"
    bool enableXls = true;          // "EnableXLS"
    bool enableXlsx = true;         // "EnableXLSX"
    bool start = false;             // "Start"
    bool minimize = false;          // "Minimize"
    bool exit = false;              // "Exit"
};

// The default extension of parameter files.
inline constexpr const char* ParameterFileExtension = "zez";

// Writes the eleven keys one at a time, in order; other sections and keys of an existing file are kept.
void SaveParametersToFile(const std::string& fileName, const ParameterSettings& settings);

// Reads the eleven keys; absent texts are empty, absent or non-numeric booleans take their defaults, and a
// missing file is no error. The file name is made absolute against the working folder first.
ParameterSettings LoadParametersFromFile(const std::string& fileName);

} // namespace zarododi
