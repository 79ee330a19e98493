#pragma once

#include "job/RunChoices.h"
#include "settings/Options.h"

#include <optional>
#include <string>
#include <vector>

namespace zarododi {

// The library folder's workbook that a library name means: a name equal to one of the folder's workbooks without
// regard to letter case is that workbook (the one written exactly so, else the first); any other name means none.
std::optional<std::string> LibraryFolderWorkbook(const std::string& library,
                                                 const std::vector<std::string>& libraryWorkbooks);

// Lays a loaded parameter file over the choices, but for the library and the macro, which a window picks from
// its lists: the parameter string, the source and the target when the file's are not empty, and the three
// switches. The mode is not part of a file.
void ApplyLoadedChoices(RunChoices& choices, const RunChoices& loaded);

// The choices of a run without a window: the window's start-up state (the default library, the options' formats)
// and, when a parameter file is named, the file laid over them as ApplyLoadedChoices does, a library and a macro
// that are not empty included; the library then means the library folder's workbook named so
// (LibraryFolderWorkbook). A named file that does not exist raises ValidationError.
RunChoices ChoicesWithoutWindow(const Options& options, const std::optional<std::string>& parameterFile,
                                const std::string& libraryFolder);

} // namespace zarododi
