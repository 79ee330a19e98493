/*
 * Lists the macro names of a library, or prints the source text of one macro. The path is resolved
 * before the engine starts, so a wrong library name costs no engine start. The catalogue is then
 * read once and serves both outputs.
 */
#include "cli/Commands.h"

#include "cli/LibraryArgument.h"
#include "core/ValidationError.h"
#include "engine/EngineScope.h"
#include "libraries/LibraryWorkbook.h"
#include "vba/VbaSourceText.h"

namespace zarododi::cli {

namespace {

// Source texts keep CR LF in the catalogue; a Linux terminal or file wants LF.
std::string withNativeLineBreaks(const std::string& text)
{
#ifdef _WIN32
    return text;
#else
    // Rebuilds the text line by line with a plain LF after each, the last one included, so the
    // output ends with a line break.
    std::string result;
    for (const std::string& line : SplitLines(text))
        result += line + '\n';
    return result;
#endif
}

int runMacros(const CommandLine& line, std::ostream& out, std::ostream& /*err*/)
{
    const std::string path = ExistingLibraryPath(line.positional(0));
    EngineScope engine;
    MacroEntryList catalogue;
    ListLibraryMacros(engine.office(), path, catalogue);
    if (auto name = line.value("code")) {
        // The lookup is checked before anything is printed, so an unknown name leaves the output
        // empty and raises the error.
        const MacroEntry* macro = FindMacro(catalogue, *name);
        if (!macro)
            throw ValidationError("Macro '" + *name + "' not found in " + path, RunField::Macro);
        out << withNativeLineBreaks(macro->code);
        return ExitSuccess;
    }
    for (const auto& entry : catalogue)
        out << entry.name << '\n';
    return ExitSuccess;
}

} // namespace

// The value name makes "code" an option that needs a value; without it runMacros falls through to
// the list.
const Command& MacrosCommand()
{
    static const Command command{
        {"macros",
         "list the macros of a library",
         "Lists the macros of a library's standard modules, one name a line, in catalogue order.\n"
         "LIBRARY without a folder names a file in the library folder.",
         {{"LIBRARY", "the macro library"}},
         {{"code", "NAME", "print the source text of the first macro of that name instead"}}},
        runMacros};
    return command;
}

} // namespace zarododi::cli
