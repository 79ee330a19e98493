#include "cli/Commands.h"

#include "cli/LibraryArgument.h"
#include "engine/EngineScope.h"
#include "libraries/LibraryCheck.h"

namespace zarododi::cli {

namespace {

std::string compileStatus(const ModuleCheck& module)
{
    if (module.compiles)
        return "compiles";
    return module.errorLine > 0 ? "does not compile, line " + std::to_string(module.errorLine) : "does not compile";
}

int runCheck(const CommandLine& line, std::ostream& out, std::ostream& err)
{
    const std::string path = ExistingLibraryPath(line.positional(0));
    EngineScope engine;
    const LibraryCheck check = CheckLibrary(path);
    if (check.modules.empty())
        out << "No VBA modules\n";
    for (const ModuleCheck& module : check.modules) {
        out << "Module " << module.name << ": " << compileStatus(module) << '\n';
        for (const ModuleNote& note : module.notes)
            out << "  line " << note.line << ": " << note.text << '\n';
    }
    out << "Macros:" << (check.macros.empty() ? " none" : "") << '\n';
    for (const std::string& macro : check.macros)
        out << "  " << macro << '\n';
    if (check.allCompile())
        return ExitSuccess;
    for (const ModuleCheck& module : check.modules)
        if (!module.compiles)
            err << "The VBA code of module " << module.name << " does not compile"
                << (module.errorLine > 0 ? ", line " + std::to_string(module.errorLine) : std::string()) << '\n';
    return ExitRunFailure;
}

} // namespace

const Command& CheckCommand()
{
    static const Command command{
        {"check",
         "check that a library compiles and what the engine runs differently",
         "Checks every module of a library's VBA project: whether it compiles (and where it fails), and the\n"
         "constructs the LibreOffice engine runs differently from Excel, each with its line: conditional\n"
         "compilation directives, Declare of DLL procedures, CreateObject and GetObject of Windows COM classes,\n"
         "and a macro's own Save, SaveAs or SaveCopyAs. Then lists the library's macros. Exits with 0 when\n"
         "every module compiles, else with 3. LIBRARY without a folder names a file in the library folder.",
         {{"LIBRARY", "the macro library"}},
         {}},
        runCheck};
    return command;
}

} // namespace zarododi::cli
