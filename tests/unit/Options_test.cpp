/*
 * Checks how the options are read from and saved to options.dat in a given folder. Each test works
 * in its own scratch folder, writes raw bytes or calls SaveOptions, and then compares the loaded
 * values or the exact bytes. Without a usable value in the file, loading falls back to the
 * defaults.
 */
#include "settings/Options.h"

#include "SettingsTestFolder.h"
#include "core/Error.h"

#include <gtest/gtest.h>

using namespace zarododi;
using zarododi::settingstest::ReadBytes;
using zarododi::settingstest::ScratchFolder;
using zarododi::settingstest::WriteBytes;

TEST(Options, BothFormatsAreOnWithoutAFile)
{
    ScratchFolder scratch;
    Options options = LoadOptions(scratch.folder());
    EXPECT_TRUE(options.enableXls);
    EXPECT_TRUE(options.enableXlsx);
}

TEST(Options, ValuesAreReadAsTheyStandAndWordsGiveTheDefault)
{
    struct Case
    {
        const char* xls;
        const char* xlsx;
        bool enableXls;
        bool enableXlsx;
    };
    // "yes" and "no" are not numbers, so both flags stay at their default of true. "$0" is read as
    // a hexadecimal zero and turns the flag off.
    const Case cases[] = {
        {"0", "0", false, false},
        {"1", "0", true, false},
        {"yes", "no", true, true},
        {"$0", "0x1", false, true},
    };
    ScratchFolder scratch;
    for (const auto& c : cases) {
        WriteBytes(OptionsPath(scratch.folder()),
                   std::string("[general]\r\nenablexls=") + c.xls + "\r\nENABLEXLSX=" + c.xlsx + "\r\n");
        Options options = LoadOptions(scratch.folder());
        EXPECT_EQ(options.enableXls, c.enableXls) << c.xls;
        EXPECT_EQ(options.enableXlsx, c.enableXlsx) << c.xlsx;
    }
}

TEST(Options, SavingWritesBothKeysInOrderAndKeepsTheRestOfTheFile)
{
    ScratchFolder scratch;
    const std::string path = OptionsPath(scratch.folder());
    EXPECT_EQ(path, scratch.folder() + "options.dat");

    SaveOptions(scratch.folder(), {true, true});
    EXPECT_EQ(ReadBytes(path), "[General]\r\nEnableXLS=1\r\nEnableXLSX=1\r\nWorkers=0\r\n");

    // EnableXLSX is already there and keeps its place, while the missing EnableXLS and Workers go
    // to the end of [General]. Kept=x and [Window] stay untouched.
    WriteBytes(path, "[Window]\r\nLeft=10\r\n[General]\r\nEnableXLSX=1\r\nKept=x\r\n");
    SaveOptions(scratch.folder(), {false, true, 4});
    EXPECT_EQ(ReadBytes(path),
              "[Window]\r\nLeft=10\r\n[General]\r\nEnableXLSX=1\r\nKept=x\r\nEnableXLS=0\r\nWorkers=4\r\n");
    Options options = LoadOptions(scratch.folder());
    EXPECT_FALSE(options.enableXls);
    EXPECT_TRUE(options.enableXlsx);
    EXPECT_EQ(options.workers, 4);
}

TEST(Options, WorkersOutsideZeroTo256ReadAsZero)
{
    ScratchFolder scratch;
    // 257 is just past the upper limit, and 256 below is the largest value accepted.
    for (const char* value : {"", "x", "-1", "257", "1.5", "0x2"}) {
        WriteBytes(OptionsPath(scratch.folder()), std::string("[General]\r\nWorkers=") + value + "\r\n");
        EXPECT_EQ(LoadOptions(scratch.folder()).workers, 0) << value;
    }
    WriteBytes(OptionsPath(scratch.folder()), "[General]\r\nWorkers=256\r\n");
    EXPECT_EQ(LoadOptions(scratch.folder()).workers, 256);
}

TEST(Options, AnOptionsFileThatCannotBeWrittenIsAnError)
{
    ScratchFolder scratch;
    // The folder "missing" is not created, so the file cannot be opened for writing.
    const std::string data = scratch.file("missing") + "/";
    try {
        SaveOptions(data, {});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + data + "options.dat");
    }
}
