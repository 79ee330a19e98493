/*
 * Splits, joins and compares paths held as UTF-8 text. The splitting functions look at the
 * characters alone, whereas the existence tests and PathKey ask the file system, converting
 * through PathFromUtf8. FolderInside builds on PathKey, so that nesting can be told by a plain
 * prefix test.
 */
#include "core/PathRules.h"

#include <algorithm>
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
    // i stays one ahead of the index, because an unsigned counter can never fall below 0 to end
    // the loop.
    for (auto i = path.size(); i > 0; --i) {
        if (IsDirectoryDelimiter(path[i - 1]))
            return i - 1;
    }
    return std::string::npos;
}

std::string DirectoryPart(const std::string& path)
{
    auto pos = lastDelimiter(path);
    // Keeps the delimiter: "/a/b.xls" gives "/a/" here and "b.xls" in FileNamePart, and joining
    // the two restores the path.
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
    // Links are followed, and passing ec makes a failed query count as false instead of throwing.
    return !path.empty() && fs::is_regular_file(PathFromUtf8(path), ec);
}

bool FolderExists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(PathFromUtf8(path), ec);
}

fs::path PathFromUtf8(const std::string& text)
{
    // The u8string marks the bytes as UTF-8; on Windows a plain string would be read in the
    // system's code page.
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8FromPath(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string PathKey(const std::string& path)
{
    std::error_code ec;
    const fs::path native = PathFromUtf8(path);
    // Accepts a path whose last parts do not exist yet, so a file still to be made gets a key too.
    fs::path resolved = fs::weakly_canonical(fs::absolute(native, ec), ec);
    // The fallback tidies "." and ".." in the text alone, without following links.
    if (ec)
        resolved = native.lexically_normal();
    std::string key = Utf8FromPath(resolved);
#ifdef _WIN32
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
#endif
    return key;
}

std::optional<std::string> FolderInside(const std::string& outer, const std::string& folder)
{
    // The closing delimiter keeps "/ab" from counting as inside "/a". For "/a" and "/a/out" the
    // keys become "/a/" and "/a/out/", and "out/" is returned.
    const std::string outerKey = WithTrailingDelimiter(PathKey(outer));
    const std::string folderKey = WithTrailingDelimiter(PathKey(folder));
    if (folderKey.size() <= outerKey.size() || folderKey.compare(0, outerKey.size(), outerKey) != 0)
        return std::nullopt;
    return folderKey.substr(outerKey.size());
}

std::string AsciiLowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b)
{
    // Folding ASCII letters never changes the length, so texts of different size cannot be equal.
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
