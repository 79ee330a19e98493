// Putting a project's modules in a chosen order in the file itself, and the pieces that rewrite the file: the
// VBA compression, the compound file written again with streams replaced or added or a storage taken from another
// file, and a workbook file given another file's project. No office needed.
#include "integration/HandMadeVbaProject.h"
#include "integration/HandMadeZip.h"

#include "formats/CompoundFile.h"
#include "formats/VbaDecompression.h"
#include "formats/VbaFormatError.h"
#include "formats/VbaProjectFile.h"
#include "formats/VbaProjectOrder.h"
#include "formats/VbaProjectTransfer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <random>

namespace zarododi::test {
namespace {

using ::testing::ElementsAre;

// The seed is fixed, so each call gives the same bytes and a shorter result is the beginning of a
// longer one. The case that joins two calls of 3000 depends on this to get a repeat.
std::string randomBytes(std::size_t size)
{
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

std::string repeated(const std::string& piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

struct CompressionCase
{
    // Also turned into the test's name below, so it must stay different from the other cases even
    // after its punctuation is replaced.
    const char* what;
    std::string data;
};

class Compression : public ::testing::TestWithParam<CompressionCase>
{
};

TEST_P(Compression, DecompressesToTheSameBytes)
{
    // Checks the pair of functions against each other, so it says nothing about how small the
    // container is; the next test does that.
    const std::string& data = GetParam().data;
    const std::string container = formats::CompressVbaContainer(data);
    EXPECT_EQ(formats::DecompressVbaContainer(container), data);
}

TEST(Compression, RepeatedTextTakesLessRoomThanLiterals)
{
    // The piece has 31 bytes, so the text has 3100 and the container must stay below 775. Literals
    // alone would need more than the text itself, as one flag byte goes with every eight tokens:
    // 388 bytes on top of 3100.
    const std::string text = repeated("Attribute VB_Name = \"Module1\"\r\n", 100);
    EXPECT_LT(formats::CompressVbaContainer(text).size(), text.size() / 4);
}

// The sizes sit around the 4096-byte chunk. 512 times 8 bytes fills one exactly, 4096 random bytes
// have to be stored raw, and 8192 plus "tail" ends in a chunk of 4 bytes. In the last case the
// second half repeats the first at distance 3000, but only up to byte 4096, since a copy cannot
// reach back into an earlier chunk.
INSTANTIATE_TEST_SUITE_P(
    Texts, Compression,
    ::testing::Values(CompressionCase{"nothing", ""}, CompressionCase{"one byte", "x"},
                      CompressionCase{"a run that copies over itself", std::string(300, '\0')},
                      CompressionCase{"text with repeats", repeated("Sub Stamp()\r\nEnd Sub\r\n", 40)},
                      CompressionCase{"exactly one chunk of repeats", repeated("abcdefgh", 512)},
                      CompressionCase{"a chunk that does not compress", randomBytes(4096)},
                      CompressionCase{"long repeats over chunks", repeated("Module=Module1\r\n", 2000)},
                      CompressionCase{"random chunks then a short one", randomBytes(8192) + "tail"},
                      CompressionCase{"repeats at far offsets", randomBytes(3000) + randomBytes(3000)}),
    [](const auto& info) {
        // Test names allow no blanks or punctuation, so "one byte" becomes one_byte.
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// The modules appear both in the project text and as streams, and the two lists must agree. Each
// source names its own module, so a text that ends up under the wrong name is noticed.
HandMadeProject threeModules()
{
    HandMadeProject project;
    project.projectText = "ID=\"{00000000-0000-0000-0000-000000000000}\"\r\nModule=A\r\nModule=B\r\nModule=C\r\n";
    for (const std::string name : {"A", "B", "C"})
        project.modules.push_back(
            {name, "Attribute VB_Name = \"" + name + "\"\r\nSub In" + name + "()\r\nEnd Sub\r\n"});
    return project;
}

std::vector<std::string> moduleNames(const std::string& bytes)
{
    std::vector<std::string> names;
    // When no project is found, value() below throws and the calling test fails, instead of
    // comparing an empty list.
    const auto project = formats::ParseVbaProject(bytes, "test.xls");
    for (const formats::VbaProjectModule& module : project.value().modules)
        names.push_back(module.name);
    return names;
}

// The names are what is asked for and may leave modules out or name unknown ones; the expected
// list always has all the project's modules.
struct OrderCase
{
    std::vector<std::string> names;
    std::vector<std::string> expected;
};

class ModuleOrder : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P(ModuleOrder, NamedModulesTakeTheirPlacesAndEverythingElseStays)
{
    const std::string bytes = HandMadeWorkbookBytes(threeModules());
    const std::string reordered = formats::WithModuleOrder(bytes, GetParam().names);
    // Read back through the parser, so the order is the one a reader of the file gets.
    EXPECT_EQ(moduleNames(reordered), GetParam().expected);
    const auto project = formats::ParseVbaProject(reordered, "test.xls");
    // Moving a module must take its text along: a name joined to another module's stream would
    // show here.
    for (const formats::VbaProjectModule& module : project->modules)
        EXPECT_EQ(module.source, "Sub In" + module.name + "()\r\nEnd Sub\r\n");
    // These streams must keep their bytes. The PROJECT text still lists A, B, C afterwards, so the
    // new order is not taken from there.
    const formats::CompoundFile before(bytes), after(reordered);
    for (const std::string path :
         {"Workbook", "_VBA_PROJECT_CUR/PROJECT", "_VBA_PROJECT_CUR/VBA/A", "_VBA_PROJECT_CUR/VBA/C"})
        EXPECT_EQ(after.stream(path), before.stream(path)) << path;
}

// The named modules are dealt out over the places they already hold. For C, A these are the first
// and third, so A, B, C becomes C, B, A. For b, Z, a they are the first and second, which gives B,
// A, C, and the unknown Z takes no place.
INSTANTIATE_TEST_SUITE_P(Orders, ModuleOrder,
                         ::testing::Values(OrderCase{{"C", "B", "A"}, {"C", "B", "A"}},
                                           OrderCase{{"C", "A"}, {"C", "B", "A"}},      // B keeps its place
                                           OrderCase{{"b", "Z", "a"}, {"B", "A", "C"}}, // letter case, unknown names
                                           OrderCase{{"A", "B", "C"}, {"A", "B", "C"}},
                                           OrderCase{{}, {"A", "B", "C"}}));

TEST(ModuleOrder, AFileAlreadyInOrderOrWithoutAProjectIsLeftAsItIs)
{
    // A and C already stand in this order with B between them, so the very same bytes must come
    // back, not just an equal project. Bytes that are no container are returned too, without an
    // error.
    const std::string bytes = HandMadeWorkbookBytes(threeModules());
    EXPECT_EQ(formats::WithModuleOrder(bytes, {"A", "C"}), bytes);
    EXPECT_EQ(formats::WithModuleOrder("plain text", {"A"}), "plain text");
}

TEST(CompoundFileRewrite, StreamsOfEverySizeComeBackAndTheOthersKeepTheirBytes)
{
    // Below and above the small-stream cutoff, and large enough that the allocation table needs more sectors
    // than the header can list.
    for (const std::size_t size : {std::size_t(0), std::size_t(100), std::size_t(4095), std::size_t(4096),
                                   std::size_t(10000), std::size_t(8'000'000)}) {
        const std::string bytes = HandMadeWorkbookBytes(threeModules());
        const formats::CompoundFile before(bytes);
        // With 512-byte sectors, 8,000,000 bytes take 15,625 of them. A table sector lists 128, so
        // 123 table sectors are needed, and the header has room for 109.
        const std::string replacement = randomBytes(size);
        // withStreams returns the bytes of a new file and leaves the old object as it was, so both
        // can be compared.
        const formats::CompoundFile after(before.withStreams({{"Workbook", replacement}}));
        EXPECT_EQ(after.stream("Workbook"), replacement) << size;
        for (const std::string path :
             {"_VBA_PROJECT_CUR/PROJECT", "_VBA_PROJECT_CUR/VBA/dir", "_VBA_PROJECT_CUR/VBA/B"})
            EXPECT_EQ(after.stream(path), before.stream(path)) << path << " " << size;
        // A storage has no content to compare, so only its presence is checked.
        EXPECT_TRUE(after.contains("_VBA_PROJECT_CUR/VBA")) << size;
    }
}

TEST(CompoundFileRewrite, AStorageOrAPathThroughAMissingStorageIsRefused)
{
    const formats::CompoundFile file(HandMadeWorkbookBytes(threeModules()));
    // In turn: a path that names a storage and not a stream, a parent storage that is not made on
    // demand, and a name of 32 characters. A directory entry holds 32 UTF-16 units with the
    // closing zero, so 31 is the longest name.
    EXPECT_THROW(file.withStreams({{"_VBA_PROJECT_CUR/VBA", "x"}}), formats::VbaFormatError);
    EXPECT_THROW(file.withStreams({{"Missing/x", "x"}}), formats::VbaFormatError);
    EXPECT_THROW(file.withStreams({{"_VBA_PROJECT_CUR/VBA/" + std::string(32, 'n'), "x"}}), formats::VbaFormatError);
}

// A new stream joins its storage's tree, which is linked anew: every entry of that storage is found again, the
// new one by any letter case, whatever the order of the names.
TEST(CompoundFileRewrite, NewStreamsJoinTheirStorageAndEveryEntryIsFoundAgain)
{
    const std::string bytes = HandMadeWorkbookBytes(threeModules());
    const formats::CompoundFile before(bytes);
    const std::vector<std::string> kept = {"Workbook",
                                           "_VBA_PROJECT_CUR/PROJECT",
                                           "_VBA_PROJECT_CUR/VBA/dir",
                                           "_VBA_PROJECT_CUR/VBA/A",
                                           "_VBA_PROJECT_CUR/VBA/B",
                                           "_VBA_PROJECT_CUR/VBA/C"};
    // Entries are ordered by name length first and then by upper-case letters. The VBA storage
    // must thus run 0, A, B, C, AA, dir, Zeta, with new names falling before, between and after
    // the old ones. The contents include an empty, a small and a large stream, and one stream goes
    // into the root.
    std::map<std::string, std::string> added = {{"\x05SummaryInformation", randomBytes(300)},
                                                {"_VBA_PROJECT_CUR/VBA/AA", "short"},
                                                {"_VBA_PROJECT_CUR/VBA/0", randomBytes(5000)},
                                                {"_VBA_PROJECT_CUR/VBA/Zeta", ""}};
    // A replacement in the same call as the additions, so both kinds of change have to work side
    // by side.
    added["Workbook"] = "replaced";
    const formats::CompoundFile after(before.withStreams(added));
    for (const auto& [path, content] : added)
        EXPECT_EQ(after.stream(path), content) << path;
    EXPECT_EQ(after.stream("_vba_project_cur/vba/zeta"), "");
    for (const std::string& path : kept) {
        // Workbook was replaced above and is already checked with the added streams.
        if (path != "Workbook") {
            EXPECT_EQ(after.stream(path), before.stream(path)) << path;
        }
    }
    // Written again, the file reads the same: its directory is sound.
    const formats::CompoundFile again(after.withStreams({}));
    for (const auto& [path, content] : added)
        EXPECT_EQ(again.stream(path), content) << path;
}

TEST(CompoundFileRewrite, AStorageTakesEverythingBelowTheDonorsStorageAndNothingOfItsOwn)
{
    // Shares no module name with the receiving file, so each entry found later can be told apart
    // by origin. X gets 900 comment lines, 9900 bytes, and Y a single one, so a long and a short
    // module both move.
    HandMadeProject other;
    other.projectText = "ID=\"{11111111-0000-0000-0000-000000000000}\"\r\nModule=X\r\nModule=Y\r\n";
    for (const std::string name : {"X", "Y"})
        other.modules.push_back(
            {name, "Sub In" + name + "()\r\nEnd Sub\r\n" + repeated("' comment\r\n", name == "X" ? 900 : 1)});
    const formats::CompoundFile donor(HandMadeWorkbookBytes(other));
    const formats::CompoundFile file(HandMadeWorkbookBytes(threeModules()));

    const std::string bytes = file.withStorageFrom("_VBA_PROJECT_CUR", donor, "_VBA_PROJECT_CUR");
    const formats::CompoundFile result(bytes);
    // What lies outside the replaced storage stays the receiving file's own.
    EXPECT_EQ(result.stream("Workbook"), file.stream("Workbook"));
    for (const std::string path : {"PROJECT", "VBA/dir", "VBA/X", "VBA/Y"})
        EXPECT_EQ(result.stream("_VBA_PROJECT_CUR/" + path), donor.stream("_VBA_PROJECT_CUR/" + path)) << path;
    // The storage is replaced, not merged: a module left over from before would be a stream the
    // new dir does not list.
    EXPECT_FALSE(result.contains("_VBA_PROJECT_CUR/VBA/A"));
    EXPECT_THAT(moduleNames(bytes), ElementsAre("X", "Y"));

    // The root itself, as a vbaProject.bin holds its project: the file's own streams go.
    const formats::CompoundFile rooted(file.withStorageFrom("", donor, "_VBA_PROJECT_CUR"));
    // The donor storage's own name is dropped, and what lay below it now starts at the root.
    EXPECT_EQ(rooted.stream("VBA/X"), donor.stream("_VBA_PROJECT_CUR/VBA/X"));
    EXPECT_FALSE(rooted.contains("Workbook"));
    EXPECT_FALSE(rooted.contains("_VBA_PROJECT_CUR"));

    // Refused in turn: a target that is a stream, and a donor storage that does not exist.
    EXPECT_THROW(file.withStorageFrom("Workbook", donor, "_VBA_PROJECT_CUR"), formats::VbaFormatError);
    EXPECT_THROW(file.withStorageFrom("_VBA_PROJECT_CUR", donor, "Missing"), formats::VbaFormatError);
}

TEST(ProjectTransfer, AWrittenFileTakesTheSourcesProjectOnlyWhenBothHoldOne)
{
    // The same project without C and under another ID, so it is visible whose project the result
    // holds.
    HandMadeProject other = threeModules();
    other.modules.pop_back();
    other.projectText = "ID=\"{22222222-0000-0000-0000-000000000000}\"\r\nModule=A\r\nModule=B\r\n";
    const std::string source = HandMadeWorkbookBytes(threeModules());
    const std::string written = HandMadeWorkbookBytes(other);
    const auto result = formats::WithVbaProjectOf(written, source);
    // Ends the test when there is no result, since the lines below read through it.
    ASSERT_TRUE(result);
    EXPECT_THAT(moduleNames(*result), ElementsAre("A", "B", "C"));
    // The source's stream is taken byte for byte, its ID included, and not written anew from the
    // module list.
    EXPECT_EQ(formats::CompoundFile(*result).stream("_VBA_PROJECT_CUR/PROJECT"),
              formats::CompoundFile(source).stream("_VBA_PROJECT_CUR/PROJECT"));
    EXPECT_TRUE(formats::HoldsVbaProject(source));
    EXPECT_FALSE(formats::HoldsVbaProject("plain text"));
    // No project on either side gives an empty result and no error, so the caller can tell that
    // nothing was transferred.
    EXPECT_FALSE(formats::WithVbaProjectOf("plain text", source));
    EXPECT_FALSE(formats::WithVbaProjectOf(written, "plain text"));
}

// A file is taken to hold no macro code only when its container shows no trace of any: the office then loads none.
TEST(ProjectTransfer, OnlyAContainerWithoutATraceOfMacroCodeHoldsNone)
{
    const std::string project = HandMadeWorkbookBytes(threeModules());
    const struct
    {
        const char* what;
        std::string bytes;
        // True is a firm statement that there is no code. False covers both code that was found
        // and bytes that cannot be judged, such as plain text.
        bool withoutCode;
    } cases[] = {
        {"compound file without a project", HandMadeCompoundFile({{"Workbook", "cells"}}), true},
        {"compound file with a project", project, false},
        {"compound file with an Excel 5 project", HandMadeCompoundFile({{"Workbook", "x"}, {"_VBA_PROJECT/dir", "x"}}),
         false},
        {"compound file with a project storage but no dir",
         HandMadeCompoundFile({{"Workbook", "x"}, {"_VBA_PROJECT_CUR/PROJECT", "x"}}), false},
        {"package without code", HandMadeZipBytes({{"[Content_Types].xml", "x"}, {"xl/workbook.xml", "x"}}), true},
        {"package with a project", HandMadeZipBytes({{"[Content_Types].xml", "x"}, {"xl/vbaProject.bin", project}}),
         false},
        {"package with a project elsewhere", HandMadeZipBytes({{"xl/media/VBAPROJECT2.bin", "x"}}), false},
        {"package with Basic code", HandMadeZipBytes({{"mimetype", "x"}, {"Basic/Standard/Module1.xml", "x"}}), false},
        {"plain text", "plain text", false},
        {"damaged compound file", project.substr(0, 600), false},
    };
    // The cut file keeps 600 bytes, the 512-byte header and little more, so it is recognizably a
    // compound file whose streams cannot be listed. In packages the entry name alone decides, in
    // any folder and letter case, as VBAPROJECT2.bin under xl/media shows.
    for (const auto& c : cases)
        EXPECT_EQ(formats::HoldsNoMacroCode(c.bytes), c.withoutCode) << c.what;
}

} // namespace
} // namespace zarododi::test
