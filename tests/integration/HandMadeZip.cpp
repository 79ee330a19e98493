/*
 * Writes stored zip archives and takes finished ones apart again for comparison. HandMadeZipBytes
 * builds the members and their directory side by side and joins them at the end. StoredMembers and
 * ExpectConsistentZip both start from directory(), which finds the end record and walks the
 * directory records; the first cuts out each member's raw bytes, the second compares the headers
 * with each other and with the content that ZipArchive reads.
 */
#include "integration/HandMadeZip.h"

#include "formats/LittleEndian.h"
#include "formats/ZipArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace zarododi::test {

namespace {

using formats::AppendLittleEndian;
using formats::ReadU16;
using formats::ReadU32;

constexpr std::uint32_t LocalSignature = 0x04034b50;
constexpr std::uint32_t CentralSignature = 0x02014b50;
constexpr std::uint32_t EndSignature = 0x06054b50;

struct Record
{
    std::string name;
    std::uint64_t at = 0;    // of the directory record
    std::uint64_t size = 0;  // of the directory record
    std::uint32_t local = 0; // offset of the local header
};

// Searches from the back, since the end record is the last structure and only its comment follows;
// that comment must not contain the signature itself. Sets directoryStart and end for the caller,
// and throws if there is no end record.
std::vector<Record> directory(const std::string& bytes, std::uint64_t& directoryStart, std::uint64_t& end)
{
    end = bytes.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos)
        throw std::runtime_error("no end record");
    directoryStart = ReadU32(bytes, end + 16);
    std::vector<Record> records;
    std::uint64_t at = directoryStart;
    for (std::uint16_t i = 0; i < ReadU16(bytes, end + 10); ++i) {
        Record record;
        record.at = at;
        // 46 fixed bytes, then name, extra field and comment: a record for "a.txt" with neither of
        // the last two is 51 bytes long.
        record.size = 46ull + ReadU16(bytes, at + 28) + ReadU16(bytes, at + 30) + ReadU16(bytes, at + 32);
        record.name = bytes.substr(at + 46, ReadU16(bytes, at + 28));
        record.local = ReadU32(bytes, at + 42);
        records.push_back(record);
        at += record.size;
    }
    return records;
}

} // namespace

