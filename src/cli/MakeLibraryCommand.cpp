/*
 * Makes a macro library workbook from module files and says how many modules it holds. The file
 * format is settled first, from the output's extension or from the format option, and then passed
 * on with the files in the order given.
 */
#include "cli/Commands.h"

#include "core/PathRules.h"
#include "engine/LibraryMaking.h"

namespace zarododi::cli {

namespace {

// The size test comes first because the subtraction would wrap around for a text shorter than the
// suffix.
bool endsWithIgnoringCase(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && SameTextIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

int runMakeLibrary(const CommandLine& line, std::ostream& out, std::ostream& /*err*/)
{
    const std::string& output = line.positional(0);
    bool macroEnabled = endsWithIgnoringCase(output, ".xlsm");
    // An explicit format overrides the extension in both directions: "a.xlsm" with "--format xls"
    // sets macroEnabled to false. The comparison is exact, so "XLSM" is refused.
    if (auto format = line.value("format")) {
        if (*format != "xls" && *format != "xlsm")
            throw UsageError("--format takes xls or xlsm, not '" + *format + "'");
        macroEnabled = *format == "xlsm";
    }
    std::vector<std::string> moduleFiles;
    // Starts at 1 because positional 0 is the output.
    for (std::size_t i = 1; i < line.positionalCount(); ++i)
        moduleFiles.push_back(line.positional(i));
    const std::size_t count = MakeLibraryFromModuleFiles(output, moduleFiles, macroEnabled);
    out << "Wrote " << output << " with " << count << (count == 1 ? " module" : " modules") << '\n';
    return ExitSuccess;
}

} // namespace

// MODULE is repeated but not optional, so the parser demands at least one module file and sets no
// upper limit.
const Command& MakeLibraryCommand()
{
    static const Command command{
        {"make-library",
         "make a macro library from .bas module files",
         "Makes a macro library workbook from VBA module files as the VBA editor exports them, one module a\n"
         "file, named by the file's base name (.cls files become class modules). The format follows OUTPUT's\n"
         "extension: .xlsm, else Excel 97-2003 (.xls). An existing OUTPUT is replaced.",
         {{"OUTPUT", "the library to write"}, {"MODULE", "module files (.bas, .cls)", false, true}},
         {{"format", "xls|xlsm", "the file format, whatever OUTPUT's extension"}}},
        runMakeLibrary};
    return command;
}

} // namespace zarododi::cli
