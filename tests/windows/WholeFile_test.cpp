/*
 * Checks whole-file writing and reading against real files in a scratch folder, including names
 * outside the ANSI code page and a missing file.
 */
#include "core/WholeFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zarododi;
namespace fs = std::filesystem;

namespace {

using test::ScratchFolder;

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
    // Empty contents must leave an empty file, not remove it; the count of one entry below relies
    // on that.
    ASSERT_FALSE(ReplaceWholeFile(path, ""));
    EXPECT_EQ(read(path), "");
    EXPECT_EQ(scratch.entries(), 1u) << "a temporary file was left behind";
}

TEST(WindowsWholeFile, AMissingFileIsNoSuchFile)
{
    ScratchFolder scratch;
    // Starts filled, to show that a failed read clears the caller's old text.
    std::string contents = "old";
    EXPECT_EQ(ReadWholeFile(scratch.file("none.dat"), contents), std::errc::no_such_file_or_directory);
    EXPECT_EQ(contents, "");
}
