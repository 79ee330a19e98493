/*
 * Checks that recent parameter files are listed newest first, without duplicates and up to a fixed
 * count, in a scratch folder that starts with no list.
 */
#include "settings/RecentFiles.h"

#include "SettingsTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace zarododi;
using zarododi::settingstest::ReadBytes;
using zarododi::settingstest::ScratchFolder;

TEST(RecentParameterFiles, NewestFirstEachOnceAndNoMoreThanTheCount)
{
    ScratchFolder scratch;
    const std::string data = scratch.folder();
    EXPECT_TRUE(LoadRecentParameterFiles(data).empty());

    std::vector<std::string> expected;
    for (std::size_t i = 0; i < RecentFileCount + 2; ++i) {
        const std::string file = "/jobs/" + std::to_string(i) + ".zez";
        AddRecentParameterFile(data, file);
        expected.insert(expected.begin(), file);
    }
    // Two files more than the list holds were added, so the two oldest, 0 and 1, must have dropped
    // out.
    expected.resize(RecentFileCount);
    EXPECT_EQ(LoadRecentParameterFiles(data), expected);

    // One opened again moves to the top; a path differing in letter case alone is another file.
    const std::string again = expected[3];
    const std::vector<std::string> list = AddRecentParameterFile(data, again);
    EXPECT_EQ(list.front(), again);
    EXPECT_EQ(list.size(), RecentFileCount);
    EXPECT_EQ(std::count(list.begin(), list.end(), again), 1);
    EXPECT_EQ(AddRecentParameterFile(data, "/JOBS/9.zez").size(), RecentFileCount);
    EXPECT_EQ(LoadRecentParameterFiles(data)[1], again);
    // The path has 11 characters and CR LF adds two, so 13 bytes cover exactly the first line,
    // which holds the newest file.
    EXPECT_EQ(ReadBytes(RecentParameterFilesPath(data)).substr(0, 13), "/JOBS/9.zez\r\n");
}
