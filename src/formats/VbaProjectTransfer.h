#pragma once

// Giving a workbook file the VBA project of another file as that file stores it: the office rewrites the module
// text of a project it loaded (one-line procedures, Static procedures, attribute lines inside procedures...) and
// writes it back in its own form, with a project identity, references and settings of its own. A result that
// takes its project from the source workbook keeps every byte of it. Pure C++: .xls (the project storage
// "_VBA_PROJECT_CUR" of the compound file) and .xlsm/.xlsx/.xlsb (the compound file xl/vbaProject.bin of the
// zip), in either direction.

#include <optional>
#include <string>

namespace zarododi::formats {

// True when the bytes are a workbook file holding a VBA project.
bool HoldsVbaProject(const std::string& bytes);

// True when the bytes are a compound file or a zip package without any trace of macro code: no project storage
// ("_VBA_PROJECT_CUR", or "_VBA_PROJECT" of Excel 5) in the one, no member whose name holds "vba" or "basic"
// (letter case ignored) in the other. False for anything else, and for a damaged container.
bool HoldsNoMacroCode(const std::string& bytes);

// The same for a file. Raises Error naming it when it cannot be read.
bool FileHoldsVbaProject(const std::string& path);

// The written file's bytes with its VBA project replaced by the donor file's; every other stream and zip member
// keeps its bytes. Nothing when either file holds no project (a format without macros, a source without them).
// Raises VbaFormatError when either container is damaged.
std::optional<std::string> WithVbaProjectOf(const std::string& written, const std::string& donor);

// Gives a file the office has just written, not yet in its place (see StoreDocument), the VBA project of the
// source workbook file's bytes. Returns false, leaving the file as it is, when either holds no project. Raises
// Error naming the source when a project is damaged.
bool GiveSourceProject(const std::string& writtenPath, const std::string& sourceBytes, const std::string& sourceName);

} // namespace zarododi::formats
