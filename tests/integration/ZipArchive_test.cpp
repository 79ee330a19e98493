// Writing a zip archive again with members replaced and added: what is read back, and every other member's bytes
// kept. No office needed.
#include "integration/HandMadeZip.h"

#include "formats/LittleEndian.h"
#include "formats/VbaFormatError.h"
#include "formats/ZipArchive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

namespace zarododi::test {
namespace {

using Additions = std::vector<std::pair<std::string, std::string>>;

// Members stored in the ways other writers leave them: with a data descriptor after the data, with an extra field,
// with binary content holding a zip signature of its own; and a comment after the directory.
std::string mixedArchive()
{
    // The length is given because the first byte is zero: built from the bare literal, the string
    // would be empty.
    std::string binary("\x00\x01PK\x03\x04\xFF\xFE", 8);
    // The cast wraps the product modulo 256: i = 37 gives 259, stored as 3. As 7 is odd and 300 is
    // above 256, every byte value occurs, zero and line ends included.
    for (int i = 0; i < 300; ++i)
        binary += static_cast<char>(i * 7);
    // The extra field is nine bytes long: a two-byte tag, the length 5 in little-endian order, and
    // five bytes of data. Its length is given too, as it holds a zero byte.
    return HandMadeZipBytes({{"[Content_Types].xml", "<Types/>"},
                             {"streamed.xml", "<streamed>data</streamed>", true},
                             {"with/extra.bin", binary, false, std::string("UT\x05\x00\x01\x11\x22\x33\x44", 9)},
                             {"empty.txt", ""},
                             {"last.xml", "<last/>"}},
                            "written by hand");
}

struct RewriteCase
{
    const char* what;
    // The keys must be names of mixedArchive, since withMembers throws on a name it does not find.
    std::map<std::string, std::string> replaced;
    // A vector, not a map: the order given is the order in which the names are expected behind the
    // old ones.
    Additions added;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's words in its messages
// instead of the bytes of the struct.
void PrintTo(const RewriteCase& c, std::ostream* out)
{
    *out << c.what;
}

class ZipRewrite : public ::testing::TestWithParam<RewriteCase>
{
};

TEST_P(ZipRewrite, ReadsBackWhatWasWrittenAndKeepsEveryOtherMembersBytes)
{
    const std::string before = mixedArchive();
    const formats::ZipArchive original(before);
    const std::string after = original.withMembers(GetParam().replaced, GetParam().added);

    ExpectConsistentZip(after);
    const formats::ZipArchive rewritten(after);
    // A replaced member keeps its place in the order; the added ones follow the original names.
    std::vector<std::string> names = original.names();
    for (const auto& [name, content] : GetParam().added)
        names.push_back(name);
    EXPECT_EQ(rewritten.names(), names);
    const auto storedBefore = StoredMembers(before);
    const auto storedAfter = StoredMembers(after);
    for (const std::string& name : original.names()) {
        SCOPED_TRACE(name);
        const auto replacement = GetParam().replaced.find(name);
        if (replacement == GetParam().replaced.end()) {
            // Stored bytes are compared, not content: a member that was compressed anew, or lost
            // its descriptor or extra field, would still read back the same.
            EXPECT_EQ(storedAfter.at(name).local, storedBefore.at(name).local);
            EXPECT_EQ(storedAfter.at(name).record, storedBefore.at(name).record);
        } else {
            EXPECT_EQ(rewritten.member(name), replacement->second);
        }
    }
    for (const auto& [name, content] : GetParam().added) {
        EXPECT_EQ(rewritten.member(name), content) << name;
        // In a local header the compression method is at offset 8, behind the signature (4 bytes),
        // the version (2) and the flags (2); the value 8 means deflate. This holds for an added
        // member with no content too.
        EXPECT_EQ(formats::ReadU16(storedAfter.at(name).local, 8), 8) << name << " is not deflated";
    }
    EXPECT_TRUE(after.ends_with("written by hand"));
}

// Long and repetitive, with an ending of its own, so that a result cut short differs from it.
const std::string LongText = std::string(5000, 'x') + "end";

INSTANTIATE_TEST_SUITE_P(
    Changes, ZipRewrite,
    ::testing::Values(RewriteCase{"nothing", {}, {}},
                      RewriteCase{"one member in the middle", {{"with/extra.bin", LongText}}, {}},
                      RewriteCase{"the member with a descriptor", {{"streamed.xml", "<streamed/>"}}, {}},
                      RewriteCase{"first and last", {{"[Content_Types].xml", "<T/>"}, {"last.xml", ""}}, {}},
                      RewriteCase{"added only", {}, {{"docProps/core.xml", "<core/>"}, {"n\xC3\xA9w.txt", LongText}}},
                      RewriteCase{"replaced and added",
                                  {{"empty.txt", "now with text"}, {"streamed.xml", ""}},
                                  {{"added/empty.txt", ""}}}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores and must differ within the
        // suite: "first and last" becomes "first_and_last". The cast is needed because isalnum is
        // undefined for negative char values.
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(ZipRewrite, WritingNothingNewGivesTheSameBytes)
{
    const std::string bytes = mixedArchive();
    EXPECT_EQ(formats::ZipArchive(bytes).withMembers({}), bytes);
}

TEST(ZipRewrite, MembersAddedToAnEmptyArchiveReadBack)
{
    // With no members there is no stored name or data to copy, so the directory is built from the
    // additions alone.
    const std::string after = formats::ZipArchive(HandMadeZipBytes({})).withMembers({}, {{"a.xml", "<a/>"}, {"b", ""}});
    ExpectConsistentZip(after);
    const formats::ZipArchive zip(after);
    EXPECT_THAT(zip.names(), ::testing::ElementsAre("a.xml", "b"));
    EXPECT_EQ(zip.member("a.xml"), "<a/>");
}

TEST(ZipRewrite, NamesThatCannotBeWrittenAreRefused)
{
    const formats::ZipArchive zip(mixedArchive());
    // Replacing needs a name that exists, by either call; adding needs one that is neither in the
    // archive nor given twice in the same call.
    EXPECT_THROW(zip.withMember("missing.xml", "x"), formats::VbaFormatError);
    EXPECT_THROW(zip.withMembers({{"missing.xml", "x"}}), formats::VbaFormatError);
    EXPECT_THROW(zip.withMembers({}, {{"last.xml", "x"}}), formats::VbaFormatError);
    EXPECT_THROW(zip.withMembers({}, {{"new.xml", "x"}, {"new.xml", "y"}}), formats::VbaFormatError);
}

} // namespace
} // namespace zarododi::test
