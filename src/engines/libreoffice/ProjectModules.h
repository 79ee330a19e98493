#pragma once

// The modules of a workbook's VBA project as Excel lists them: order, type and text from the workbook file's
// own project when it has one (the office orders modules its own way and rewrites some lines when it loads
// them), else from the library the office holds (a workbook made in memory, a file without a project).

#include "automation/ModuleTypes.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zarododi::lo {

struct VbaLibrary;

struct ProjectModule
{
    std::string name;
    int type = StandardModuleType; // as Excel's VBA editor numbers component types
    std::string source;            // as the VBA editor shows it, CR LF line breaks
};

// The modules of the document's library; path is the document's file (may be empty). Raises Error when the
// file's project is damaged.
std::vector<ProjectModule> ProjectModulesOf(const VbaLibrary& library, const std::string& path);

// The office's text of a module by name (letter case ignored), or nothing when the office holds no such module.
using LoadedSource = std::function<std::optional<std::string>(const std::string& module)>;

// The module whose procedure Application.Run calls: the named standard module, or without a name the first
// standard module in project order that declares the procedure. Returns the module's name, empty when no
// standard module declares it. Raises Error when the module declares it but the office's loaded text of that
// module does not (the office could not load its code).
std::string ModuleToRun(const std::vector<ProjectModule>& modules, const std::string& module,
                        const std::string& procedure, const LoadedSource& loaded);

} // namespace zarododi::lo
