#pragma once

#include "libraries/EngineDifferences.h"

#include <string>
#include <vector>

namespace zarododi {

class Office;

// What a check finds in one module of a library.
struct ModuleCheck
{
    std::string name;
    bool compiles = true;
    int errorLine = 0;             // where a module that does not compile fails; 0 when not known
    std::vector<ModuleNote> notes; // the constructs the engine runs differently from Excel, in line order
};

// What a check finds in a library: its modules in project order, and the macros its catalogue offers.
struct LibraryCheck
{
    std::vector<ModuleCheck> modules;
    std::vector<std::string> macros;

    bool allCompile() const;
};

// Opens the library in a new session of the office and checks every module of its VBA project: whether it compiles
// (as the engine's compile check tells) and the constructs of its text that the
// engine runs differently; then lists the library's macros as the catalogue does. Raises the engine's Error
// when the library cannot be opened or the engine cannot tell which modules compile.
LibraryCheck CheckLibrary(Office& office, const std::string& libraryPath);

} // namespace zarododi
