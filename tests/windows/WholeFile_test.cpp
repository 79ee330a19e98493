#include "settings/WholeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace zarododi;
namespace fs = std::filesystem;

namespace {

class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::random_device seed;
        path_ = fs::temp_directory_path() / ("zarododi-windows-" + std::to_string(seed()));
        fs::create_directories(path_);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string file(const std::string& utf8Name) const
    {
        const auto text = (path_ / fs::u8path(utf8Name)).u8string();
        return std::string(text.begin(), text.end());
    }
    std::size_t entries() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(path_), fs::directory_iterator()));
    }

private:
    fs::path path_;
};

std::string read(const std::string& path)
{
    std::string contents;
    EXPECT_FALSE(ReadWholeFile(path, contents)) << path;
    return contents;
}

} // namespace

TEST(WindowsWholeFile, CreatesAndReplacesFilesWhoseNamesLeaveTheAnsiCodePage)
{
    ScratchFolder scratch;
    const std::string path = scratch.file("Größe ✓.dat");
    ASSERT_FALSE(ReplaceWholeFile(path, "first\r\n"));
    EXPECT_EQ(read(path), "first\r\n");
    ASSERT_FALSE(ReplaceWholeFile(path, "second\r\nline\r\n"));
    EXPECT_EQ(read(path), "second\r\nline\r\n");
    ASSERT_FALSE(ReplaceWholeFile(path, ""));
    EXPECT_EQ(read(path), "");
    EXPECT_EQ(scratch.entries(), 1u) << "a temporary file was left behind";
}

TEST(WindowsWholeFile, AMissingFileIsNoSuchFile)
{
    ScratchFolder scratch;
    std::string contents = "old";
    EXPECT_EQ(ReadWholeFile(scratch.file("none.dat"), contents), std::errc::no_such_file_or_directory);
    EXPECT_EQ(contents, "");
}
