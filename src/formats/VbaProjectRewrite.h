#pragma once

// Rewriting the VBA project of a workbook file in the file itself, wherever the format keeps it: the storage
// _VBA_PROJECT_CUR of an .xls compound file, or the compound file xl/vbaProject.bin of an .xlsm zip archive.
// Every other stream and zip member keeps its bytes. Pure C++.

#include "formats/CompoundFile.h"

#include <functional>
#include <optional>
#include <string>

namespace zarododi::formats {

// Changes the project in `file` below `prefix` ("" or "_VBA_PROJECT_CUR/"): the compound file's new bytes, or
// nothing when it has nothing to change.
using ProjectRewrite = std::function<std::optional<std::string>(const CompoundFile& file, const std::string& prefix)>;

// The file's bytes with its project rewritten; the bytes as they are when the file holds no project or the rewrite
// changes nothing. Raises VbaFormatError when the file is damaged.
std::string WithProjectRewritten(const std::string& bytes, const ProjectRewrite& rewrite);

// The same for a file the office has just written and that is not yet in its place (see StoreDocument), written
// back only when it changes. Raises Error naming the file and, for a damaged project, saying what could not be done
// (`what`, e.g. "The modules of '<path>' cannot be put in order").
void RewriteProjectOfWrittenFile(const std::string& path, const std::string& what, const ProjectRewrite& rewrite);

} // namespace zarododi::formats
