/*
 * Lists the workbooks under a source folder, one path a line, without starting an engine. The
 * folder is checked first, then its files are collected by mask and filtered by extension.
 */
#include "cli/Commands.h"

#include "core/CollectFiles.h"
#include "core/PathRules.h"
#include "core/ValidationError.h"
#include "job/PrepareRun.h"
#include "job/RunMessages.h"

namespace zarododi::cli {

namespace {

int runFiles(const CommandLine& line, std::ostream& out, std::ostream& /*err*/)
{
    const std::string& source = line.positional(0);
    if (!FolderExists(source))
        throw ValidationError(RunMessages::SourceFolderNotFound, RunField::Source);
    // Sub-folders are searched only on request, whereas both extensions are kept unless a flag
    // leaves one out, hence the negations in the filter call.
    std::vector<std::string> files = CollectFiles(WithTrailingDelimiter(source), WorkbookMask, line.has("subfolders"));
    FilterWorkbookExtensions(files, !line.has("no-xls"), !line.has("no-xlsx"));
    for (const auto& file : files)
        out << file << '\n';
    return ExitSuccess;
}

} // namespace

// The three options have an empty value name, which makes them flags that has() can answer.
const Command& FilesCommand()
{
    static const Command command{
        {"files",
         "list the workbooks a folder run would process",
         "Lists the workbooks that a folder run from ROOT would process, one full path a line,\n"
         "in processing order.",
         {{"ROOT", "the source folder"}},
         {{"subfolders", "", "include the workbooks of sub-folders"},
          {"no-xls", "", "leave out .xls workbooks"},
          {"no-xlsx", "", "leave out .xlsx workbooks"}}},
        runFiles};
    return command;
}

} // namespace zarododi::cli
