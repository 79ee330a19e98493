// Putting a project's modules in a chosen order in the file itself, and the pieces that rewrite the file: the
// VBA compression and the compound file written again with a stream replaced. No office needed.
#include "integration/HandMadeVbaProject.h"

#include "automation/libreoffice/CompoundFile.h"
#include "automation/libreoffice/VbaDecompression.h"
#include "automation/libreoffice/VbaFormatError.h"
#include "automation/libreoffice/VbaProjectFile.h"
#include "automation/libreoffice/VbaProjectOrder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <random>

namespace zarododi::test {
namespace {

using ::testing::ElementsAre;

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
    const char* what;
    std::string data;
};

class Compression : public ::testing::TestWithParam<CompressionCase>
{
};

TEST_P(Compression, DecompressesToTheSameBytes)
{
    const std::string& data = GetParam().data;
    const std::string container = lo::CompressVbaContainer(data);
    EXPECT_EQ(lo::DecompressVbaContainer(container), data);
}

TEST(Compression, RepeatedTextTakesLessRoomThanLiterals)
{
    const std::string text = repeated("Attribute VB_Name = \"Module1\"\r\n", 100);
    EXPECT_LT(lo::CompressVbaContainer(text).size(), text.size() / 4);
}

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
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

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
    const auto project = lo::ParseVbaProject(bytes, "test.xls");
    for (const lo::VbaProjectModule& module : project.value().modules)
        names.push_back(module.name);
    return names;
}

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
    const std::string reordered = lo::WithModuleOrder(bytes, GetParam().names);
    EXPECT_EQ(moduleNames(reordered), GetParam().expected);
    const auto project = lo::ParseVbaProject(reordered, "test.xls");
    for (const lo::VbaProjectModule& module : project->modules)
        EXPECT_EQ(module.source, "Sub In" + module.name + "()\r\nEnd Sub\r\n");
    const lo::CompoundFile before(bytes), after(reordered);
    for (const std::string path :
         {"Workbook", "_VBA_PROJECT_CUR/PROJECT", "_VBA_PROJECT_CUR/VBA/A", "_VBA_PROJECT_CUR/VBA/C"})
        EXPECT_EQ(after.stream(path), before.stream(path)) << path;
}

INSTANTIATE_TEST_SUITE_P(Orders, ModuleOrder,
                         ::testing::Values(OrderCase{{"C", "B", "A"}, {"C", "B", "A"}},
                                           OrderCase{{"C", "A"}, {"C", "B", "A"}},      // B keeps its place
                                           OrderCase{{"b", "Z", "a"}, {"B", "A", "C"}}, // letter case, unknown names
                                           OrderCase{{"A", "B", "C"}, {"A", "B", "C"}},
                                           OrderCase{{}, {"A", "B", "C"}}));

TEST(ModuleOrder, AFileAlreadyInOrderOrWithoutAProjectIsLeftAsItIs)
{
    const std::string bytes = HandMadeWorkbookBytes(threeModules());
    EXPECT_EQ(lo::WithModuleOrder(bytes, {"A", "C"}), bytes);
    EXPECT_EQ(lo::WithModuleOrder("plain text", {"A"}), "plain text");
}

TEST(CompoundFileRewrite, StreamsOfEverySizeComeBackAndTheOthersKeepTheirBytes)
{
    // Below and above the small-stream cutoff, and large enough that the allocation table needs more sectors
    // than the header can list.
    for (const std::size_t size : {std::size_t(0), std::size_t(100), std::size_t(4095), std::size_t(4096),
                                   std::size_t(10000), std::size_t(8'000'000)}) {
        const std::string bytes = HandMadeWorkbookBytes(threeModules());
        const lo::CompoundFile before(bytes);
        const std::string replacement = randomBytes(size);
        const lo::CompoundFile after(before.withStreams({{"Workbook", replacement}}));
        EXPECT_EQ(after.stream("Workbook"), replacement) << size;
        for (const std::string path :
             {"_VBA_PROJECT_CUR/PROJECT", "_VBA_PROJECT_CUR/VBA/dir", "_VBA_PROJECT_CUR/VBA/B"})
            EXPECT_EQ(after.stream(path), before.stream(path)) << path << " " << size;
        EXPECT_TRUE(after.contains("_VBA_PROJECT_CUR/VBA")) << size;
    }
}

TEST(CompoundFileRewrite, ANameThatIsNoStreamIsRefused)
{
    const lo::CompoundFile file(HandMadeWorkbookBytes(threeModules()));
    EXPECT_THROW(file.withStreams({{"_VBA_PROJECT_CUR/VBA", "x"}}), lo::VbaFormatError);
    EXPECT_THROW(file.withStreams({{"Missing", "x"}}), lo::VbaFormatError);
}

} // namespace
} // namespace zarododi::test
