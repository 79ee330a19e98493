/*
 * Pins how IniFile reads text and boolean values and how it rewrites a file when one key changes.
 * Several tests create the object before the file is written, or change the file behind it, so
 * reads must see the current content and not a copy taken at construction. Reading is lenient and
 * falls back to the default, whereas a write that cannot be done raises an Error and leaves the
 * old file as it was. The write tests compare whole files byte by byte.
 */
#include "settings/IniFile.h"

#include "SettingsTestFolder.h"
#include "core/Error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <unistd.h>

using namespace zarododi;
using zarododi::settingstest::ReadBytes;
using zarododi::settingstest::ScratchFolder;
using zarododi::settingstest::WriteBytes;

TEST(IniFile, SectionsAndKeysIgnoreCaseAndBlanksAroundThemAreTrimmed)
{
    ScratchFolder scratch;
    const std::string path = scratch.file("a.ini");
    // The key before the first section, the commented line and the line without an equals sign
    // must not be found in General. "Empty=" is a present key with an empty value, so it does not
    // give the default.
    WriteBytes(path, "\xEF\xBB\xBF"
                     "Source=/before-any-section\r\n"
                     "[ general ]\r\n"
                     "  SOURCE  =  /in dir \t\r\n"
                     ";Target=/commented\n"
                     "Macro\n"
                     "Empty=\n"
                     "[Other]\r\n"
                     "Library=/other\r\n"
                     "[GENERAL]\r\n"
                     "Library=/second-section\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readString("General", "source", "def"), "/in dir");
    EXPECT_EQ(ini.readString("General", "Target", "def"), "def");
    EXPECT_EQ(ini.readString("General", "Macro", "def"), "def");
    EXPECT_EQ(ini.readString("General", "Empty", "def"), "");
    EXPECT_TRUE(ini.hasKey("GENERAL", "empty"));
    EXPECT_EQ(ini.readString("other", "LIBRARY", "def"), "/other");
    // Only the first section of a name is looked at.
    EXPECT_FALSE(ini.hasKey("General", "Library"));
}

TEST(IniFile, OnePairOfMatchingQuotesAroundTheWholeValueIsDropped)
{
    struct Case
    {
        const char* stored;
        const char* read;
    };
    // Blanks are trimmed first, then one pair is dropped if the first and last characters are the
    // same quote. What stood inside is kept, so the blanks in " padded " survive and ""x"" still
    // reads as "x" with its inner quotes. A single quote character is no pair.
    const Case cases[] = {
        {"\"abc\"", "abc"},     {"'abc'", "abc"},
        {"\"\"", ""},           {"\"", "\""},
        {"\"abc'", "\"abc'"},   {"\"abc", "\"abc"},
        {"a\"b\"", "a\"b\""},   {"\"a\"b\"", "a\"b"},
        {"\"\"x\"\"", "\"x\""}, {"  \" padded \"  ", " padded "},
        {"'C:\\In'", "C:\\In"},
    };
    ScratchFolder scratch;
    const std::string path = scratch.file("q.ini");
    IniFile ini(path);
    for (const auto& c : cases) {
        WriteBytes(path, std::string("[S]\r\nK=") + c.stored + "\r\n");
        EXPECT_EQ(ini.readString("S", "K", "def"), c.read) << c.stored;
    }
}

TEST(IniFile, ReadValuesAreCutAt2047CharactersAfterTheQuotesAreDropped)
{
    ScratchFolder scratch;
    const std::string path = scratch.file("long.ini");
    // The limit counts characters, not bytes: the kept value is 2046 letters plus a two-byte
    // character, 2048 bytes in all. A cut at byte 2047 would split that character.
    const std::string utf8 = std::string(2046, 'a') + "\xC3\xA9" + "bc"; // "é" is the 2047th character
    // The quoted value is 2049 characters long with its quotes. Cutting before dropping them would
    // lose the closing quote and leave the opening one in the result.
    WriteBytes(path, "[S]\r\nPlain=" + std::string(3000, 'x') + "\r\nQuoted=\"" + std::string(2047, 'y') +
                         "\"\r\nUtf8=" + utf8 + "\r\n");
    IniFile ini(path);
    EXPECT_EQ(MaxIniValueLength, 2047u);
    EXPECT_EQ(ini.readString("S", "Plain", ""), std::string(2047, 'x'));
    EXPECT_EQ(ini.readString("S", "Quoted", ""), std::string(2047, 'y'));
    EXPECT_EQ(ini.readString("S", "Utf8", ""), std::string(2046, 'a') + "\xC3\xA9");
}

TEST(IniFile, BooleansAreWholeNumbersAndAnythingElseGivesTheDefault)
{
    struct Case
    {
        const char* stored;
        std::optional<bool> value; // nullopt: the default
    };
    // A number may have a sign and may be hexadecimal after "$" or "0x"; any value but zero is
    // true. Decimal values must fit a signed 32-bit integer and hexadecimal ones 32 bits, so
    // "$FFFFFFFF" counts and "2147483648" does not. Inside quotes a leading blank is accepted, but
    // a trailing one makes the text no number.
    const Case cases[] = {
        {"1", true},
        {"0", false},
        {"-1", true},
        {"+0", false},
        {"2", true},
        {"00", false},
        {" 0 ", false},
        {"$1F", true},
        {"$0", false},
        {"0x10", true},
        {"0X0", false},
        {"-$1", true},
        {"$FFFFFFFF", true},
        {"-2147483648", true},
        {"\" 1\"", true},
        {"'0'", false},
        {"", std::nullopt},
        {"yes", std::nullopt},
        {"true", std::nullopt},
        {"1.5", std::nullopt},
        {"1x", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"-", std::nullopt},
        {"x1", std::nullopt},
        {"\"1 \"", std::nullopt},
        {"2147483648", std::nullopt},
        {"$100000000", std::nullopt},
        {"0b1", std::nullopt},
    };
    ScratchFolder scratch;
    const std::string path = scratch.file("b.ini");
    IniFile ini(path);
    for (const auto& c : cases) {
        WriteBytes(path, std::string("[S]\nK=") + c.stored + "\n");
        // Reading with both defaults tells a parsed value from a fallback: "2" gives true twice,
        // while "yes" gives false and then true.
        EXPECT_EQ(ini.readBool("S", "K", false), c.value.value_or(false)) << c.stored;
        EXPECT_EQ(ini.readBool("S", "K", true), c.value.value_or(true)) << c.stored;
    }
    EXPECT_TRUE(ini.readBool("S", "Missing", true));
    EXPECT_FALSE(ini.readBool("Missing", "K", false));
}

TEST(IniFile, MissingOrUnreadableFileReadsAsEmpty)
{
    ScratchFolder scratch;
    IniFile missing(scratch.file("none.ini"));
    EXPECT_EQ(missing.readString("S", "K", "def"), "def");
    EXPECT_FALSE(missing.hasKey("S", "K"));
    // A folder path exists but has no text to read, and it must give the defaults like a missing
    // file.
    IniFile folder(scratch.folder());
    EXPECT_EQ(folder.readString("S", "K", "def"), "def");
    EXPECT_TRUE(folder.readBool("S", "K", true));
}

TEST(IniFile, WritingOneKeyKeepsEveryOtherLineInItsPlace)
{
    ScratchFolder scratch;
    const std::string path = scratch.file("keep.ini");
    WriteBytes(path, "; settings\n"
                     "[Other]\n"
                     "A = 1\n"
                     "\n"
                     "[General]\n"
                     "  source = /old\n"
                     "; note\n"
                     "\n"
                     "[Tail]\n"
                     "Z=9"); // no final line break
    IniFile ini(path);
    // The line is replaced where it stands. It keeps the key's spelling from the file, "source",
    // but loses its indentation and the blanks around the equals sign.
    ini.writeString("GENERAL", "Source", "/new");
    // A new key goes after the last line of its section that is not blank, so the empty line
    // before [Tail] still separates the two sections.
    ini.writeString("general", "Target", "/out");
    // An unknown section is added at the end, which first needs a line break after "Z=9". The next
    // write finds it as "new", so no second section appears.
    ini.writeBool("New", "Flag", true);
    ini.writeBool("new", "Other", false);
    // Every line ends in CR LF after a write, also those that had only LF, while the text of
    // untouched lines such as "A = 1" stays.
    EXPECT_EQ(ReadBytes(path), "; settings\r\n"
                               "[Other]\r\n"
                               "A = 1\r\n"
                               "\r\n"
                               "[General]\r\n"
                               "source=/new\r\n"
                               "; note\r\n"
                               "Target=/out\r\n"
                               "\r\n"
                               "[Tail]\r\n"
                               "Z=9\r\n"
                               "[New]\r\n"
                               "Flag=1\r\n"
                               "Other=0\r\n");
}

TEST(IniFile, WritingCreatesAFileAndKeepsAByteOrderMark)
{
    ScratchFolder scratch;
    IniFile fresh(scratch.file("new.ini"));
    // The value is written without trimming or added quotes; a later read would drop its outer
    // blanks.
    fresh.writeString("General", "Library", " spaced \"as it stands\" ");
    EXPECT_EQ(ReadBytes(fresh.path()), "[General]\r\nLibrary= spaced \"as it stands\" \r\n");

    const std::string path = scratch.file("bom.ini");
    WriteBytes(path, "\xEF\xBB\xBF[General]\r\nA=1\r\n");
    IniFile bom(path);
    bom.writeString("General", "A", "2");
    EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBF[General]\r\nA=2\r\n");
}

TEST(IniFile, ReplacingTheFileKeepsASymbolicLinkAndThePermissions)
{
    namespace fs = std::filesystem;
    ScratchFolder scratch;
    const std::string real = scratch.file("real.ini");
    const std::string link = scratch.file("link.ini");
    WriteBytes(real, "[S]\r\nK=old\r\n");
    // Access for the owner alone usually differs from the mode a newly created file gets, so a
    // replacement that does not copy the permissions shows up.
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(real, link);

    // The write has to follow the link to its target. Renaming a new file over the link's own path
    // would turn the link into a plain file.
    IniFile(link).writeString("S", "K", "new");

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), "[S]\r\nK=new\r\n");
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.folder()), fs::directory_iterator()), 2)
        << "no temporary file is left behind";
}

