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

// The library a parameter file's "Library" names, as every front end shows and runs it: the library folder's
// workbook it means (LibraryFolderWorkbook), else the text itself, which the library reference rule resolves when
// the run starts: a path outside the library folder is used as it stands, and a library that is not there fails
// the run's validation ("Library not found").
std::string LibraryNamedByFile(const std::string& library, const std::vector<std::string>& libraryWorkbooks);

// Lays a loaded parameter file over the choices, but for the library and the macro, which a window picks from
// its lists: the parameter string, the source and the target when the file's are not empty, and the three
// switches. The mode is not part of a file.
void ApplyLoadedChoices(RunChoices& choices, const RunChoices& loaded);

// The choices of a run without a window: the window's start-up state (the default library, the options' formats)
// and, when a parameter file is named, the file laid over them as ApplyLoadedChoices does, a library and a macro
// that are not empty included; the library then is the one LibraryNamedByFile gives. A named file that does not exist
// raises ValidationError.
RunChoices ChoicesWithoutWindow(const Options& options, const std::optional<std::string>& parameterFile,
                                const std::string& libraryFolder);

} // namespace zarododi
