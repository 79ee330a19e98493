/*
 * Works on path texts by scanning back from their end for separators, and matches names against
 * wildcard patterns. The functions for a path's parts share lastPart, which gives the bounds of
 * the last part, so they agree on trailing separators and never touch the disk. LocalPath and
 * MacroPath are the two crossings between a macro's text and std::filesystem::path. LocalPath
 * throws for a Windows drive or share, so callers that must accept such paths ask
 * IsWindowsDrivePath first.
 */
#include "engines/libreoffice/windowsobjects/FilePathParts.h"

#include "engines/libreoffice/windowsobjects/ScriptingErrors.h"

#include <cctype>
#include <system_error>

namespace zarododi::windowsobjects {

namespace {

// Where the last part of the path starts, trailing separators left out; and where that part ends.
void lastPart(std::string_view path, std::size_t& start, std::size_t& end)
{
    end = path.size();
    while (end > 0 && IsPathSeparator(path[end - 1]))
        --end;
    start = end;
    // A colon ends the scan as a separator does, so "C:data.txt" gives "data.txt" and the drive
    // stays with the parent.
    while (start > 0 && !IsPathSeparator(path[start - 1]) && path[start - 1] != ':')
        --start;
}

bool hasDrive(std::string_view path)
{
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

char lowerAscii(char c)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which the bytes of UTF-8 text can be.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

} // namespace

bool IsPathSeparator(char c)
{
    return c == '\\' || c == '/';
}

std::string FileNamePart(std::string_view path)
{
    std::size_t start = 0, end = 0;
    lastPart(path, start, end);
    return std::string(path.substr(start, end - start));
}

std::string ParentFolderPart(std::string_view path)
{
    std::size_t start = 0, end = 0;
    lastPart(path, start, end);
    if (start == end) // a root has no parent
        return {};
    // For "C:\data\x.txt" start is 8 and parent steps back to 7, giving "C:\data". For "C:\x" it
    // steps back to 2, right after the colon, so it returns to 3 and gives "C:\". A plain name
    // gives an empty text.
    std::size_t parent = start;
    while (parent > 0 && IsPathSeparator(path[parent - 1]))
        --parent;
    // the root keeps its separator ("C:\", "/")
    if ((parent == 0 && start > 0) || (parent > 0 && path[parent - 1] == ':'))
        parent = start;
    return std::string(path.substr(0, parent));
}

std::string BaseNamePart(std::string_view path)
{
    const std::string name = FileNamePart(path);
    const std::size_t dot = name.rfind('.');
    // Only the last dot counts: "a.tar.gz" gives "a.tar", and ".profile" gives an empty base name.
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ExtensionPart(std::string_view path)
{
    const std::string name = FileNamePart(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string JoinPath(std::string_view path, std::string_view name)
{
    std::size_t skip = 0;
    while (skip < name.size() && IsPathSeparator(name[skip]))
        ++skip;
    name.remove_prefix(skip);
    if (path.empty())
        return std::string(name);
    const bool windows = IsWindowsDrivePath(path) ||
                         (path.find('\\') != std::string_view::npos && path.find('/') == std::string_view::npos);
    std::string result(path);
    // Nothing goes between a bare drive and the name: "C:" and "x" give "C:x". The empty path has
    // returned above, so back() is valid here.
    if (!IsPathSeparator(path.back()) && path.back() != ':')
        result += windows ? '\\' : '/';
    return result + std::string(name);
}

bool IsWindowsDrivePath(std::string_view path)
{
    return hasDrive(path) || (path.size() >= 2 && path[0] == '\\' && path[1] == '\\');
}

std::filesystem::path LocalPath(std::string_view path)
{
    // This check must come before the separators are replaced: "\\server" would turn into
    // "//server", which no longer counts as a share.
    if (IsWindowsDrivePath(path))
        throw ScriptingFailure(PathNotFound, "'" + std::string(path) +
                                                 "' is a path of a Windows drive or share, which this system does "
                                                 "not have");
    std::string local(path);
    for (char& c : local)
        if (c == '\\')
            c = '/';
    // The last character is kept, so the root "/" does not become an empty path.
    while (local.size() > 1 && local.back() == '/')
        local.pop_back();
    return std::filesystem::path(local);
}

std::string MacroPath(const std::filesystem::path& path)
{
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec)
        absolute = path;
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool HasWildcards(std::string_view path)
{
    return FileNamePart(path).find_first_of("*?") != std::string::npos;
}

bool MatchesWildcards(std::string_view name, std::string_view pattern)
{
    // Without this case a name that has no dot, such as "README", would fail to match.
    if (pattern == "*.*")
        return true;
    // the classic matcher with one backtracking point: the last "*" seen
    std::size_t n = 0, p = 0, starAt = std::string_view::npos, resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::string_view::npos) {
            // A mismatch lets the last star take one more character and tries the rest again. With
            // "*.txt" and "a.b.txt" the first dot matches, "b" fails against "t", and the search
            // goes on until the second dot fits.
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which may match nothing, can be left over: "ab" matches
    // "ab*" but not "ab?".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace zarododi::windowsobjects
