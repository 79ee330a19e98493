#pragma once

// Reading members out of a zip archive (the container of .xlsx, .xlsm and .xlsb workbooks). Pure C++ on zlib;
// offsets and sizes are checked, damaged data raises VbaFormatError.

#include <optional>
#include <string>
#include <vector>

namespace zarododi::lo {

class ZipArchive
{
public:
    // True when the bytes begin with a zip local file header.
    static bool HasSignature(const std::string& bytes);

    // Reads the central directory (the bytes are copied). Raises VbaFormatError when it is damaged.
    explicit ZipArchive(std::string bytes);

    // The names of the members, in the directory's order.
    std::vector<std::string> names() const;

    // The uncompressed content of the member with that exact name, or nothing when there is none. Raises
    // VbaFormatError when the member is damaged or stored in a way this reader does not know.
    std::optional<std::string> member(const std::string& name) const;

private:
    struct Member
    {
        std::string name;
        std::uint16_t method = 0;
        std::uint32_t compressedSize = 0;
        std::uint32_t size = 0;
        std::uint32_t localHeader = 0;
    };

    std::string bytes_;
    std::vector<Member> members_;
};

} // namespace zarododi::lo
