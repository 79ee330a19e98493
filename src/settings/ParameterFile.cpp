/*
 * Stores ParameterSettings as keys of an INI file and reads them back through IniFile. Saving
 * checks the five texts first and then writes key by key; loading starts from the struct's
 * defaults and replaces each field with what the file gives.
 */
#include "settings/ParameterFile.h"

#include "core/Error.h"
#include "core/PathRules.h"
#include "settings/IniFile.h"

#include <filesystem>
#include <system_error>

namespace zarododi {

namespace fs = std::filesystem;

namespace {

const char* const Section = "General";

// Resolves a relative name against the current working folder; the file need not exist. When that
// fails, the name is used as given.
std::string absolutePath(const std::string& fileName)
{
    std::error_code error;
    fs::path path = fs::absolute(PathFromUtf8(fileName), error);
    if (error)
        return fileName;
    return Utf8FromPath(path);
}

} // namespace

void SaveParametersToFile(const std::string& fileName, const ParameterSettings& settings)
{
    // The pointers refer into settings, which outlives this array, so the texts are not copied.
    const std::pair<const char*, const std::string*> texts[] = {
        {"Library", &settings.library}, {"Macro", &settings.macro},   {"Parameters", &settings.parameters},
        {"Source", &settings.source},   {"Target", &settings.target},
    };
    // A text with a line break cannot be kept in one line; refuse it before the file is touched at all.
    for (const auto& [key, value] : texts) {
        if (!IsSingleLineIniText(*value))
            throw Error("Unable to write to " + fileName + ": the value of \"" + key + "\" holds a line break");
    }

    // Each write rereads and replaces the file, so when one fails, the keys written before it stay
    // changed.
    IniFile ini(fileName);
    for (const auto& [key, value] : texts)
        ini.writeString(Section, key, *value);
    ini.writeBool(Section, "IncludeSubfolders", settings.includeSubfolders);
    ini.writeBool(Section, "EnableXLS", settings.enableXls);
    ini.writeBool(Section, "EnableXLSX", settings.enableXlsx);
    ini.writeBool(Section, "Start", settings.start);
    ini.writeBool(Section, "Minimize", settings.minimize);
    ini.writeBool(Section, "Exit", settings.exit);
}

ParameterSettings LoadParametersFromFile(const std::string& fileName)
{
    ParameterSettings settings;
    // An empty name means no file: the struct's own defaults are returned.
    if (fileName.empty())
        return settings;
    IniFile ini(absolutePath(fileName));
    settings.library = ini.readString(Section, "Library", "");
    settings.macro = ini.readString(Section, "Macro", "");
    settings.parameters = ini.readString(Section, "Parameters", "");
    settings.source = ini.readString(Section, "Source", "");
    settings.target = ini.readString(Section, "Target", "");
    // These fallbacks repeat the member defaults of ParameterSettings; keep both in step, or an
    // empty name and a missing file would give different settings.
    settings.includeSubfolders = ini.readBool(Section, "IncludeSubfolders", false);
    settings.enableXls = ini.readBool(Section, "EnableXLS", true);
    settings.enableXlsx = ini.readBool(Section, "EnableXLSX", true);
    settings.start = ini.readBool(Section, "Start", false);
    settings.minimize = ini.readBool(Section, "Minimize", false);
    settings.exit = ini.readBool(Section, "Exit", false);
    return settings;
}

} // namespace zarododi
