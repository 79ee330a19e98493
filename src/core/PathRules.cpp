#include "core/PathRules.h"

#include <filesystem>
#include <system_error>

namespace zarododi {

namespace fs = std::filesystem;

bool IsDirectoryDelimiter(char c)
{
#ifdef _WIN32
    return c == '\\' || c == ':';
#else
    return c == '/';
#endif
}

static std::string::size_type lastDelimiter(const std::string& path)
{
    for (auto i = path.size(); i > 0; --i) {
        if (IsDirectoryDelimiter(path[i - 1]))
            return i - 1;
    }
    return std::string::npos;
}

std::string DirectoryPart(const std::string& path)
{
    auto pos = lastDelimiter(path);
    return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

std::string FileNamePart(const std::string& path)
{
    auto pos = lastDelimiter(path);
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string ResolveLibraryReference(const std::string& text, const std::string& libraryFolder)
{
    return DirectoryPart(text).empty() ? libraryFolder + text : text;
}

std::string WithTrailingDelimiter(const std::string& folder)
{
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        return folder;
    return folder + PathDelimiter;
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(fs::u8path(path), ec);
}

bool FolderExists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(fs::u8path(path), ec);
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::string::size_type i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace zarododi
