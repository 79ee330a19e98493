#pragma once

#include "job/RunChoices.h"

#include <string>

namespace zarododi {

// What a window does once it has loaded a parameter file.
struct ParameterFileActions
{
    bool startAfterLoading = false;  // "Start"
    bool minimizeAfterStart = false; // "Minimize"
    bool exitAfterEnd = false;       // "Exit"
};

// A parameter file, section "General": the choices but the mode ("Library", "Macro", "Parameters", "Source",
// "Target", "IncludeSubfolders", "EnableXLS", "EnableXLSX"), then the actions.
struct ParameterFileContents
{
    RunChoices choices; // folderMode is not kept: it keeps its default
    ParameterFileActions actions;
};

// The default extension of parameter files.
inline constexpr const char* ParameterFileExtension = "zez";

// Writes the eleven keys one at a time, in order; other sections and keys of an existing file are kept.
void SaveParametersToFile(const std::string& fileName, const RunChoices& choices, const ParameterFileActions& actions);

// Reads the eleven keys; absent texts are empty, absent or non-numeric booleans take their defaults, and a
// missing file is no error. The file name is made absolute against the working folder first.
ParameterFileContents LoadParametersFromFile(const std::string& fileName);

} // namespace zarododi
