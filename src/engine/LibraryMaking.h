#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zarododi {

// Writes a macro library workbook at output from module files as the VBA editor exports them (a .cls file is a
// class module, any other a standard module, named by the file's base name), in this order: an .xlsm workbook when
// macroEnabled, else Excel 97-2003. An existing file is replaced. Returns how many modules the library holds.
// Raises Error when a module file cannot be read, when the office fails, or when this build has no engine that
// writes libraries.
std::size_t MakeLibraryFromModuleFiles(const std::string& output, const std::vector<std::string>& moduleFiles,
                                       bool macroEnabled);

} // namespace zarododi
