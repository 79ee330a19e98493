/*
 * Keeps the main window's place and width as decimal texts in the options file; loading yields
 * either three usable numbers or nothing, so a caller has no half-read geometry to handle.
 */
#include "settings/WindowGeometry.h"

#include "settings/IniFile.h"
#include "settings/Options.h"

#include <charconv>

namespace zarododi {

namespace {
const char* const Section = "Window";

std::optional<int> readInteger(const IniFile& ini, const char* key)
{
    const std::string text = ini.readString(Section, key, "");
    int value = 0;
    // from_chars stops at the first character that does not fit, so end must reach the end of the
    // text: "12px" stops after two characters and is refused, while "-8" is accepted.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}
} // namespace

std::optional<WindowGeometry> LoadWindowGeometry(const std::string& dataFolder)
{
    const IniFile ini(OptionsPath(dataFolder));
    const auto left = readInteger(ini, "Left");
    const auto top = readInteger(ini, "Top");
    const auto width = readInteger(ini, "Width");
    if (!left || !top || !width || *width <= 0)
        return std::nullopt;
    return WindowGeometry{*left, *top, *width};
}

void SaveWindowGeometry(const std::string& dataFolder, const WindowGeometry& geometry)
{
    IniFile ini(OptionsPath(dataFolder));
    ini.writeString(Section, "Left", std::to_string(geometry.left));
    ini.writeString(Section, "Top", std::to_string(geometry.top));
    ini.writeString(Section, "Width", std::to_string(geometry.width));
}

} // namespace zarododi