TEST(IniFile, AWriteWhereNoFileCanBeRaises)
{
    ScratchFolder scratch;
    const std::string missingFolder = scratch.file("no/such/folder/x.ini");
    try {
        IniFile(missingFolder).writeString("S", "K", "v");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), ("Unable to write to " + missingFolder).c_str());
    }
    // A folder as the path raises on writing, although reading it quietly gives defaults.
    EXPECT_THROW(IniFile(scratch.folder()).writeBool("S", "K", true), Error);
}

TEST(IniFile, AFileThatMayNotBeReplacedStaysAsItWas)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop the superuser";
    namespace fs = std::filesystem;
    ScratchFolder scratch;
    const std::string path = scratch.file("locked/x.ini");
    fs::create_directory(scratch.file("locked"));
    WriteBytes(path, "[S]\r\nK=old\r\n");
    // Without write permission on the folder no entry in it can be created or renamed, even though
    // the file itself is still writable.
    fs::permissions(scratch.file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(IniFile(path).writeString("S", "K", "new"), Error);
    // The folder is opened again so that the next part fails for the file's own permissions and
    // the scratch folder can be cleared away.
    fs::permissions(scratch.file("locked"), fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(path), "[S]\r\nK=old\r\n");

    // Renaming over a file asks for permission on the folder, not on the file, so this refusal has
    // to come from looking at the file itself.
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_THROW(IniFile(path).writeString("S", "K", "new"), Error) << "a read-only file is not replaced";
    EXPECT_EQ(ReadBytes(path), "[S]\r\nK=old\r\n");
}

