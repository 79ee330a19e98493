#include "settings/Options.h"

#include "settings/IniFile.h"

namespace zarododi {

namespace {
const char* const Section = "General";
}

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
    return options;
}

void SaveOptions(const std::string& dataFolder, const Options& options)
{
    IniFile ini(OptionsPath(dataFolder));
    ini.writeBool(Section, "EnableXLS", options.enableXls);
    ini.writeBool(Section, "EnableXLSX", options.enableXlsx);
}

} // namespace zarododi
