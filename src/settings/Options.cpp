/*
 * Maps the Options fields to keys of an INI file and back, with a default for each absent key. The
 * worker count is range-checked on loading, while SaveOptions writes it as given.
 */
#include "settings/Options.h"

#include "settings/IniFile.h"
#include "settings/SettingsLock.h"

#include <charconv>

namespace zarododi {

namespace {
const char* const Section = "General";

// A whole number from 0 to MaxWorkers; anything else gives 0.
int readWorkers(const IniFile& ini)
{
    const std::string text = ini.readString(Section, "Workers", "0");
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no leading blank or plus sign, and end must reach the text's end, so "+4"
    // and "4x" give 0 while "256" is kept.
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > MaxWorkers)
        return 0;
    return value;
}
} // namespace

std::string OptionsPath(const std::string& dataFolder)
{
    return dataFolder + "options.dat";
}

Options LoadOptions(const std::string& dataFolder)
{
    IniFile ini(OptionsPath(dataFolder));
    Options options;
    options.enableXls = ini.readBool(Section, "EnableXLS", true);
    options.enableXlsx = ini.readBool(Section, "EnableXLSX", true);
    options.workers = readWorkers(ini);
    return options;
}

void SaveOptions(const std::string& dataFolder, const Options& options)
{
    // One lock spans the three writes, since each of them rereads and replaces the file.
    SettingsLock lock(dataFolder);
    IniFile ini(OptionsPath(dataFolder));
    ini.writeBool(Section, "EnableXLS", options.enableXls);
    ini.writeBool(Section, "EnableXLSX", options.enableXlsx);
    ini.writeString(Section, "Workers", std::to_string(options.workers));
}

} // namespace zarododi