TEST(IniFile, ATextWithALineBreakIsRefusedBeforeTheFileIsTouched)
{
    ScratchFolder scratch;
    const std::string path = scratch.file("p.ini");
    WriteBytes(path, "[General]\r\nParameters=old\r\n");
    IniFile ini(path);
    // The zero character is refused with the same message as the line breaks. Its length is given
    // because a plain literal would end at the zero.
    const std::string values[] = {"a\r\nStart=1", "a\nStart=1", "a\rStart=1", std::string("a\0b", 3)};
    for (const auto& value : values) {
        try {
            ini.writeString("General", "Parameters", value);
            FAIL() << "no error";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(),
                         ("Unable to write to " + path + ": the value of \"Parameters\" holds a line break").c_str());
        }
    }
    // Section and key names are held to the same rule, since a break in either would put
    // additional lines into the file.
    EXPECT_THROW(ini.writeString("General\n[Evil]", "K", "v"), Error);
    EXPECT_THROW(ini.writeString("General", "K\nStart", "1"), Error);
    EXPECT_EQ(ReadBytes(path), "[General]\r\nParameters=old\r\n");
    // Tabs, quotes and equals signs do not end a line, so they are allowed.
    EXPECT_TRUE(IsSingleLineIniText("a b\t\"c\"=d"));
}
