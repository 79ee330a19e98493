#include "settings/DataFolder.h"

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

#ifdef _WIN32

// The roaming application data folder, empty when the shell cannot give it.
std::string applicationDataFolder()
{
    wchar_t buffer[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer)))
        return std::string();
    auto text = fs::path(buffer).u8string();
    return std::string(text.begin(), text.end());
}

#else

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

std::string GetDataFolder()
{
#ifdef _WIN32
    return applicationDataFolder() + "\\Vovarev\\";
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
    fs::create_directories(fs::u8path(GetDataFolder()), ignored);
}

} // namespace zarododi
