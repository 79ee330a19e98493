/*
 * Prints the data folder and the library folder, with labels when both are shown and as a bare
 * path when a flag asks for one.
 */
#include "cli/Commands.h"

#include "settings/DataFolder.h"

namespace zarododi::cli {

namespace {

int runFolders(const CommandLine& line, std::ostream& out, std::ostream& /*err*/)
{
    // The library flag is tested first, so with both flags given only the library folder is
    // printed.
    if (line.has("library"))
        out << GetLibraryFolder() << '\n';
    else if (line.has("data"))
        out << GetDataFolder() << '\n';
    else
        out << "Data folder: " << GetDataFolder() << "\nLibrary folder: " << GetLibraryFolder() << '\n';
    return ExitSuccess;
}

} // namespace

const Command& FoldersCommand()
{
    static const Command command{
        {"folders",
         "show the data folder and the library folder",
         "Shows the per-user data folder (settings and history lists) and the library\n"
         "folder, whose workbooks are offered as libraries by name.",
         {},
         {{"data", "", "print the data folder alone"}, {"library", "", "print the library folder alone"}}},
        runFolders};
    return command;
}

} // namespace zarododi::cli
