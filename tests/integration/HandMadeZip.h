#pragma once

// Zip archives built by hand for the tests of the zip writer and of what is written through it, and the checks a
// zip reader would make of an archive written.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zarododi::test {

struct HandMadeMember
{
    std::string name;
    std::string content;     // stored as it is
    bool descriptor = false; // sizes and checksum in a data descriptor after the data, as streaming writers do
    std::string extra = {};  // the local header's extra field
};

// An archive of the members, stored uncompressed, in the order given, with the comment after the directory.
std::string HandMadeZipBytes(const std::vector<HandMadeMember>& members, const std::string& comment = {});

// The CRC-32 of zip archives, computed bit by bit.
std::uint32_t ZipCrc(const std::string& data);

// Every member of an archive as stored: its bytes from its local header to the next one (or to the directory),
// and its directory record with the offset of the local header blanked. Keyed by member name.
struct StoredMember
{
    std::string local;
    std::string record;
};
std::map<std::string, StoredMember> StoredMembers(const std::string& bytes);

// Checks with gtest what a zip reader checks: the end record counts and locates the directory; each local header
// has the name, method, checksum and sizes of its directory record (unless a descriptor follows the data); the
// checksum is that of the member's content.
void ExpectConsistentZip(const std::string& bytes);

} // namespace zarododi::test
