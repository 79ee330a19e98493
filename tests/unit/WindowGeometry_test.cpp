/*
 * Checks that a window's left, top and width survive a save and a load through the options file.
 * Saving the options and saving the geometry write the same file, so the options save must keep
 * the [Window] section. A load yields a value only when all three entries are whole numbers and
 * the width is above zero.
 */
#include "settings/Options.h"
#include "settings/WindowGeometry.h"

#include "SettingsTestFolder.h"

#include <gtest/gtest.h>

using namespace zarododi;
using zarododi::settingstest::ReadBytes;
using zarododi::settingstest::ScratchFolder;
using zarododi::settingstest::WriteBytes;

TEST(WindowGeometry, IsKeptBesideTheOptionsAndReadBack)
{
    ScratchFolder scratch;
    EXPECT_FALSE(LoadWindowGeometry(scratch.folder()));
    SaveOptions(scratch.folder(), Options{});
    // A negative left is valid, as for a window on a monitor left of the primary one; only the
    // width has to be positive.
    SaveWindowGeometry(scratch.folder(), {-20, 35, 720});
    EXPECT_EQ(
        ReadBytes(OptionsPath(scratch.folder())),
        "[General]\r\nEnableXLS=1\r\nEnableXLSX=1\r\nWorkers=0\r\n[Window]\r\nLeft=-20\r\nTop=35\r\nWidth=720\r\n");
    const auto geometry = LoadWindowGeometry(scratch.folder());
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->left, -20);
    EXPECT_EQ(geometry->top, 35);
    EXPECT_EQ(geometry->width, 720);
    // Saving the options keeps it.
    SaveOptions(scratch.folder(), Options{});
    EXPECT_TRUE(LoadWindowGeometry(scratch.folder()));
}

TEST(WindowGeometry, AnIncompleteOrMalformedEntryIsNotUsed)
{
    const char* const entries[] = {
        "Left=1\r\nTop=2\r\n",
        "Left=1\r\nTop=2\r\nWidth=0\r\n",
        "Left=1\r\nTop=2\r\nWidth=-5\r\n",
        "Left=1\r\nTop=2\r\nWidth=5x\r\n",
        "Left=a\r\nTop=2\r\nWidth=500\r\n",
        "Left=1\r\nTop=\r\nWidth=500\r\n",
    };
    for (const char* entry : entries) {
        SCOPED_TRACE(entry);
        ScratchFolder scratch;
        WriteBytes(OptionsPath(scratch.folder()), std::string("[Window]\r\n") + entry);
        EXPECT_FALSE(LoadWindowGeometry(scratch.folder()));
    }
}
