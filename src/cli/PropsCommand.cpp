/*
 * Shows a library's title, author and comments after applying the changes asked for. The
 * properties are read first in every case, because a write covers all three and the ones not given
 * must keep their values. One engine serves both the read and the write.
 */
#include "cli/Commands.h"

#include "cli/LibraryArgument.h"
#include "engine/EngineScope.h"
#include "libraries/LibraryWorkbook.h"

namespace zarododi::cli {

namespace {

int runProps(const CommandLine& line, std::ostream& out, std::ostream& /*err*/)
{
    const std::string path = ExistingLibraryPath(line.positional(0));
    EngineScope engine;
    LibraryProperties properties;
    ReadLibraryProperties(engine.office(), properties, path);
    const auto title = line.value("title");
    const auto author = line.value("author");
    const auto comments = line.value("comments");
    // Without any of the options the library is only read, never saved.
    if (title || author || comments) {
        // An option given with an empty text still counts as given: "--title=" clears the title,
        // while leaving the option out keeps the old one.
        properties.Title = title.value_or(properties.Title);
        properties.Author = author.value_or(properties.Author);
        properties.Comments = comments.value_or(properties.Comments);
        WriteLibraryProperties(engine.office(), properties, path);
    }
    // Prints the values held in memory, which after a change are those passed to the write, not a
    // second reading of the file.
    out << "Title: " << properties.Title << "\nAuthor: " << properties.Author << "\nComments: " << properties.Comments
        << '\n';
    return ExitSuccess;
}

} // namespace

const Command& PropsCommand()
{
    static const Command command{
        {"props",
         "show or change a library's title, author and comments",
         "Shows the title, author and comments of a library. With any of the options, writes all three\n"
         "(those not given keep their value) and saves the library over itself in its own format.\n"
         "LIBRARY without a folder names a file in the library folder.",
         {{"LIBRARY", "the macro library"}},
         {{"title", "TEXT", "the new title"},
          {"author", "TEXT", "the new author"},
          {"comments", "TEXT", "the new comments"}}},
        runProps};
    return command;
}

} // namespace zarododi::cli
