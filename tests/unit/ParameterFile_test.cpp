/*
 * Checks that the choices and start actions of a run survive being saved to a parameter file and
 * loaded again. The tests compare the exact bytes on disk as well as the loaded contents, because
 * key order, line ends and foreign text in the file matter too. Comparison and printing of the
 * contents are defined here and used by the EXPECT_EQ calls. Failures to write are expected as an
 * Error with an exact message.
 */
#include "job/ParameterFile.h"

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

// Ties twelve fields into a tuple of references, so the result must not outlive f. A field added
// to the contents has to be added here, or the comparisons will pass over it.
static auto fields(const ParameterFileContents& f)
{
    const RunChoices& c = f.choices;
    return std::tie(c.library, c.macro, c.parameters, c.folderMode, c.source, c.target, c.includeSubfolders,
                    c.enableXls, c.enableXlsx, f.actions.startAfterLoading, f.actions.minimizeAfterStart,
                    f.actions.exitAfterEnd);
}

// It stands in this namespace so that GoogleTest finds it through the argument types.
bool operator==(const ParameterFileContents& a, const ParameterFileContents& b)
{
    return fields(a) == fields(b);
}

// GoogleTest calls this for a failed comparison; without it the contents would appear as raw
// bytes. The six flags after the last text follow each other without a separator.
void PrintTo(const ParameterFileContents& f, std::ostream* out)
{
    const RunChoices& c = f.choices;
    *out << "{" << c.library << "|" << c.macro << "|" << c.parameters << "|" << c.folderMode << "|" << c.source << "|"
         << c.target << "|" << c.includeSubfolders << c.enableXls << c.enableXlsx << f.actions.startAfterLoading
         << f.actions.minimizeAfterStart << f.actions.exitAfterEnd << "}";
}

} // namespace zarododi

namespace {

// folderMode keeps its default, the value that loading gives as well, so a loaded file can be
// compared with the sample as a whole. The flags are mixed, so that two neighbouring keys swapped
// by mistake would mostly show.
ParameterFileContents sample()
{
    ParameterFileContents f;
    f.choices.library = "RozirUzez.izi";
    f.choices.macro = "Module1.AddTotals";
    f.choices.parameters = "Grand total, 3, \"x\"";
    f.choices.source = "/in/sales 2025";
    f.choices.target = "/out";
    f.choices.includeSubfolders = true;
    f.choices.enableXls = false;
    f.choices.enableXlsx = true;
    f.actions.startAfterLoading = true;
    f.actions.minimizeAfterStart = false;
    f.actions.exitAfterEnd = true;
    return f;
}

void save(const std::string& path, const ParameterFileContents& file)
{
    SaveParametersToFile(path, file.choices, file.actions);
}

} // namespace

// Eleven of the twelve compared fields have a key; folderMode is the one without.
TEST(ParameterFile, ANewFileHoldsTheElevenKeysInOrderAndReadsBack)
{
    ScratchFolder scratch;
    const std::string path = scratch.file("job.zez");
    save(path, sample());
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

    // The mode is not kept: a file saved in file mode loads in folder mode.
    ParameterFileContents fileMode = sample();
    fileMode.choices.folderMode = false;
    save(path, fileMode);
    EXPECT_EQ(LoadParametersFromFile(path), sample());
}

TEST(ParameterFile, AbsentKeysAndFilesGiveTheDefaults)
{
    ScratchFolder scratch;
    const ParameterFileContents defaults;
    EXPECT_EQ(LoadParametersFromFile(scratch.file("none.zez")), defaults);
    // A folder in place of a file, and an empty name below, give the defaults instead of an error.
    EXPECT_EQ(LoadParametersFromFile(scratch.folder()), defaults);
    EXPECT_EQ(LoadParametersFromFile(""), defaults);

    const std::string path = scratch.file("source-only.zez");
    // Lines ended by a bare line feed are read too, and the backslash in the value is kept as it
    // stands.
    WriteBytes(path, "[General]\nSource=C:\\In\n");
    ParameterFileContents expected;
    expected.choices.source = "C:\\In";
    EXPECT_EQ(LoadParametersFromFile(path), expected);

    // "yes", "no" and "1.0" are not whole numbers, so those three fields keep their defaults. "$1"
    // counts as hexadecimal 1. One pair of quotes around a value is taken off: "1" in double
    // quotes turns Exit on, and the single quotes keep the spaces at both ends of Target.
    WriteBytes(path, "[General]\r\nIncludeSubfolders=yes\r\nEnableXLS=no\r\nEnableXLSX=0\r\nStart=1.0\r\n"
                     "Minimize=$1\r\nExit=\"1\"\r\nParameters=\r\nTarget=' /quoted '\r\n");
    expected = ParameterFileContents();
    expected.choices.enableXlsx = false;
    expected.actions.minimizeAfterStart = true;
    expected.actions.exitAfterEnd = true;
    expected.choices.target = " /quoted ";
    EXPECT_EQ(LoadParametersFromFile(path), expected);
}

TEST(ParameterFile, ARelativeNameIsTakenFromTheWorkingFolder)
{
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch.file("work"));
    WriteBytes(scratch.file("work/job.zez"), "[General]\r\nMacro=Fill\r\n");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch.file("work"));
    const ParameterFileContents loaded = LoadParametersFromFile("job.zez");
    // The working folder belongs to the whole process, so it is put back before the check, and
    // later tests start from the same place.
    std::filesystem::current_path(previous);
    EXPECT_EQ(loaded.choices.macro, "Fill");
}

// Keys match without regard to case and keep their spelling and place, as SOURCE and start show.
// Keys not yet there are added at the end of [general], before the empty line. Library under
// [Extra] belongs to another section, so it neither changes nor counts as present.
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
    save(path, sample());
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
    ParameterFileContents file = sample();
    // Start is off both in the old file and in these choices, so a Start that loads as on could
    // come only from the second line of the target text.
    file.actions.startAfterLoading = false;
    // Written as it is, this value would become two lines, the second a key of its own. Library,
    // Macro, Parameters and Source are saved ahead of Target, so the unchanged bytes below show
    // that the values are checked before the file is touched.
    file.choices.target = "/out\r\nStart=1";
    try {
        save(path, file);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path + ": the value of \"Target\" holds a line break");
    }
    EXPECT_EQ(ReadBytes(path), "[General]\r\nStart=0\r\n") << "not even the keys before Target";
    EXPECT_FALSE(LoadParametersFromFile(path).actions.startAfterLoading);
}

TEST(ParameterFile, AFileThatCannotBeWrittenIsAnError)
{
    ScratchFolder scratch;
    // Neither "no" nor "no/folder" exists, and saving does not create them.
    const std::string path = scratch.file("no/folder/job.zez");
    try {
        save(path, sample());
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
    }
}
