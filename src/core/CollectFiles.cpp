#include "core/CollectFiles.h"

#include "core/PathRules.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace zarododi {

namespace fs = std::filesystem;

namespace {

char upperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Case-insensitive order as NTFS lists a folder (ASCII letters compared upper-cased, other bytes as they are);
// names that differ only in letter case keep a fixed order among themselves.
bool nameLess(const std::string& a, const std::string& b)
{
    auto upperLess = [](char x, char y) {
        return static_cast<unsigned char>(upperAscii(x)) < static_cast<unsigned char>(upperAscii(y));
    };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), upperLess))
        return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), upperLess))
        return false;
    return a < b;
}

struct FolderEntry
{
    std::string name;
    bool directory = false;
};

// A folder's entries in name order; nothing when it cannot be opened. A failure while reading ends the listing
// with what was read so far.
std::optional<std::vector<FolderEntry>> readFolder(const std::string& folder)
{
    std::error_code ec;
    fs::directory_iterator it(PathFromUtf8(folder), ec);
    if (ec)
        return std::nullopt;
    std::vector<FolderEntry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        entries.push_back({Utf8FromPath(it->path().filename()), it->is_directory(typeError)});
        if (ec)
            break;
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return nameLess(a.name, b.name); });
    return entries;
}

// The folder's resolved path, which tells whether a folder reached through a link is already being walked;
// empty when it cannot be resolved.
std::string folderIdentity(const std::string& folder)
{
    std::error_code ec;
    auto resolved = fs::canonical(PathFromUtf8(folder), ec);
    return ec ? std::string() : Utf8FromPath(resolved);
}

struct Level
{
    std::string folder; // the folder this level lists, ending with a delimiter
    std::string identity;
    std::vector<FolderEntry> entries;
    std::size_t next = 0;
};

// Moves past one UTF-8 character, so that "?" stands for a whole character.
std::string::size_type nextCharacter(const std::string& text, std::string::size_type i)
{
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

} // namespace

bool MatchesMask(const std::string& name, const std::string& mask)
{
    std::string::size_type n = 0, m = 0;
    // Where the last "*" was met in the mask, and the name position that it matched up to.
    std::string::size_type starMask = std::string::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && mask[m] == '?') {
            ++m;
            n = nextCharacter(name, n);
        } else if (m < mask.size() && upperAscii(mask[m]) == upperAscii(name[n])) {
            ++m;
            ++n;
        } else if (starMask != std::string::npos) {
            m = starMask + 1;
            n = starName = nextCharacter(name, starName);
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

std::vector<std::string> CollectFiles(const std::string& root, const std::string& mask, bool recurse)
{
    std::vector<std::string> list;
    std::vector<Level> levels;

    Level first;
    first.folder = root;
    auto rootEntries = readFolder(root);
    if (!rootEntries)
        return list;
    first.entries = std::move(*rootEntries);
    first.identity = folderIdentity(root);
    if (first.identity.empty())
        first.identity = root;
    levels.push_back(std::move(first));

    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.entries.size()) {
            levels.pop_back();
            continue;
        }
        const FolderEntry& entry = level.entries[level.next++];
        if (!entry.directory) {
            if (MatchesMask(entry.name, mask))
                list.push_back(level.folder + entry.name);
            continue;
        }
        if (!recurse || entry.name.front() == '.')
            continue;

        Level child;
        child.folder = level.folder + entry.name + PathDelimiter;
        child.identity = folderIdentity(child.folder);
        bool onCurrentPath = std::any_of(levels.begin(), levels.end(),
                                         [&](const Level& open) { return open.identity == child.identity; });
        // A folder whose path cannot be resolved cannot be told apart from its parents, so it is treated as
        // unreadable rather than risk walking a loop.
        if (child.identity.empty() || onCurrentPath)
            continue;
        auto childEntries = readFolder(child.folder);
        if (!childEntries)
            continue;
        child.entries = std::move(*childEntries);
        levels.push_back(std::move(child));
    }
    return list;
}

} // namespace zarododi
