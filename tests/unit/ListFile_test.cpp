/*
 * Pins down how a list of strings is kept in a file, one entry to a line. LoadListFile splits the
 * text at line breaks and SaveListFile writes the entries back with CR LF. The tests use real
 * files in a scratch folder and compare bytes, so they also show what is left on disk after a save
 * that failed.
 */
#include "settings/ListFile.h"

#include "SettingsTestFolder.h"
#include "core/Error.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace zarododi;
using zarododi::settingstest::ReadBytes;
using zarododi::settingstest::ScratchFolder;
using zarododi::settingstest::WriteBytes;
using Entries = std::vector<std::string>;

namespace {

} // namespace

TEST(ListFile, EntriesAreSplitAtEveryKindOfLineBreak)
{
    struct Case
    {
        std::string text;
        Entries entries;
    };
    // A break at the end closes the last entry without adding an empty one, but an empty line in
    // between is kept. CR LF is one break, whereas "\n\r" is two and leaves an empty entry. A NUL
    // ends the text, so those cases pass an explicit length to get it into the string.
    const Case cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {" a \tb\r\n", {" a \tb"}},
        {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
        {std::string("\0a", 2), {}},
        {"C:\\In\xC3\xA9\r\n/home/u/Ausw\xC3\xA4rts\r\n", {"C:\\In\xC3\xA9", "/home/u/Ausw\xC3\xA4rts"}},
    };
    ScratchFolder scratch;
    const std::string path = scratch.file("list.dat");
    for (const auto& c : cases) {
        WriteBytes(path, c.text);
        EXPECT_EQ(LoadListFile(path), c.entries) << ::testing::PrintToString(c.text);
    }
}

TEST(ListFile, EveryEntryIsWrittenWithCrLfAndTheOldFileIsReplacedWhole)
{
    ScratchFolder scratch;
    const std::string path = scratch.file("list.dat");
    WriteBytes(path, "a much longer old content\r\nthat must vanish\r\n");
    // The new content is shorter than the old, so a leftover tail would show in the bytes.
    SaveListFile(path, {"/in", "", "two words"});
    EXPECT_EQ(ReadBytes(path), "/in\r\n\r\ntwo words\r\n");
    EXPECT_EQ(LoadListFile(path), (Entries{"/in", "", "two words"}));

    // An empty list leaves a file of zero bytes rather than no file.
    SaveListFile(path, {});
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(ReadBytes(path), "");
    EXPECT_EQ(LoadListFile(path), Entries{});
}

TEST(ListFile, FailuresNameTheFileAndTheSystemReason)
{
    ScratchFolder scratch;
    // The folder "missing" does not exist and saving does not create it.
    const std::string nowhere = scratch.file("missing/list.dat");
    EXPECT_EQ(test::ErrorText([&] { SaveListFile(nowhere, {"x"}); }),
              "Cannot create file \"" + nowhere + "\". No such file or directory");
    EXPECT_EQ(test::ErrorText([&] { LoadListFile(nowhere); }),
              "Cannot open file \"" + nowhere + "\". No such file or directory");

    const std::string folder = scratch.file("folder.dat");
    // Linux lets a directory be opened for reading and fails only at the read, yet the expected
    // text is still the open error.
    std::filesystem::create_directory(folder);
    EXPECT_EQ(test::ErrorText([&] { LoadListFile(folder); }), "Cannot open file \"" + folder + "\". Is a directory");
    EXPECT_EQ(test::ErrorText([&] { SaveListFile(folder, {"x"}); }),
              "Cannot create file \"" + folder + "\". Is a directory");
}

TEST(ListFile, AFileThatMayNotBeReadOrReplacedIsAnErrorAndStaysAsItWas)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop the superuser";
    namespace fs = std::filesystem;
    ScratchFolder scratch;
    const std::string path = scratch.file("list.dat");
    WriteBytes(path, "old\r\n");

    // Renaming over a file needs rights on its folder alone, so a refused save here shows that the
    // old file's own permissions count too.
    fs::permissions(path, fs::perms::none);
    EXPECT_EQ(test::ErrorText([&] { LoadListFile(path); }), "Cannot open file \"" + path + "\". Permission denied");
    EXPECT_EQ(test::ErrorText([&] { SaveListFile(path, {"new"}); }),
              "Cannot create file \"" + path + "\". Permission denied");
    // With the file writable again, the next failure can only come from the folder.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);

    // The file itself may be written, but no new file can be made beside it: the old one stays whole.
    fs::permissions(scratch.folder(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(test::ErrorText([&] { SaveListFile(path, {"new"}); }),
              "Cannot create file \"" + path + "\". Permission denied");
    // Entries can be removed only from a writable folder, so the rights return before the scratch
    // folder goes out of scope.
    fs::permissions(scratch.folder(), fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(path), "old\r\n");
}
