/*
 * Indexes a zip archive held whole in memory, unpacks single members and builds a copy with one
 * member's content exchanged. The constructor finds the end record, walks the central directory
 * and notes for each member where its local header and its directory record lie; member and
 * withMember work from that index and the original bytes. Neither alters the object, so the result
 * of withMember has to be opened as another ZipArchive before its new content can be read.
 */
#include "automation/libreoffice/ZipArchive.h"
#include "automation/libreoffice/LittleEndian.h"

#include <zlib.h>

#include <algorithm>

namespace zarododi::lo {

namespace {

constexpr std::uint32_t LocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t CentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t EndOfDirectorySignature = 0x06054b50;
constexpr std::size_t EndOfDirectorySize = 22;
// The comment's length is a 16-bit field, which limits how far from the end of the file the record
// can start.
constexpr std::size_t LongestComment = 0xFFFF;
constexpr std::uint16_t Stored = 0;
constexpr std::uint16_t Deflated = 8;

// Unpacks in a single inflate call into a buffer of exactly the size the directory states. The
// data must both reach its end mark and fill that size, so a stream that is cut short, too long or
// too short is refused.
std::string inflateRaw(const std::string& compressed, std::uint32_t size)
{
    std::string out(size, '\0');
    z_stream stream{};
    // Negative window bits select raw deflate data: zip members carry no zlib header or checksum
    // around it.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        throw VbaFormatError("its compressed data cannot be unpacked");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    // The state is released before the result is judged, so the throw below leaks nothing;
    // total_out has to be read first.
    inflateEnd(&stream);
    if (result != Z_STREAM_END || produced != size)
        throw VbaFormatError("its compressed data is damaged");
    return out;
}

std::string deflateRaw(const std::string& data)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw VbaFormatError("its data cannot be compressed");
    // deflateBound gives the largest size the packed data can take, so one call with Z_FINISH is
    // enough and no output loop is needed. The surplus is cut off afterwards.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw VbaFormatError("its data cannot be compressed");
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
    // The search runs backwards from the last place the record fits to the furthest the comment
    // allows. In a file of 100000 bytes it starts at 99978 and gives up at 34443; in a small file
    // it stops at 0, which keeps end from wrapping below zero.
    const std::size_t lowest = end > LongestComment ? end - LongestComment : 0;
    while (ReadU32(bytes_, end) != EndOfDirectorySignature) {
        if (end == lowest)
            throw VbaFormatError("its zip directory is missing");
        --end;
    }
    const std::uint16_t count = ReadU16(bytes_, end + 10);
    const std::uint32_t directorySize = ReadU32(bytes_, end + 12);
    // Held in 64 bits so that adding record lengths in the loop below cannot wrap past the range
    // check.
    std::uint64_t offset = ReadU32(bytes_, end + 16);
    // Kept before the loop moves offset on: withMember takes it as the end of the last member's
    // bytes.
    directoryOffset_ = offset;
    endOfDirectory_ = end;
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
        member.centralHeader = offset;
        // A directory record is 46 fixed bytes followed by name, extra field and comment. With a
        // name of 19 bytes and the other two empty it takes 65 bytes, and the next record starts
        // there.
        member.centralHeaderSize = 46ull + nameLength + extraLength + commentLength;
        offset += member.centralHeaderSize;
        // A local header past the directory would make the length worked out in withMember, end
        // minus localHeader, negative.
        if (offset > bytes_.size() || member.localHeader > directoryOffset_)
            throw VbaFormatError("its zip directory is damaged");
        members_.push_back(std::move(member));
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
        // The local header has its own name and extra lengths, and its extra field may differ from
        // the directory's, so the data's start is worked out from here: with a name of 8 bytes and
        // no extra field it lies 38 bytes past the header.
        const std::uint64_t data = std::uint64_t(m.localHeader) + 30 + ReadU16(bytes_, m.localHeader + 26) +
                                   ReadU16(bytes_, m.localHeader + 28);
        // All ones in a size field mean that the real size stands in a Zip64 extra field, which is
        // not read here.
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

std::string ZipArchive::withMember(const std::string& name, const std::string& content) const
{
    // A member's bytes run from its local header to the next one (or to the directory): data descriptors and
    // anything else between them stay with it.
    std::vector<std::size_t> byPosition(members_.size());
    for (std::size_t i = 0; i < byPosition.size(); ++i)
        byPosition[i] = i;
    // The directory may list members in another order than they lie in the file. Only indexes are
    // sorted, so members_ keeps the directory's order for the records written at the end.
    std::sort(byPosition.begin(), byPosition.end(),
              [&](std::size_t a, std::size_t b) { return members_[a].localHeader < members_[b].localHeader; });
    const std::string packed = deflateRaw(content);
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
    // Flag bit 3 says that checksum and sizes follow the data in a descriptor. The replaced member
    // loses its descriptor and carries the values in its header, so the bit is cleared in both of
    // its headers.
    constexpr std::uint16_t SizesInDescriptor = 0x0008;
    std::string archive =
        ReadBytes(bytes_, 0, byPosition.empty() ? directoryOffset_ : members_[byPosition[0]].localHeader);
    // Indexed like members_, not by position, because the directory loop looks offsets up that
    // way.
    std::vector<std::uint64_t> newOffsets(members_.size());
    std::optional<std::size_t> replaced;
    for (std::size_t at = 0; at < byPosition.size(); ++at) {
        const Member& m = members_[byPosition[at]];
        const std::uint64_t end =
            at + 1 < byPosition.size() ? members_[byPosition[at + 1]].localHeader : directoryOffset_;
        newOffsets[byPosition[at]] = archive.size();
        if (m.name != name) {
            archive += ReadBytes(bytes_, m.localHeader, end - m.localHeader);
            continue;
        }
        if (ReadU32(bytes_, m.localHeader) != LocalHeaderSignature)
            throw VbaFormatError("its zip member " + name + " is damaged");
        replaced = byPosition[at];
        // Name and extra field are carried over unchanged, so the two length fields in the header
        // stay right; only flags, method, checksum and sizes are rewritten.
        std::string header = ReadBytes(
            bytes_, m.localHeader, 30ull + ReadU16(bytes_, m.localHeader + 26) + ReadU16(bytes_, m.localHeader + 28));
        WriteLittleEndian(header, 6, ReadU16(header, 6) & ~SizesInDescriptor, 2);
        WriteLittleEndian(header, 8, Deflated, 2);
        WriteLittleEndian(header, 14, crc, 4);
        WriteLittleEndian(header, 18, packed.size(), 4);
        WriteLittleEndian(header, 22, content.size(), 4);
        archive += header + packed;
    }
    if (!replaced)
        throw VbaFormatError("it has no zip member " + name);

    const std::uint64_t directoryStart = archive.size();
    for (std::size_t i = 0; i < members_.size(); ++i) {
        std::string record = ReadBytes(bytes_, members_[i].centralHeader, members_[i].centralHeaderSize);
        // Members behind the replaced one shift by its change in length, so every record gets its
        // new offset, not just the replaced one.
        WriteLittleEndian(record, 42, newOffsets[i], 4);
        if (i == *replaced) {
            WriteLittleEndian(record, 8, ReadU16(record, 8) & ~SizesInDescriptor, 2);
            WriteLittleEndian(record, 10, Deflated, 2);
            WriteLittleEndian(record, 16, crc, 4);
            WriteLittleEndian(record, 20, packed.size(), 4);
            WriteLittleEndian(record, 24, content.size(), 4);
        }
        archive += record;
    }
    // The member count and the archive comment stay valid since no member is added or dropped;
    // only the directory's size and start need new values.
    std::string end = ReadBytes(bytes_, endOfDirectory_, bytes_.size() - endOfDirectory_);
    WriteLittleEndian(end, 12, archive.size() - directoryStart, 4);
    WriteLittleEndian(end, 16, directoryStart, 4);
    return archive + end;
}

} // namespace zarododi::lo
