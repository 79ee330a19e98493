#pragma once

#include "automation/MacroArguments.h"

#include <string>

namespace zarododi {

class Office;

// Applies the macro of the library to the source workbook in a new session of the office and saves the processed
// workbook under the target path. Returns the engine's note on how the result differs from what Excel would have
// saved, empty when it does not. Raises Error on any failure; the session is ended then too.
std::string RunMacroOnWorkbook(Office& office, const std::string& sourcePath, const std::string& targetPath,
                               const std::string& libraryPath, const std::string& macroName,
                               const MacroArguments& arguments);

} // namespace zarododi
