#pragma once

#include "automation/MacroArguments.h"

#include <string>

namespace zarododi {

// Applies the macro of the library to the source workbook in a new office instance and saves the
// processed workbook under the target path. Returns the engine's note on how the result differs from what Excel
// would have saved, empty when it does not. Raises Error on any failure; the instance is ended then too.
std::string RunMacroOnWorkbook(const std::string& sourcePath, const std::string& targetPath,
                               const std::string& libraryPath, const std::string& macroName,
                               const MacroArgumentList& arguments);

// The same with the arguments of a parameter string (ParseMacroArguments).
std::string RunMacroOnWorkbook(const std::string& sourcePath, const std::string& targetPath,
                               const std::string& libraryPath, const std::string& macroName,
                               const std::string& parameters);

// The macro reference passed to Application.Run: the library's file name, "!", the macro name.
std::string MacroReference(const std::string& libraryPath, const std::string& macroName);

} // namespace zarododi
