/*
 * Checks whether the VBA code of one library, or of every library under a folder, compiles, and
 * tells what the engine treats differently. The first argument picks the path: a directory is
 * walked and each library becomes one entry, printed as a line and optionally written to a CSV
 * report, while anything else is resolved as a single library and printed module by module. Both
 * paths create the engine before the first check and keep it until they return. Both repeat
 * failures on the error stream and turn them into the exit code.
 */
#include "cli/Commands.h"

#include "batch/CsvText.h"
#include "cli/LibraryArgument.h"
#include "core/CollectFiles.h"
#include "core/WholeFile.h"
#include "engine/EngineScope.h"
#include "libraries/LibraryCheck.h"
#include "libraries/LibraryCheckSummary.h"
#include "libraries/LibraryFiles.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace zarododi::cli {

namespace {

std::string compileStatus(const ModuleCheck& module)
{
    if (module.compiles)
        return "compiles";
    return module.errorLine > 0 ? "does not compile, line " + std::to_string(module.errorLine) : "does not compile";
}

// The separator is added only once there is text before it, so A and B with ", " give "A, B", and
// an empty list gives an empty text.
std::string joined(const std::vector<std::string>& names, const char* separator)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : separator) + name;
    return text;
}

// One library of a folder check: what its line and its report record say.
struct FolderEntry
{
    std::string library; // relative to the folder
    // Stays empty when the check raised an Error. Both entryLine and reportText test this field,
    // not the error text, to choose their form.
    std::optional<LibraryCheckSummary> summary;
    std::string error; // when the library could not be checked
};

std::string entryLine(const FolderEntry& entry)
{
    if (!entry.summary)
        return entry.library + ": cannot be checked: " + entry.error;
    const LibraryCheckSummary& s = *entry.summary;
    std::string text =
        entry.library + ": " +
        (s.compiles ? std::string("compiles") : "does not compile (" + joined(s.modulesNotCompiling, ", ") + ")");
    text += "; refused constructs: " + std::to_string(s.refused);
    // Both lists are merged into one with a tag on each name, so "none" is printed only when the
    // library has neither provided nor missing classes.
    std::vector<std::string> classes;
    for (const std::string& name : s.providedClasses)
        classes.push_back(name + " (provided)");
    for (const std::string& name : s.missingClasses)
        classes.push_back(name + " (not provided)");
    text += "; Windows objects: " + (classes.empty() ? std::string("none") : joined(classes, ", "));
    return text;
}

// Each record has seven fields, the library and six more, in the order of the header. A new column
// has to be added to the header and to both branches below.
std::string reportText(const std::vector<FolderEntry>& entries)
{
    std::string text = "Library,Compiles,Modules not compiling,Refused constructs,Windows objects provided,"
                       "Windows objects not provided,Error\r\n";
    for (const FolderEntry& entry : entries) {
        std::vector<std::string> fields{entry.library};
        if (entry.summary) {
            const LibraryCheckSummary& s = *entry.summary;
            fields.insert(fields.end(),
                          {s.compiles ? "yes" : "no", joined(s.modulesNotCompiling, "; "), std::to_string(s.refused),
                           joined(s.providedClasses, "; "), joined(s.missingClasses, "; "), ""});
        } else {
            // Five empty fields keep the message under the last column, Error.
            fields.insert(fields.end(), {"", "", "", "", "", entry.error});
        }
        std::string record;
        // The comma depends on the record being non-empty after its first field, which holds
        // because the library's path comes first.
        for (const std::string& field : fields)
            record += (record.empty() ? "" : ",") + CsvField(field);
        text += record + "\r\n";
    }
    return text;
}

