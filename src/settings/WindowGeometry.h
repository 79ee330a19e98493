#pragma once

#include <optional>
#include <string>

namespace zarododi {

// Where the main window stood and how wide it was when it last closed, kept in "options.dat", section "Window".
// The height is not kept: the window's contents fix it.
struct WindowGeometry
{
    int left = 0;
    int top = 0;
    int width = 0;
};

// Nothing when the file holds no geometry or one that is not whole numbers with a positive width.
std::optional<WindowGeometry> LoadWindowGeometry(const std::string& dataFolder);
void SaveWindowGeometry(const std::string& dataFolder, const WindowGeometry& geometry);

} // namespace zarododi
