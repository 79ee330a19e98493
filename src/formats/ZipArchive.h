#pragma once

// Reading members out of a zip archive (the container of .xlsx, .xlsm and .xlsb workbooks), and writing the
// archive again with members replaced or added. Pure C++ on zlib; offsets and sizes are checked, damaged data raises
// VbaFormatError.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zarododi::formats {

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

    // The archive again with the content of the member with that exact name replaced (deflated); every other
    // member keeps its bytes, the directory its order. Raises VbaFormatError when there is no such member.
    std::string withMember(const std::string& name, const std::string& content) const;

    // The archive again with the content of the members named in `replaced` replaced, and the members of `added`
    // appended after all others in the order given (both deflated); every other member keeps its bytes, the
    // directory its order. Raises VbaFormatError when a replaced name is no member, an added one already is (or
    // comes twice), or the archive would outgrow what a zip file without its 64-bit extensions can hold.
    std::string withMembers(const std::map<std::string, std::string>& replaced,
                            const std::vector<std::pair<std::string, std::string>>& added = {}) const;

private:
    struct Member
    {
        std::string name;
        std::uint16_t method = 0;
        std::uint32_t compressedSize = 0;
        std::uint32_t size = 0;
        std::uint32_t localHeader = 0;
        std::uint64_t centralHeader = 0, centralHeaderSize = 0;
    };

    std::string bytes_;
    std::vector<Member> members_;
    std::uint64_t directoryOffset_ = 0;
    std::uint64_t endOfDirectory_ = 0;
};

} // namespace zarododi::formats
