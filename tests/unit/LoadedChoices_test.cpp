/*
 * Covers how the choices for a run are put together from a parameter file, the options and the
 * workbooks in the library folder. LibraryFolderWorkbook finds the folder's own spelling of a
 * name, ApplyLoadedChoices lays loaded choices over those already shown, and ChoicesWithoutWindow
 * builds a full set with no lists to pick from. In that last case the library name from a file is
 * matched against the folder, which the plain overlay leaves to the window.
 */
#include "job/LoadedChoices.h"

#include "SettingsTestFolder.h"
#include "core/ValidationError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace zarododi;
using zarododi::settingstest::ScratchFolder;
using zarododi::settingstest::WriteBytes;

TEST(LibraryFolderWorkbook, ANameInOtherLetterCaseIsTheFolderWorkbook)
{
    // Two names here differ in letter case alone, so list order matters: "LIB.XLSM" equals neither
    // exactly and gets the earlier one, "Lib.xlsm".
    const std::vector<std::string> folder = {"Alpha.xls", "RozirUzez.izi", "Lib.xlsm", "lib.xlsm"};
    struct Case
    {
        std::string name;
        std::optional<std::string> workbook;
    };
    // A name with a folder in front is not cut down to its file name, and a missing extension is
    // not filled in, so both find nothing.
    const Case cases[] = {
        {"roziruzez.IZI", "RozirUzez.izi"},
        {"ALPHA.XLS", "Alpha.xls"},
        {"lib.xlsm", "lib.xlsm"}, // written exactly so, though an earlier name differs in letter case alone
        {"LIB.XLSM", "Lib.xlsm"},
        {"/elsewhere/RozirUzez.izi", std::nullopt},
        {"Alpha", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LibraryFolderWorkbook(c.name, folder), c.workbook) << c.name;
    EXPECT_EQ(LibraryFolderWorkbook("a.xls", {}), std::nullopt);
}

TEST(ApplyLoadedChoices, TextsReplaceWhenGivenSwitchesAlways)
{
    RunChoices shown;
    shown.library = "Shown.xls";
    shown.macro = "Shown";
    shown.parameters = "1";
    shown.folderMode = false;
    shown.source = "/shown/in.xls";
    shown.target = "/shown/out.xls";
    shown.includeSubfolders = true;

    // Parameters and target are left unset, and so the shown texts survive. A switch cannot tell
    // "unset" from its default, so includeSubfolders falls from true to false although nothing
    // here mentions it.
    RunChoices loaded;
    loaded.library = "Loaded.xls";
    loaded.macro = "Loaded";
    loaded.source = "/loaded/in";
    loaded.enableXls = false;

    RunChoices choices = shown;
    ApplyLoadedChoices(choices, loaded);

    EXPECT_EQ(choices.library, "Shown.xls") << "picked from the library list by the window";
    EXPECT_EQ(choices.macro, "Shown") << "picked from the macro list by the window";
    EXPECT_EQ(choices.parameters, "1");
    EXPECT_FALSE(choices.folderMode) << "the mode is not part of a file";
    EXPECT_EQ(choices.source, "/loaded/in");
    EXPECT_EQ(choices.target, "/shown/out.xls");
    EXPECT_FALSE(choices.includeSubfolders);
    EXPECT_FALSE(choices.enableXls);
    EXPECT_TRUE(choices.enableXlsx);
}

namespace {

// A data home with a library folder holding the given workbooks.
struct LibraryFolder
{
    // Must stay declared before path: members are initialized in declaration order, and path is
    // built from scratch.folder().
    ScratchFolder scratch;
    std::string path = scratch.folder() + "lib/";

    explicit LibraryFolder(std::initializer_list<const char*> workbooks)
    {
        std::filesystem::create_directories(path);
        // The content is no real workbook; these tests need only the names to be present in the
        // folder.
        for (const char* name : workbooks)
            WriteBytes(path + name, "library");
    }
};

} // namespace

TEST(ChoicesWithoutWindow, WithoutAFileTheWindowsStartUpStateAndTheOptionsFormats)
{
    LibraryFolder libraries({"roziruzez.IZI"});
    Options options;
    options.enableXls = false;
    const RunChoices choices = ChoicesWithoutWindow(options, std::nullopt, libraries.path);
    EXPECT_EQ(choices.library, "RozirUzez.izi") << "only a loaded file's library is matched";
    EXPECT_TRUE(choices.macro.empty());
    EXPECT_TRUE(choices.folderMode);
    EXPECT_FALSE(choices.includeSubfolders);
    EXPECT_FALSE(choices.enableXls);
    EXPECT_TRUE(choices.enableXlsx);
}

TEST(ChoicesWithoutWindow, TheFileIsLaidOverThemItsLibraryMatchedInTheLibraryFolder)
{
    LibraryFolder libraries({"Alpha.xlsm", "roziruzez.IZI"});
    Options options;
    // Both formats are switched off in the options, so a true result must come from the file:
    // enableXlsx from its EnableXLSX=1 line, enableXls from the default for a key the file lacks.
    options.enableXls = false;
    options.enableXlsx = false;
    struct Case
    {
        const char* what;
        std::string file;
        std::string library;
        std::string macro;
    };
    // The third case differs from a run without any file: there the default stays "RozirUzez.izi",
    // while here, once a file is loaded, it takes the folder's spelling "roziruzez.IZI". A name
    // with a path that matches nothing is kept as written.
    const Case cases[] = {
        {"a library in other letter case", "Library=ALPHA.XLSM\r\nMacro=Fill\r\n", "Alpha.xlsm", "Fill"},
        {"a library outside the folder", "Library=/else/Alpha.xlsm\r\n", "/else/Alpha.xlsm", ""},
        {"no library: the default, matched too", "Macro=\r\n", "roziruzez.IZI", ""},
    };
    for (const auto& c : cases) {
        const std::string path = libraries.scratch.file("job.zez");
        WriteBytes(path, "[General]\r\n" + c.file + "Source=/in\r\nEnableXLSX=1\r\n");
        const RunChoices choices = ChoicesWithoutWindow(options, path, libraries.path);
        EXPECT_EQ(choices.library, c.library) << c.what;
        EXPECT_EQ(choices.macro, c.macro) << c.what;
        EXPECT_EQ(choices.source, "/in") << c.what;
        EXPECT_TRUE(choices.target.empty()) << c.what;
        EXPECT_TRUE(choices.folderMode) << c.what;
        EXPECT_TRUE(choices.enableXls) << c.what << ": the file's default replaces the options";
        EXPECT_TRUE(choices.enableXlsx) << c.what;
    }
}

TEST(ChoicesWithoutWindow, ANamedFileThatIsNotThereIsRefused)
{
    LibraryFolder libraries({});
    // The second path exists but is a folder, and it is refused with the same message as a path
    // that does not exist.
    for (const std::string& missing : {libraries.scratch.file("none.zez"), libraries.scratch.folder()}) {
        try {
            ChoicesWithoutWindow(Options{}, missing, libraries.path);
            // Reached only when nothing was thrown; without it a call that succeeds would pass the
            // test unnoticed.
            ADD_FAILURE() << "no error: " << missing;
        } catch (const ValidationError& e) {
            EXPECT_EQ(std::string(e.what()), "Parameter file not found: " + missing);
            EXPECT_EQ(e.field(), RunField::Source);
        }
    }
}
