/*
 * Turns a list file into a vector of entries and back, handling the file whole and turning error
 * codes into Error exceptions.
 */
#include "settings/ListFile.h"

#include "core/Error.h"
#include "core/WholeFile.h"

#include <algorithm>

namespace zarododi {

std::vector<std::string> LoadListFile(const std::string& path)
{
    std::string text;
    if (std::error_code error = ReadWholeFile(path, text))
        throw Error("Cannot open file \"" + path + "\". " + error.message());

    std::vector<std::string> entries;
    // Without a NUL, find gives npos, and min turns that into the text's length.
    const std::size_t end = std::min(text.find('\0'), text.size());
    std::size_t pos = 0;
    while (pos < end) {
        std::size_t start = pos;
        while (pos < end && text[pos] != '\r' && text[pos] != '\n')
            ++pos;
        // An empty line is kept as an empty entry: "a\r\n\nb" gives "a", "" and "b".
        entries.emplace_back(text, start, pos - start);
        if (pos < end && text[pos] == '\r')
            ++pos;
        if (pos < end && text[pos] == '\n')
            ++pos;
    }
    return entries;
}

void SaveListFile(const std::string& path, const std::vector<std::string>& entries)
{
    std::string text;
    for (const auto& entry : entries) {
        text += entry;
        text += "\r\n";
    }
    if (std::error_code error = ReplaceWholeFile(path, text))
        throw Error("Cannot create file \"" + path + "\". " + error.message());
}

} // namespace zarododi
