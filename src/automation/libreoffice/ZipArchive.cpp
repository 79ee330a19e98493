#include "automation/libreoffice/ZipArchive.h"
#include "automation/libreoffice/LittleEndian.h"

#include <zlib.h>

namespace zarododi::lo {

namespace {

constexpr std::uint32_t LocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t CentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t EndOfDirectorySignature = 0x06054b50;
constexpr std::size_t EndOfDirectorySize = 22;
constexpr std::size_t LongestComment = 0xFFFF;
constexpr std::uint16_t Stored = 0;
constexpr std::uint16_t Deflated = 8;

std::string inflateRaw(const std::string& compressed, std::uint32_t size)
{
    std::string out(size, '\0');
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        throw VbaFormatError("its compressed data cannot be unpacked");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    if (result != Z_STREAM_END || produced != size)
        throw VbaFormatError("its compressed data is damaged");
    return out;
}

} // namespace

bool ZipArchive::HasSignature(const std::string& bytes)
{
    return bytes.size() >= 4 && ReadU32(bytes, 0) == LocalHeaderSignature;
}

ZipArchive::ZipArchive(std::string bytes) : bytes_(std::move(bytes))
{
    // The end-of-directory record is the last thing in the file, followed only by its comment.
    if (bytes_.size() < EndOfDirectorySize)
        throw VbaFormatError("its zip directory is missing");
    std::size_t end = bytes_.size() - EndOfDirectorySize;
    const std::size_t lowest = end > LongestComment ? end - LongestComment : 0;
    while (ReadU32(bytes_, end) != EndOfDirectorySignature) {
        if (end == lowest)
            throw VbaFormatError("its zip directory is missing");
        --end;
    }
    const std::uint16_t count = ReadU16(bytes_, end + 10);
    const std::uint32_t directorySize = ReadU32(bytes_, end + 12);
    std::uint64_t offset = ReadU32(bytes_, end + 16);
    if (!InRange(bytes_.size(), offset, directorySize))
        throw VbaFormatError("its zip directory is damaged");
    for (std::uint16_t i = 0; i < count; ++i) {
        if (ReadU32(bytes_, offset) != CentralHeaderSignature)
            throw VbaFormatError("its zip directory is damaged");
        Member member;
        member.method = ReadU16(bytes_, offset + 10);
        member.compressedSize = ReadU32(bytes_, offset + 20);
        member.size = ReadU32(bytes_, offset + 24);
        const std::uint16_t nameLength = ReadU16(bytes_, offset + 28);
        const std::uint16_t extraLength = ReadU16(bytes_, offset + 30);
        const std::uint16_t commentLength = ReadU16(bytes_, offset + 32);
        member.localHeader = ReadU32(bytes_, offset + 42);
        member.name = ReadBytes(bytes_, offset + 46, nameLength);
        members_.push_back(std::move(member));
        offset += 46ull + nameLength + extraLength + commentLength;
    }
}

std::vector<std::string> ZipArchive::names() const
{
    std::vector<std::string> names;
    for (const Member& m : members_)
        names.push_back(m.name);
    return names;
}

std::optional<std::string> ZipArchive::member(const std::string& name) const
{
    for (const Member& m : members_) {
        if (m.name != name)
            continue;
        if (ReadU32(bytes_, m.localHeader) != LocalHeaderSignature)
            throw VbaFormatError("its zip member " + name + " is damaged");
        const std::uint64_t data = std::uint64_t(m.localHeader) + 30 + ReadU16(bytes_, m.localHeader + 26) +
                                   ReadU16(bytes_, m.localHeader + 28);
        if (m.compressedSize == 0xFFFFFFFF || m.size == 0xFFFFFFFF)
            throw VbaFormatError("its zip member " + name + " is too large");
        const std::string compressed = ReadBytes(bytes_, data, m.compressedSize);
        if (m.method == Stored) {
            if (m.size != m.compressedSize)
                throw VbaFormatError("its zip member " + name + " is damaged");
            return compressed;
        }
        // Deflate packs at most 1032 bytes into one; a larger size is damage (and no reason to allocate it).
        if (m.method == Deflated && m.size / 1032 > m.compressedSize)
            throw VbaFormatError("its zip member " + name + " is damaged");
        if (m.method == Deflated)
            return inflateRaw(compressed, m.size);
        throw VbaFormatError("its zip member " + name + " is compressed in an unknown way");
    }
    return std::nullopt;
}

} // namespace zarododi::lo
