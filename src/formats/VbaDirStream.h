#pragma once

// The records of a VBA project's dir stream (decompressed) that the project readers use: the project's name,
// code page and compilation arguments, and its modules in the project's order. Pure C++.

#include <cstdint>
#include <string>
#include <vector>

namespace zarododi::formats {

struct ModuleEntry
{
    std::string name;
    std::string streamName;
    std::uint32_t offset = 0;
    bool procedural = false;
    std::size_t recordsBegin = 0, recordsEnd = 0; // the module's records in the dir stream, [begin, end)
};

struct DirContent
{
    std::string name;
    unsigned codePage = 1252;
    std::string constants; // in the code page
    std::vector<ModuleEntry> modules;
};

// Raises VbaFormatError when the records are damaged.
DirContent ParseDirStream(const std::string& dir);

} // namespace zarododi::formats
