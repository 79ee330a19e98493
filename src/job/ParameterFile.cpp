/*
 * Stores run choices and window actions as keys of one INI section and reads them back. Saving
 * checks the texts first and then writes key by key; loading gives each absent key a fallback. The
 * key names are spelled out separately in both functions, so a renamed key must change in both or
 * its saved value is no longer found.
 */
#include "job/ParameterFile.h"

#include "core/Error.h"
#include "core/PathRules.h"
#include "settings/IniFile.h"

#include <filesystem>
#include <system_error>

namespace zarododi {

namespace fs = std::filesystem;

namespace {

const char* const Section = "General";

// The error_code overload keeps a failed lookup of the working folder from throwing; the name is
// then used as given.
std::string absolutePath(const std::string& fileName)
{
    std::error_code error;
    fs::path path = fs::absolute(PathFromUtf8(fileName), error);
    if (error)
        return fileName;
    return Utf8FromPath(path);
}

} // namespace

void SaveParametersToFile(const std::string& fileName, const RunChoices& choices, const ParameterFileActions& actions)
{
    const std::pair<const char*, const std::string*> texts[] = {
        {"Library", &choices.library}, {"Macro", &choices.macro},   {"Parameters", &choices.parameters},
        {"Source", &choices.source},   {"Target", &choices.target},
    };
    // A text with a line break cannot be kept in one line; refuse it before the file is touched at all.
    for (const auto& [key, value] : texts) {
        // The table's order decides which key the error names: with breaks in both Macro and
        // Target, it names Macro.
        if (!IsSingleLineIniText(*value))
            throw Error("Unable to write to " + fileName + ": the value of \"" + key + "\" holds a line break");
    }

    IniFile ini(fileName);
    for (const auto& [key, value] : texts)
        ini.writeString(Section, key, *value);
    ini.writeBool(Section, "IncludeSubfolders", choices.includeSubfolders);
    ini.writeBool(Section, "EnableXLS", choices.enableXls);
    ini.writeBool(Section, "EnableXLSX", choices.enableXlsx);
    ini.writeBool(Section, "Start", actions.startAfterLoading);
    ini.writeBool(Section, "Minimize", actions.minimizeAfterStart);
    ini.writeBool(Section, "Exit", actions.exitAfterEnd);
}

ParameterFileContents LoadParametersFromFile(const std::string& fileName)
{
    ParameterFileContents file;
    // This early return gives the structs' own initial values, not the fallbacks passed to the
    // reads below.
    if (fileName.empty())
        return file;
    IniFile ini(absolutePath(fileName));
    // A reference, so the reads below fill the value that is returned.
    RunChoices& choices = file.choices;
    choices.library = ini.readString(Section, "Library", "");
    choices.macro = ini.readString(Section, "Macro", "");
    choices.parameters = ini.readString(Section, "Parameters", "");
    choices.source = ini.readString(Section, "Source", "");
    choices.target = ini.readString(Section, "Target", "");
    choices.includeSubfolders = ini.readBool(Section, "IncludeSubfolders", false);
    // Both formats fall back to true, so a file without these keys still selects workbooks; the
    // other switches fall back to false.
    choices.enableXls = ini.readBool(Section, "EnableXLS", true);
    choices.enableXlsx = ini.readBool(Section, "EnableXLSX", true);
    // Without these keys a file only carries choices: nothing starts, minimizes or exits because
    // of it.
    file.actions.startAfterLoading = ini.readBool(Section, "Start", false);
    file.actions.minimizeAfterStart = ini.readBool(Section, "Minimize", false);
    file.actions.exitAfterEnd = ini.readBool(Section, "Exit", false);
    return file;
}

} // namespace zarododi
