#include "core/WholeFile.h"
#include "support/ScratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace zarododi {
namespace {

// What is not a regular file is refused without being opened: a FIFO would wait for a writer, /dev/zero never
// ends. Each case returns at once; a hang here is the fault.
TEST(ReadWholeFile, OnlyRegularFilesAreRead)
{
    test::ScratchFolder scratch{"zarododi-wholefile"};
    const std::string fifo = scratch.file("report.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string text = scratch.write("regular.csv", "line 1\r\nline 2");
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        std::string contents = "left over";
        const std::error_code error = ReadWholeFile(path, contents);
        EXPECT_EQ(error, WholeFileError::NotRegular) << path;
        EXPECT_EQ(error.message(), "Not a regular file (a FIFO, device or socket)") << path;
        EXPECT_EQ(contents, "") << path;
    }
    std::string contents;
    EXPECT_FALSE(ReadWholeFile(text, contents));
    EXPECT_EQ(contents, "line 1\r\nline 2");
    EXPECT_EQ(ReadWholeFile(scratch.file("missing.csv"), contents), std::errc::no_such_file_or_directory);
    EXPECT_EQ(ReadWholeFile(scratch.file(""), contents), std::errc::is_a_directory);
}

mode_t modeOf(const std::string& path)
{
    struct stat status
    {
    };
    return ::stat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

// Both ways of replacing a file end the same: the new bytes in the target's place, the permissions of the file it
// replaced (those of a file created now for a new target), a symbolic link still a link, no temporary file left.
TEST(ReplaceWholeFile, TheNewFileTakesTheOldOnesPlaceAndPermissions)
{
    struct Case
    {
        const char* name;
        bool exists;
        mode_t mode; // of the existing file
        bool throughLink;
        bool published; // written by the caller beside the target, then PublishWrittenFile
    };
    for (const Case& c :
         {Case{"new", false, 0, false, false}, Case{"kept mode", true, 0640, false, false},
          Case{"executable", true, 0750, false, false}, Case{"link", true, 0604, true, false},
          Case{"published new", false, 0, false, true}, Case{"published over", true, 0640, false, true}}) {
        test::ScratchFolder scratch{"zarododi-replace"};
        const std::string target = scratch.file("book.ini");
        if (c.exists) {
            scratch.write("book.ini", "old contents that are longer than the new ones");
            ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        }
        std::string written = target;
        if (c.throughLink) {
            written = scratch.file("link.ini");
            std::filesystem::create_symlink(target, written);
        }
        if (c.published) {
            // As mkstemp makes it: readable by its owner alone.
            const std::string temporary = scratch.write(".book.tmp", "new");
            ASSERT_EQ(::chmod(temporary.c_str(), 0600), 0);
            ASSERT_FALSE(PublishWrittenFile(temporary, written)) << c.name;
        } else {
            ASSERT_FALSE(ReplaceWholeFile(written, "new")) << c.name;
        }
        std::string contents;
        EXPECT_FALSE(ReadWholeFile(target, contents));
        EXPECT_EQ(contents, "new") << c.name;
        EXPECT_EQ(modeOf(target), c.exists ? c.mode : newFileMode()) << c.name;
        EXPECT_EQ(std::filesystem::is_symlink(written), c.throughLink) << c.name;
        EXPECT_EQ(scratch.entries(), c.throughLink ? 2u : 1u) << c.name;
    }
}

// A file that cannot take its place leaves the target as it was and the written file to its caller.
TEST(PublishWrittenFile, AFailureLeavesTheTargetAsItWas)
{
    test::ScratchFolder scratch{"zarododi-publish"};
    const std::string temporary = scratch.write(".book.tmp", "new");
    const std::string folder = scratch.makeFolder("book.xlsx");
    scratch.write("book.xlsx/inside.txt", "kept");
    EXPECT_TRUE(PublishWrittenFile(temporary, folder));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(PublishWrittenFile(scratch.file(".missing.tmp"), scratch.file("other.xlsx")));
    EXPECT_FALSE(std::filesystem::exists(scratch.file("other.xlsx")));
    std::string contents;
    EXPECT_FALSE(ReadWholeFile(temporary, contents));
    EXPECT_EQ(contents, "new");
}

} // namespace
} // namespace zarododi
