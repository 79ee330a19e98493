/*
 * Reads a zip file held in memory and builds changed copies of it, moving untouched members as raw
 * bytes and compressing just what is replaced or added. The constructor finds the end record,
 * walks the directory it points to and notes sizes and offsets for each member; reading and
 * rebuilding both rely on those notes and on bytes_. A rebuild writes the old members in file
 * order, then the new ones, then a directory with the offsets gathered on the way, then the end
 * record. Damage found here is raised as VbaFormatError, worded as a clause for the caller to
 * complete.
 */
#include "formats/ZipArchive.h"
#include "formats/LittleEndian.h"

#include <zlib.h>

#include <algorithm>

namespace zarododi::formats {

namespace {

constexpr std::uint32_t LocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t CentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t EndOfDirectorySignature = 0x06054b50;
// The fixed part of the end record. Its comment length is a 16-bit field, which gives the bound on
// the next line.
constexpr std::size_t EndOfDirectorySize = 22;
constexpr std::size_t LongestComment = 0xFFFF;
constexpr std::uint16_t Stored = 0;
constexpr std::uint16_t Deflated = 8;

// `size` is what the directory promises. The buffer has exactly that length and inflate gets a
// single call, so data that unpacks to more or to less fails the check below.
std::string inflateRaw(const std::string& compressed, std::uint32_t size)
{
    std::string out(size, '\0');
    z_stream stream{};
    // Negative window bits select raw deflate data without zlib's header and checksum, which is
    // how a zip stores it; the CRC stands in the zip's own headers.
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

std::string deflateRaw(const std::string& data)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw VbaFormatError("its data cannot be compressed");
    // deflateBound is asked after the stream is set up and gives an upper limit for these
    // settings, so one call with Z_FINISH has room to complete. The string is then cut to the
    // bytes actually written.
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

// A member's content deflated, with what its headers say about it.
struct PackedContent
{
    std::string data;
    std::uint32_t crc = 0;
    std::uint32_t size = 0;
};

PackedContent pack(const std::string& content)
{
    // The largest 32-bit value is excluded too: in a size field it marks a member whose real size
    // is in a 64-bit extension. The limit also keeps the casts to zlib's 32-bit lengths exact.
    if (content.size() >= 0xFFFFFFFF)
        throw VbaFormatError("a member would be too large for a zip file");
    PackedContent packed;
    packed.data = deflateRaw(content);
    packed.crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
    packed.size = static_cast<std::uint32_t>(content.size());
    return packed;
}

// Writes the flags, method, checksum and sizes of packed content into a local header (flags at 6) or a directory
// record (flags at 8); the sizes are now in the header, not in a descriptor after the data.
void describe(std::string& header, std::size_t flags, const PackedContent& packed)
{
    constexpr std::uint16_t SizesInDescriptor = 0x0008;
    WriteLittleEndian(header, flags, ReadU16(header, flags) & ~SizesInDescriptor, 2);
    WriteLittleEndian(header, flags + 2, Deflated, 2);
    WriteLittleEndian(header, flags + 8, packed.crc, 4);
    WriteLittleEndian(header, flags + 12, packed.data.size(), 4);
    WriteLittleEndian(header, flags + 16, packed.size, 4);
}

// An offset as the 32 bits a zip file without its 64-bit extensions has for it.
std::uint64_t fitting(std::uint64_t offset)
{
    // 0xFFFFFFFF itself is refused because in an offset field it refers to the 64-bit extension.
    if (offset >= 0xFFFFFFFF)
        throw VbaFormatError("it would grow larger than a zip file holds");
    return offset;
}

} // namespace

// Looks for a local header at the very start, so an archive without members, which begins with its
// end record, gives false.
bool ZipArchive::HasSignature(const std::string& bytes)
{
    return bytes.size() >= 4 && ReadU32(bytes, 0) == LocalHeaderSignature;
}

ZipArchive::ZipArchive(std::string bytes) : bytes_(std::move(bytes))
{
    // The end-of-directory record is the last thing in the file, followed only by its comment.
    if (bytes_.size() < EndOfDirectorySize)
        throw VbaFormatError("its zip directory is missing");
    // The search runs backwards from the last place the record could start. In a 100-byte file
    // with a 5-byte comment it begins at 78 and finds the signature at 73. It gives up at
    // `lowest`, so a large file that is no zip is not scanned whole.
    std::size_t end = bytes_.size() - EndOfDirectorySize;
    const std::size_t lowest = end > LongestComment ? end - LongestComment : 0;
    while (ReadU32(bytes_, end) != EndOfDirectorySignature) {
        if (end == lowest)
            throw VbaFormatError("its zip directory is missing");
        --end;
    }
    const std::uint16_t count = ReadU16(bytes_, end + 10);
    const std::uint32_t directorySize = ReadU32(bytes_, end + 12);
    // Held in 64 bits so that adding record lengths in the loop cannot wrap around.
    std::uint64_t offset = ReadU32(bytes_, end + 16);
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
        // 46 fixed bytes, then name, extra field and comment, whose lengths were read above. The
        // sum is both the step to the next record and the span copied in a rebuild.
        member.centralHeaderSize = 46ull + nameLength + extraLength + commentLength;
        offset += member.centralHeaderSize;
        // Checked after the step, so a record whose variable parts run past the end of the file is
        // refused. A local header beyond the directory is refused as well, because rebuilding
        // measures members up to directoryOffset_.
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
    // Names are compared byte for byte, and the first match in directory order wins when a name
    // occurs twice.
    for (const Member& m : members_) {
        if (m.name != name)
            continue;
        if (ReadU32(bytes_, m.localHeader) != LocalHeaderSignature)
            throw VbaFormatError("its zip member " + name + " is damaged");
        // The name and extra lengths come from the local header, whose extra field may differ in
        // length from the directory's. The sizes come from the directory, since a local header may
        // leave them to a descriptor after the data.
        const std::uint64_t data = std::uint64_t(m.localHeader) + 30 + ReadU16(bytes_, m.localHeader + 26) +
                                   ReadU16(bytes_, m.localHeader + 28);
        // This value says that the real size is in a 64-bit extension, which is not read here.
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
    return withMembers({{name, content}});
}

std::string ZipArchive::withMembers(const std::map<std::string, std::string>& replaced,
                                    const std::vector<std::pair<std::string, std::string>>& added) const
{
    // Names and counts are checked before any compression, so a wrong request fails early. A
    // replacement must already exist and an addition must not.
    for (const auto& replacement : replaced) {
        const std::string& name = replacement.first;
        if (std::none_of(members_.begin(), members_.end(), [&](const Member& m) { return m.name == name; }))
            throw VbaFormatError("it has no zip member " + name);
    }
    for (std::size_t i = 0; i < added.size(); ++i) {
        const std::string& name = added[i].first;
        const auto sameName = [&](const auto& other) { return other.first == name; };
        // Besides the old members, the new name is compared with the additions before it, so a
        // name given twice in `added` is caught at its second place.
        if (std::any_of(members_.begin(), members_.end(), [&](const Member& m) { return m.name == name; }) ||
            std::any_of(added.begin(), added.begin() + static_cast<std::ptrdiff_t>(i), sameName))
            throw VbaFormatError("it already has a zip member " + name);
    }
    if (members_.size() + added.size() > 0xFFFF)
        throw VbaFormatError("it would have more members than a zip directory holds");

    // A member's bytes run from its local header to the next one (or to the directory): data descriptors and
    // anything else between them stay with it.
    std::vector<std::size_t> byPosition(members_.size());
    for (std::size_t i = 0; i < byPosition.size(); ++i)
        byPosition[i] = i;
    // Indexes are sorted, not the members, because the directory may list members in another order
    // than they lie in the file. members_ keeps the directory's order for the records written
    // later.
    std::sort(byPosition.begin(), byPosition.end(),
              [&](std::size_t a, std::size_t b) { return members_[a].localHeader < members_[b].localHeader; });
    std::map<std::string, PackedContent> packed;
    for (const auto& [name, content] : replaced)
        packed.emplace(name, pack(content));

    // Whatever stands before the first local header is kept too, so the first member starts where
    // it did.
    std::string archive =
        ReadBytes(bytes_, 0, byPosition.empty() ? directoryOffset_ : members_[byPosition[0]].localHeader);
    std::vector<std::uint64_t> newOffsets(members_.size());
    for (std::size_t at = 0; at < byPosition.size(); ++at) {
        const Member& m = members_[byPosition[at]];
        const std::uint64_t end =
            at + 1 < byPosition.size() ? members_[byPosition[at + 1]].localHeader : directoryOffset_;
        // Noted before the member is appended and stored under its directory index, which is how
        // the directory loop looks it up.
        newOffsets[byPosition[at]] = archive.size();
        const auto replacement = packed.find(m.name);
        if (replacement == packed.end()) {
            archive += ReadBytes(bytes_, m.localHeader, end - m.localHeader);
            continue;
        }
        if (ReadU32(bytes_, m.localHeader) != LocalHeaderSignature)
            throw VbaFormatError("its zip member " + m.name + " is damaged");
        // The old header is reused with its name, extra field and time stamp; only the fields that
        // describe sets are changed. The old data and whatever followed it, such as a descriptor,
        // are not copied.
        std::string header = ReadBytes(
            bytes_, m.localHeader, 30ull + ReadU16(bytes_, m.localHeader + 26) + ReadU16(bytes_, m.localHeader + 28));
        describe(header, 6, replacement->second);
        archive += header + replacement->second.data;
    }

    // New members carry the time stamp of the first member (1980-01-01 in an empty archive).
    const std::string stamp =
        members_.empty() ? std::string("\0\0\x21\0", 4) : ReadBytes(bytes_, members_[0].centralHeader + 12, 4);
    std::vector<std::string> addedRecords;
    for (const auto& [name, content] : added) {
        const PackedContent packedContent = pack(content);
        // Bit 11 of the flags says the name is UTF-8.
        const bool utf8Name = std::any_of(name.begin(), name.end(), [](char c) { return (c & 0x80) != 0; });
        // The run of fields that a local header and a directory record have in common, written
        // once for both. It is 26 bytes: with the signature that makes the local header's 30, and
        // with signature, "made by" and the 14 bytes added below the directory record's 46.
        std::string fields;
        AppendLittleEndian(fields, 20, 2); // version needed: deflate
        AppendLittleEndian(fields, utf8Name ? 0x0800 : 0, 2);
        AppendLittleEndian(fields, Deflated, 2);
        fields += stamp;
        AppendLittleEndian(fields, packedContent.crc, 4);
        AppendLittleEndian(fields, packedContent.data.size(), 4);
        AppendLittleEndian(fields, packedContent.size, 4);
        AppendLittleEndian(fields, name.size(), 2);
        AppendLittleEndian(fields, 0, 2); // extra field
        std::string local;
        AppendLittleEndian(local, LocalHeaderSignature, 4);
        // Taken before the append, so that it points at the new member's local header.
        const std::uint64_t offset = archive.size();
        archive += local + fields + name + packedContent.data;
        std::string record;
        AppendLittleEndian(record, CentralHeaderSignature, 4);
        AppendLittleEndian(record, 20, 2); // made by: MS-DOS attributes, version 2.0
        record += fields;
        AppendLittleEndian(record, 0, 2); // comment
        AppendLittleEndian(record, 0, 2); // disk
        AppendLittleEndian(record, 0, 2); // internal attributes
        AppendLittleEndian(record, 0, 4); // external attributes
        AppendLittleEndian(record, fitting(offset), 4);
        addedRecords.push_back(record + name);
    }

    const std::uint64_t directoryStart = archive.size();
    // Records are copied with their extra fields and comments, in the old directory's order. The
    // offset at 42 is set for all of them, since one replaced member moves those that lie after
    // it; sizes and checksum change just for replaced ones.
    for (std::size_t i = 0; i < members_.size(); ++i) {
        std::string record = ReadBytes(bytes_, members_[i].centralHeader, members_[i].centralHeaderSize);
        WriteLittleEndian(record, 42, fitting(newOffsets[i]), 4);
        const auto replacement = packed.find(members_[i].name);
        if (replacement != packed.end())
            describe(record, 8, replacement->second);
        archive += record;
    }
    for (const std::string& record : addedRecords)
        archive += record;
    // The end record is copied together with the archive comment. The member count goes in twice,
    // for this disk and in total, followed by the directory's size and its start, which are known
    // only now that the directory is written.
    std::string end = ReadBytes(bytes_, endOfDirectory_, bytes_.size() - endOfDirectory_);
    WriteLittleEndian(end, 8, members_.size() + added.size(), 2);
    WriteLittleEndian(end, 10, members_.size() + added.size(), 2);
    WriteLittleEndian(end, 12, archive.size() - directoryStart, 4);
    WriteLittleEndian(end, 16, fitting(directoryStart), 4);
    return archive + end;
}

} // namespace zarododi::formats
