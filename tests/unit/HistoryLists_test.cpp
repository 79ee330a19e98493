/*
 * Pins how the lists of recent parameters, sources and targets are named, saved and loaded below a
 * data folder, and how one entry moves to the top of a list. The file tests work in a scratch
 * folder and compare raw bytes, so line ends and file names are checked along with the entries.
 * Each folder text handed over ends in a slash, because the file name is joined straight on to it.
 */
#include "settings/HistoryLists.h"

#include "SettingsTestFolder.h"
#include "core/Error.h"
#include "settings/ListFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace zarododi;
using zarododi::settingstest::ReadBytes;
using zarododi::settingstest::ScratchFolder;
using zarododi::settingstest::WriteBytes;
using Entries = std::vector<std::string>;

TEST(HistoryLists, FileNamesTellTheBoxAndTheMode)
{
    // The flag is true for folder mode and false for file mode. The parameter list takes no flag
    // because both modes share one file.
    EXPECT_EQ(SourceListPath("/d/", false), "/d/sfilist.dat");
    EXPECT_EQ(TargetListPath("/d/", false), "/d/tfilist.dat");
    EXPECT_EQ(SourceListPath("/d/", true), "/d/sfolist.dat");
    EXPECT_EQ(TargetListPath("/d/", true), "/d/tfolist.dat");
    EXPECT_EQ(ParameterListPath("/d/"), "/d/plist.dat");
}

TEST(HistoryLists, MissingFilesGiveEmptyLists)
{
    ScratchFolder scratch;
    const HistoryLists lists = LoadHistoryLists(scratch.folder(), true);
    EXPECT_TRUE(lists.parameters.empty());
    EXPECT_TRUE(lists.sources.empty());
    EXPECT_TRUE(lists.targets.empty());
}

TEST(HistoryLists, EachModeKeepsItsOwnSourcesAndTargetsWhileParametersAreShared)
{
    ScratchFolder scratch;
    const std::string data = scratch.folder();
    SaveHistoryLists(data, true, {{"p1", "p2"}, {"/in1", "/in2", "/in3"}, {"/out"}});
    // This save also rewrites the shared parameter file, so "p3" replaces "p1" and "p2" although
    // the mode differs.
    SaveHistoryLists(data, false, {{"p3"}, {"/in/a.xls"}, {}});
    EXPECT_EQ(ReadBytes(data + "sfolist.dat"), "/in1\r\n/in2\r\n/in3\r\n");
    EXPECT_EQ(ReadBytes(data + "tfilist.dat"), "");

    const HistoryLists lists = LoadHistoryLists(data, true);
    EXPECT_EQ(lists.sources, (Entries{"/in1", "/in2", "/in3"}));
    EXPECT_EQ(lists.targets, (Entries{"/out"}));
    EXPECT_EQ(lists.parameters, (Entries{"p3"}));

    // A mode switch reads the lists of the other mode, without the parameters.
    const HistoryLists fileMode = LoadSourceTargetLists(data, false);
    EXPECT_EQ(fileMode.sources, (Entries{"/in/a.xls"}));
    EXPECT_EQ(fileMode.targets, Entries{});
    EXPECT_EQ(fileMode.parameters, Entries{});
}

TEST(HistoryLists, SavingStopsAtTheFirstFileThatCannotBeWritten)
{
    ScratchFolder scratch;
    const std::string data = scratch.folder();
    // A folder in the place of the target list makes opening it for writing fail. Sources are
    // written first, then targets, then parameters, so the source file is there afterwards and the
    // parameter file is not.
    std::filesystem::create_directory(data + "tfolist.dat");
    try {
        SaveHistoryLists(data, true, {{"p"}, {"s"}, {"t"}});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + data + "tfolist.dat\". Is a directory");
    }
    EXPECT_EQ(ReadBytes(data + "sfolist.dat"), "s\r\n");
    EXPECT_FALSE(std::filesystem::exists(data + "plist.dat"));

    try {
        SaveHistoryLists(scratch.file("gone") + "/", false, {});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + scratch.file("gone") + "/sfilist.dat\". No such file or directory");
    }
}

TEST(HistoryLists, AListThatCannotBeReadIsAnError)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop the superuser";
    ScratchFolder scratch;
    const std::string data = scratch.folder();
    WriteBytes(data + "sfilist.dat", "s\r\n");
    WriteBytes(data + "tfilist.dat", "t\r\n");
    // A missing file counts as an empty list, but one that exists and cannot be read must raise,
    // even though the source list next to it is readable.
    std::filesystem::permissions(data + "tfilist.dat", std::filesystem::perms::none);
    EXPECT_THROW(LoadSourceTargetLists(data, false), Error);
}

TEST(AddItemToHistory, MovesTheTextToTheTopReplacingItsFirstCaseInsensitiveMatch)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> before;
        std::vector<std::string> after;
    };
    // Only the first match goes: "xyz" on {"abc", "XYZ", "xyz"} takes out "XYZ" and leaves the
    // later "xyz" in place. The new spelling wins, as "Abc" does over "abc", and an empty text
    // changes nothing.
    const Case cases[] = {
        {"Abc", {"abc", "xyz"}, {"Abc", "xyz"}},
        {"new", {"abc", "xyz"}, {"new", "abc", "xyz"}},
        {"xyz", {"abc", "XYZ", "xyz"}, {"xyz", "abc", "xyz"}},
        {"", {"abc"}, {"abc"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> list = c.before;
        AddItemToHistory(list, c.text);
        EXPECT_EQ(list, c.after) << c.text;
    }

    // The text may be an entry of the list itself.
    std::vector<std::string> list = {"abc", "xyz"};
    // The argument refers into the list being changed, so its text must survive the removal and
    // insertion that move it.
    AddItemToHistory(list, list[1]);
    EXPECT_EQ(list, (std::vector<std::string>{"xyz", "abc"}));
}
