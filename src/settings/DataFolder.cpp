#include "settings/DataFolder.h"

#include "core/PathRules.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include <shlobj.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace zarododi {

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32

std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return std::string();
}

// $XDG_DATA_HOME when it holds an absolute path; the XDG base directory rules ignore an empty or relative one.
std::string userDataHome()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return xdg;
    return homeFolder() + "/.local/share";
}

#endif

} // namespace

#ifdef _WIN32
std::string GetSpecialFolderPath(int folder)
{
    // The wide form of SHGetPathFromIDList, so that a path outside the ANSI code page reaches us whole as UTF-8.
    LPITEMIDLIST items = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, folder, &items)) || !items)
        return std::string();
    wchar_t buffer[MAX_PATH] = {};
    const bool found = SHGetPathFromIDListW(items, buffer);
    CoTaskMemFree(items);
    if (!found)
        return std::string();
    return Utf8FromPath(fs::path(buffer));
}
#endif

std::string GetDataFolder()
{
#ifdef _WIN32
    return GetSpecialFolderPath(CSIDL_APPDATA) + "\\Vovarev\\";
#else
    std::string base = userDataHome();
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/Vovarev/";
#endif
}

std::string GetLibraryFolder()
{
#ifdef _WIN32
    return GetDataFolder() + "lib\\";
#else
    return GetDataFolder() + "lib/";
#endif
}

void CreateDataFolder()
{
    std::error_code ignored;
    fs::create_directories(PathFromUtf8(GetDataFolder()), ignored);
}

} // namespace zarododi