std::uint32_t ZipCrc(const std::string& data)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (char c : data) {
        // Without the cast, a negative char would be sign-extended and flip the upper 24 bits too.
        crc ^= static_cast<unsigned char>(c);
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

std::string HandMadeZipBytes(const std::vector<HandMadeMember>& members, const std::string& comment)
{
    std::string archive, records;
    for (const HandMadeMember& member : members) {
        const std::uint32_t crc = ZipCrc(member.content);
        const std::uint32_t size = static_cast<std::uint32_t>(member.content.size());
        const std::uint16_t flags = member.descriptor ? 0x0008 : 0;
        // These fields stand in the same order in the local header and the directory record, so
        // they are built once and used in both.
        std::string fields;
        AppendLittleEndian(fields, 10, 2); // version needed: stored
        AppendLittleEndian(fields, flags, 2);
        AppendLittleEndian(fields, 0, 2); // stored
        AppendLittleEndian(fields, 0x6000, 2);
        // The year counts from 1980: 45 << 9, plus month 1 << 5, plus day 1, gives 0x5A21.
        AppendLittleEndian(fields, 0x5A21, 2); // 2025-01-01 12:00
        std::string sizes;
        AppendLittleEndian(sizes, crc, 4);
        AppendLittleEndian(sizes, size, 4);
        AppendLittleEndian(sizes, size, 4);
        // Taken before the local header is appended, because the directory record must point at
        // its first byte.
        const std::uint64_t offset = archive.size();
        AppendLittleEndian(archive, LocalSignature, 4);
        // With a descriptor the local header holds zeros for checksum and sizes; the real values
        // follow the data, and the directory record has them in either case.
        archive += fields + (member.descriptor ? std::string(12, '\0') : sizes);
        AppendLittleEndian(archive, member.name.size(), 2);
        AppendLittleEndian(archive, member.extra.size(), 2);
        archive += member.name + member.extra + member.content;
        if (member.descriptor) {
            AppendLittleEndian(archive, 0x08074b50, 4);
            archive += sizes;
        }
        AppendLittleEndian(records, CentralSignature, 4);
        AppendLittleEndian(records, 0x031E, 2); // made by: Unix, 3.0
        records += fields + sizes;
        AppendLittleEndian(records, member.name.size(), 2);
        // The zero extra length here means that member.extra appears in the local header only.
        for (int field = 0; field < 4; ++field) // extra, comment, disk, internal attributes
            AppendLittleEndian(records, 0, 2);
        AppendLittleEndian(records, 0x81A40000, 4); // external attributes: a regular file, rw-r--r--
        AppendLittleEndian(records, offset, 4);
        records += member.name;
    }
    std::string end;
    AppendLittleEndian(end, EndSignature, 4);
    AppendLittleEndian(end, 0, 4); // disks
    // The count is stored twice, for this disk and for the whole archive.
    AppendLittleEndian(end, members.size(), 2);
    AppendLittleEndian(end, members.size(), 2);
    AppendLittleEndian(end, records.size(), 4);
    AppendLittleEndian(end, archive.size(), 4);
    AppendLittleEndian(end, comment.size(), 2);
    return archive + records + end + comment;
}

std::map<std::string, StoredMember> StoredMembers(const std::string& bytes)
{
    std::uint64_t directoryStart = 0, end = 0;
    const std::vector<Record> records = directory(bytes, directoryStart, end);
    std::vector<std::uint64_t> starts;
    for (const Record& record : records)
        starts.push_back(record.local);
    // The directory's start closes the last member, so the search below finds an end for every
    // local header that lies before it.
    starts.push_back(directoryStart);
    std::sort(starts.begin(), starts.end());
    std::map<std::string, StoredMember> members;
    for (const Record& record : records) {
        // The nearest start beyond this one, whatever the directory's order: with starts 0, 40 and
        // 100, the member at 40 ends at 100. A data descriptor is therefore part of the slice.
        const auto next = *std::upper_bound(starts.begin(), starts.end(), record.local);
        std::string entry = bytes.substr(record.at, record.size);
        // A member copied unchanged may sit at another offset, so this field would make equal
        // records differ.
        entry.replace(42, 4, 4, '\0');
        members[record.name] = {bytes.substr(record.local, next - record.local), entry};
    }
    return members;
}

void ExpectConsistentZip(const std::string& bytes)
{
    std::uint64_t directoryStart = 0, end = 0;
    const std::vector<Record> records = directory(bytes, directoryStart, end);
    // The records were read by the count at offset 10, so this compares the archive's two counts.
    EXPECT_EQ(ReadU16(bytes, end + 8), records.size());
    EXPECT_EQ(ReadU32(bytes, end + 12), end - directoryStart);
    // The end record's 22 fixed bytes and its comment must reach exactly to the end of the file.
    EXPECT_EQ(end + 22 + ReadU16(bytes, end + 20), bytes.size());
    const formats::ZipArchive zip(bytes);
    for (const Record& record : records) {
        SCOPED_TRACE(record.name);
        // ASSERT leaves the function at once, as the fields read below mean nothing if an offset
        // is wrong.
        ASSERT_EQ(ReadU32(bytes, record.at), CentralSignature);
        ASSERT_EQ(ReadU32(bytes, record.local), LocalSignature);
        EXPECT_EQ(bytes.substr(record.local + 30, ReadU16(bytes, record.local + 26)), record.name);
        EXPECT_EQ(ReadU16(bytes, record.local + 8), ReadU16(bytes, record.at + 10)); // method
        const auto content = zip.member(record.name);
        ASSERT_TRUE(content.has_value());
        EXPECT_EQ(ReadU32(bytes, record.at + 16), ZipCrc(*content));
        EXPECT_EQ(ReadU32(bytes, record.at + 24), content->size());
        // Bit 3 set means a descriptor follows the data and the local fields may be zero, so they
        // are compared only without it.
        if ((ReadU16(bytes, record.local + 6) & 0x0008) == 0) {
            EXPECT_EQ(bytes.substr(record.local + 14, 12), bytes.substr(record.at + 16, 12)); // checksum, sizes
        }
    }
}

} // namespace zarododi::test
