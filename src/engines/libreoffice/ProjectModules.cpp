/*
 * Lists the modules of a workbook's VBA project and picks the one a macro call runs. The list
 * comes whole from one source: the project in the workbook file or, without a path or a project
 * there, the library the office holds. The pick walks that list in order, then checks its choice
 * against the text the office has loaded, so a name is returned only when both texts declare the
 * procedure.
 */
#include "engines/libreoffice/ProjectModules.h"
#include "core/Error.h"
#include "core/PathRules.h"
#include "engines/libreoffice/DocumentBasic.h"
#include "engines/libreoffice/ModuleText.h"
#include "formats/VbaProjectFile.h"

namespace zarododi::lo {

namespace {

int excelType(formats::VbaModuleKind kind)
{
    switch (kind) {
    case formats::VbaModuleKind::Class:
        return ClassModuleType;
    case formats::VbaModuleKind::Form:
        return FormModuleType;
    case formats::VbaModuleKind::Document:
        return DocumentModuleType;
    case formats::VbaModuleKind::Standard:
        break;
    }
    return StandardModuleType;
}

// The last line is ended too: the lines A and B give A CR LF B CR LF, and no lines give an empty
// text.
std::string joinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

} // namespace

std::vector<ProjectModule> ProjectModulesOf(const VbaLibrary& library, const std::string& path)
{
    std::vector<ProjectModule> modules;
    // A library without modules (a workbook without macros) needs no look into its file.
    if (!library.exists() || !library.modules->hasElements())
        return modules;
    if (!path.empty()) {
        if (const auto project = formats::ReadVbaProject(path)) {
            for (const formats::VbaProjectModule& module : project->modules)
                modules.push_back({module.name, excelType(module.kind), module.source});
            // Returns even when the project lists no modules, so the two sources are never mixed
            // in one list.
            return modules;
        }
    }
    for (const std::string& name : library.moduleNames())
        modules.push_back({name, library.excelType(name), joinLines(EditorLines(library.source(name)))});
    return modules;
}

std::string ModuleToRun(const std::vector<ProjectModule>& modules, const std::string& module,
                        const std::string& procedure, const LoadedSource& loaded)
{
    for (const ProjectModule& candidate : modules) {
        if (!module.empty() && !SameTextIgnoringCase(candidate.name, module))
            continue;
        if (candidate.type != StandardModuleType || !DeclaresProcedure(candidate.source, procedure))
            continue;
        // Only the first match is looked up in the office: when its loaded text lacks the
        // procedure the call fails, and no later module that declares the same name is run in its
        // place.
        const std::optional<std::string> text = loaded(candidate.name);
        if (!text || !DeclaresProcedure(*text, procedure))
            throw Error("The macro '" + procedure + "' of module '" + candidate.name +
                        "' cannot be run because the office could not load its code");
        return candidate.name;
    }
    return {};
}

} // namespace zarododi::lo
