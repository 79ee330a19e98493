#include "settings/ParameterFile.h"

#include "SettingsTestFolder.h"
#include "core/Error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

using namespace zarododi;
using zarododi::settingstest::ReadBytes;
using zarododi::settingstest::ScratchFolder;
using zarododi::settingstest::WriteBytes;

namespace zarododi {

static auto fields(const ParameterSettings& s)
{
    return std::tie(s.library, s.macro, s.parameters, s.source, s.target, s.includeSubfolders, s.enableXls,
                    s.enableXlsx, s.start, s.minimize, s.exit);
}

bool operator==(const ParameterSettings& a, const ParameterSettings& b)
{
    return fields(a) == fields(b);
}

void PrintTo(const ParameterSettings& s, std::ostream* out)
{
    *out << "{" << s.library << "|" << s.macro << "|" << s.parameters << "|" << s.source << "|" << s.target << "|"
         << s.includeSubfolders << s.enableXls << s.enableXlsx << s.start << s.minimize << s.exit << "}";
}

} // namespace zarododi

namespace {

ParameterSettings sample()
{
    ParameterSettings s;
    s.library = "RozirUzez.izi";
    s.macro = "Module1.AddTotals";
    s.parameters = "Grand total, 3, \"x\"";
    s.source = "/in/sales 2025";
    s.target = "/out";
    s.includeSubfolders = true;
    s.enableXls = false;
    s.enableXlsx = true;
    s.start = true;
    s.minimize = false;
    s.exit = true;
    return s;
}

} // namespace

TEST(ParameterFile, ANewFileHoldsTheElevenKeysInOrderAndReadsBack)
{
    ScratchFolder scratch;
    const std::string path = scratch.file("job.zez");
    SaveParametersToFile(path, sample());
    EXPECT_EQ(ReadBytes(path), "[General]\r\n"
                               "Library=RozirUzez.izi\r\n"
                               "Macro=Module1.AddTotals\r\n"
                               "Parameters=Grand total, 3, \"x\"\r\n"
                               "Source=/in/sales 2025\r\n"
                               "Target=/out\r\n"
                               "IncludeSubfolders=1\r\n"
                               "EnableXLS=0\r\n"
                               "EnableXLSX=1\r\n"
                               "Start=1\r\n"
                               "Minimize=0\r\n"
                               "Exit=1\r\n");
    EXPECT_EQ(LoadParametersFromFile(path), sample());
    EXPECT_EQ(std::string(ParameterFileExtension), "zez");
}

TEST(ParameterFile, AbsentKeysAndFilesGiveTheDefaults)
{
    ScratchFolder scratch;
    const ParameterSettings defaults;
    EXPECT_EQ(LoadParametersFromFile(scratch.file("none.zez")), defaults);
    EXPECT_EQ(LoadParametersFromFile(scratch.folder()), defaults);
    EXPECT_EQ(LoadParametersFromFile(""), defaults);

    const std::string path = scratch.file("source-only.zez");
    WriteBytes(path, "[General]\nSource=C:\\In\n");
    ParameterSettings expected;
    expected.source = "C:\\In";
    EXPECT_EQ(LoadParametersFromFile(path), expected);

    WriteBytes(path, "[General]\r\nIncludeSubfolders=yes\r\nEnableXLS=no\r\nEnableXLSX=0\r\nStart=1.0\r\n"
                     "Minimize=$1\r\nExit=\"1\"\r\nParameters=\r\nTarget=' /quoted '\r\n");
    expected = ParameterSettings();
    expected.enableXlsx = false;
    expected.minimize = true;
    expected.exit = true;
    expected.target = " /quoted ";
    EXPECT_EQ(LoadParametersFromFile(path), expected);
}

TEST(ParameterFile, ARelativeNameIsTakenFromTheWorkingFolder)
{
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch.file("work"));
    WriteBytes(scratch.file("work/job.zez"), "[General]\r\nMacro=Fill\r\n");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch.file("work"));
    const ParameterSettings loaded = LoadParametersFromFile("job.zez");
    std::filesystem::current_path(previous);
    EXPECT_EQ(loaded.macro, "Fill");
}

TEST(ParameterFile, SavingOverAFileReplacesTheKeysAndKeepsEverythingElse)
{
    ScratchFolder scratch;
    const std::string path = scratch.file("old.zez");
    WriteBytes(path, "; made by hand\r\n"
                     "[general]\r\n"
                     "SOURCE=/old\r\n"
                     "Note=kept\r\n"
                     "start=0\r\n"
                     "\r\n"
                     "[Extra]\r\n"
                     "Library=not this one\r\n");
    SaveParametersToFile(path, sample());
    EXPECT_EQ(ReadBytes(path), "; made by hand\r\n"
                               "[general]\r\n"
                               "SOURCE=/in/sales 2025\r\n"
                               "Note=kept\r\n"
                               "start=1\r\n"
                               "Library=RozirUzez.izi\r\n"
                               "Macro=Module1.AddTotals\r\n"
                               "Parameters=Grand total, 3, \"x\"\r\n"
                               "Target=/out\r\n"
                               "IncludeSubfolders=1\r\n"
                               "EnableXLS=0\r\n"
                               "EnableXLSX=1\r\n"
                               "Minimize=0\r\n"
                               "Exit=1\r\n"
                               "\r\n"
                               "[Extra]\r\n"
                               "Library=not this one\r\n");
    EXPECT_EQ(LoadParametersFromFile(path), sample());
}

TEST(ParameterFile, ATextWithALineBreakIsRefusedAndNothingIsWritten)
{
    ScratchFolder scratch;
    const std::string path = scratch.file("job.zez");
    WriteBytes(path, "[General]\r\nStart=0\r\n");
    ParameterSettings settings = sample();
    settings.start = false;
    settings.target = "/out\r\nStart=1";
    try {
        SaveParametersToFile(path, settings);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path + ": the value of \"Target\" holds a line break");
    }
    EXPECT_EQ(ReadBytes(path), "[General]\r\nStart=0\r\n") << "not even the keys before Target";
    EXPECT_FALSE(LoadParametersFromFile(path).start);
}

TEST(ParameterFile, AFileThatCannotBeWrittenIsAnError)
{
    ScratchFolder scratch;
    const std::string path = scratch.file("no/folder/job.zez");
    try {
        SaveParametersToFile(path, sample());
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
    }
}