int runFolderCheck(const std::string& folder, const CommandLine& line, std::ostream& out, std::ostream& err)
{
    std::string root = folder;
    // The slash makes root.size() the exact length to cut from each path: with root "/lib/" the
    // file "/lib/a/b.xls" is shown as "a/b.xls".
    if (root.back() != '/')
        root += '/';
    std::vector<std::string> files = CollectFiles(root, "*", true);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const std::string& path) {
                                   return !IsLibraryFileName(std::filesystem::path(path).filename().string());
                               }),
                files.end());
    // One engine serves the whole folder instead of one for each library.
    EngineScope engine;
    std::vector<FolderEntry> entries;
    // The first three counters add up to the number of files. The fourth overlaps them: it counts
    // libraries, not classes, and a library that compiles can be in it too.
    int compiling = 0, failing = 0, unchecked = 0, missing = 0;
    for (const std::string& file : files) {
        FolderEntry entry{file.substr(root.size()), std::nullopt, {}};
        // An Error from one library is kept in its entry and the loop goes on, so a single
        // unreadable file doesn't end the folder check.
        try {
            entry.summary = SummarizeLibraryCheck(CheckLibrary(engine.office(), file));
            ++(entry.summary->compiles ? compiling : failing);
            missing += entry.summary->missingClasses.empty() ? 0 : 1;
        } catch (const Error& e) {
            entry.error = e.what();
            ++unchecked;
        }
        // Flushed after each library, so that progress shows while the next check runs.
        out << entryLine(entry) << '\n' << std::flush;
        entries.push_back(std::move(entry));
    }
    out << files.size() << (files.size() == 1 ? " library" : " libraries") << ": " << compiling << " compile, "
        << failing << " do not compile, " << unchecked << " cannot be checked; " << missing
        << " use Windows objects the engine does not provide\n";
    // Written before the exit code is decided, so a folder with failing libraries still gets its
    // report. When the file cannot be written, the Error replaces that exit code, but the lines
    // above are already printed.
    if (const auto report = line.value("report")) {
        if (const std::error_code ec = ReplaceWholeFile(*report, reportText(entries)))
            throw Error("The report \"" + *report + "\" cannot be written: " + ec.message());
    }
    // Missing Windows objects don't count as failure here. With 5 libraries, 1 failing and 1
    // unchecked, the error line starts "2 of 5 libraries".
    if (failing == 0 && unchecked == 0)
        return ExitSuccess;
    err << failing + unchecked << " of " << files.size() << " libraries do not compile or cannot be checked\n";
    return ExitRunFailure;
}

int runCheck(const CommandLine& line, std::ostream& out, std::ostream& err)
{
    // With an error code, is_directory gives false for a path that doesn't exist instead of
    // throwing, and the argument is then tried as a library reference.
    std::error_code ec;
    if (std::filesystem::is_directory(line.positional(0), ec))
        return runFolderCheck(line.positional(0), line, out, err);
    if (line.has("report"))
        throw UsageError("option '--report' goes with a folder of libraries, not with one library");
    const std::string path = ExistingLibraryPath(line.positional(0));
    EngineScope engine;
    const LibraryCheck check = CheckLibrary(engine.office(), path);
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
    // Repeats the failures already printed above, so that they are still seen when the output is
    // redirected.
    for (const ModuleCheck& module : check.modules)
        if (!module.compiles)
            err << "The VBA code of module " << module.name << " does not compile"
                << (module.errorLine > 0 ? ", line " + std::to_string(module.errorLine) : std::string()) << '\n';
    return ExitRunFailure;
}

} // namespace

// LIBRARY is neither optional nor repeated, so a line parsed against this spec without a help
// request has exactly one positional and runCheck can read index 0 unchecked.
const Command& CheckCommand()
{
    static const Command command{
        {"check",
         "check that a library, or every library of a folder, compiles and what the engine runs differently",
         "Checks every module of a library's VBA project: whether it compiles (and where it fails), and the\n"
         "constructs the LibreOffice engine runs differently from Excel, each with its line: conditional\n"
         "compilation directives, Declare of DLL procedures, the Windows COM classes it creates (CreateObject,\n"
         "GetObject, New), each said provided by the engine or not, and a macro's own Save, SaveAs or\n"
         "SaveCopyAs. Then lists the library's macros. LIBRARY without a folder names a file in the library\n"
         "folder. Given a folder, checks every library of its tree and prints one line per library (compiles,\n"
         "refused constructs, Windows objects used and whether provided) and a summary; --report writes the\n"
         "same as CSV. Exits with 0 when every module compiles, else with 3.",
         {{"LIBRARY", "the macro library, or a folder of libraries"}},
         {{"report", "FILE", "with a folder: write one CSV record per library to FILE"}}},
        runCheck};
    return command;
}

} // namespace zarododi::cli
