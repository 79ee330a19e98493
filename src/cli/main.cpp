/*
 * Runs one command per process. dispatch answers program help and bad names itself, looks the
 * first argument up in CommandTable, parses the rest against that command's spec and calls its run
 * function. Wrong usage is reported on stderr through usageError, while help goes to stdout, whose
 * state main checks once at the end.
 */
#include "cli/Commands.h"
#include "job/ExitCodes.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

using namespace zarododi;
using namespace zarododi::cli;

namespace {

// The commands, in the order the program's help lists them.
const Command& (*const CommandTable[])() = {
    RunCommand,         MacrosCommand, CheckCommand, PropsCommand,
    MakeLibraryCommand, ArgsCommand,   FilesCommand, FoldersCommand,
};

// Returns the address of what the table's function refers to, so these functions must return a
// lasting object, not one made for the call. The name must match exactly, letter case included.
const Command* findCommand(const std::string& name)
{
    for (auto command : CommandTable) {
        if (command().spec.name == name)
            return &command();
    }
    return nullptr;
}

void printProgramUsage(std::ostream& out)
{
    out << "Usage: " << ProgramName << " COMMAND [ARGUMENTS]\n\n"
        << "Applies a VBA macro from a macro library to workbooks, without a window.\n\nCommands:\n";
    std::size_t width = 0;
    for (auto command : CommandTable)
        width = std::max(width, command().spec.name.size());
    for (auto command : CommandTable) {
        const auto& spec = command().spec;
        // The longest name is followed by three spaces and one two letters shorter by five, which
        // lines the summaries up.
        out << "  " << spec.name << std::string(width - spec.name.size() + 3, ' ') << spec.summary << "\n";
    }
    out << "\nRun '" << ProgramName << " COMMAND --help' for a command's arguments and options.\n"
        << "Exit codes: 0 success, 1 usage error, 2 validation failure, 3 failure during a run,\n"
        << "130 or 143 a run stopped by SIGINT or SIGTERM.\n";
}

int usageError(const std::string& message, const std::string& helpCommand)
{
    std::cerr << ProgramName << ": " << message << " (see " << helpCommand << " --help)\n";
    return ExitUsage;
}

int dispatch(const std::vector<std::string>& args)
{
    const std::string programHelp = ProgramName;
    if (args.empty())
        return usageError("missing command", programHelp);
    const std::string& name = args.front();
    if (name == "--help" || name == "help") {
        printProgramUsage(std::cout);
        return ExitSuccess;
    }
    // An empty argument does not match here and goes on to the lookup.
    if (name.compare(0, 1, "-") == 0)
        return usageError("unknown option '" + name + "'", programHelp);
    const Command* command = findCommand(name);
    if (!command)
        return usageError("unknown command '" + name + "'", programHelp);

    CommandLine line;
    try {
        line = ParseCommandLine(command->spec, std::vector<std::string>(args.begin() + 1, args.end()));
    } catch (const UsageError& e) {
        return usageError(e.what(), programHelp + " " + name);
    }
    // Answered before run is called, so asking for help starts no work.
    if (line.helpRequested()) {
        std::cout << CommandUsage(command->spec);
        return ExitSuccess;
    }

    try {
        return command->run(line, std::cout, std::cerr);
    } catch (const UsageError& e) {
        // Caught ahead of the general handler, so a usage error found only while running still
        // gets the help hint and ExitUsage.
        return usageError(e.what(), programHelp + " " + name);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return ExitCodeForError(e);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    int code = dispatch(args);
    // Buffered output may fail only when it is written out, for example on a full disk, so the
    // flush must come before the test.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << ProgramName << ": cannot write the output\n";
        // Lost output turns a success into a failure, but a failure code from the command is kept.
        return code == ExitSuccess ? ExitRunFailure : code;
    }
    return code;
}
