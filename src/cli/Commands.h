#pragma once

#include "cli/CommandLine.h"

#include <ostream>

namespace zarododi::cli {

// A command of zarododi-cli: what it accepts and what it does. run returns an exit code; it may raise
// ValidationError or any other Error (exit status: ExitCodeForError), which the dispatcher reports on stderr.
struct Command
{
    CommandSpec spec;
    int (*run)(const CommandLine& line, std::ostream& out, std::ostream& err);
};

// Each command lives in its own file and is listed once in the dispatcher's table (main.cpp).
const Command& ArgsCommand();
const Command& FilesCommand();
const Command& RunCommand();
const Command& MacrosCommand();
const Command& CheckCommand();
const Command& PropsCommand();
const Command& MakeLibraryCommand();
const Command& FoldersCommand();

} // namespace zarododi::cli
