#include "core/WholeFile.h"
#include "support/ScratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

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

} // namespace
} // namespace zarododi
