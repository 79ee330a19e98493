// ZARODODI_OFFICE: which office installation the engine starts.
#include "CliRunner.h"
#include "integration/SharedOffice.h"
#include "support/TestSupport.h"

#include "engines/libreoffice/LibreOfficeEngine.h"
#include "engines/libreoffice/OfficeInstallation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Starts a session of an engine whose profiles are in the folder.
void StartWithProfilesIn(const TestFolder& folder)
{
    // The engine reads the office folder from the environment, so a test must set the variable
    // before calling this. The profiles go below the test's own folder, apart from those of other
    // sessions.
    LibreOfficeEngineOptions options;
    options.profileRoot = folder.path("profiles");
    MakeLibreOffice(options)->start();
}

void WriteFile(const fs::path& path, const std::string& text, fs::perms permissions)
{
    fs::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the text is written
    // out before the permissions change. They are set explicitly because a newly created file is
    // not executable, and the scripts used as an office program must be.
    std::ofstream(path) << text;
    fs::permissions(path, permissions);
}

// A value for the variable that must be refused. make is a plain function pointer, so its lambdas
// cannot capture anything and get the folder as an argument.
struct BadOffice
{
    const char* name;
    // Makes what the variable names below the folder; returns the value to give it.
    std::string (*make)(const fs::path& folder);
};

const BadOffice BadOffices[] = {
    {"a missing folder", [](const fs::path& folder) { return (folder / "no such office").string(); }},
    {"a folder without the office program",
     [](const fs::path& folder) {
         fs::create_directories(folder / "empty program");
         return (folder / "empty program").string();
     }},
    {"the office program itself",
     [](const fs::path& folder) {
         // The program exists and may be run, but the value returned is the path of the file,
         // where the variable has to name the folder that holds it.
         WriteFile(folder / "office" / "soffice.bin", "#!/bin/sh\n", fs::perms::owner_all);
         return (folder / "office" / "soffice.bin").string();
     }},
    {"an office program that may not be run",
     [](const fs::path& folder) {
         // Here the folder is named correctly and soffice.bin is in it; the missing execute
         // permission is the one thing wrong.
         WriteFile(folder / "office" / "soffice.bin", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write);
         return (folder / "office").string();
     }},
};

TEST(OfficeInstallation, AVariableNotNamingAnOfficeProgramFolderIsAnErrorNamingItAndThePath)
{
    for (const auto& bad : BadOffices) {
        // A new folder for each case, since two of them write office/soffice.bin with different
        // permissions and would otherwise meet each other's file.
        TestFolder folder;
        const std::string value = bad.make(folder.folder());
        // Has to be in place before the engine starts and stay alive during the call below.
        ScopedVariable office(lo::OfficeVariable, value);
        const std::string text = ErrorText([&] { StartWithProfilesIn(folder); });
        EXPECT_THAT(text, HasSubstr("ZARODODI_OFFICE")) << bad.name;
        EXPECT_THAT(text, HasSubstr("'" + value + "'")) << bad.name;
    }
}

// The commands that open a library say what is wrong with the office in its own words: no Excel, no ProgID.
TEST(OfficeInstallation, CommandsNameTheVariableAndNothingOfExcel)
{
    TestFolder folder;
    const std::string library = folder.path("Lib.xlsm");
    // The library is made by the working shared office, so the failures below come from the office
    // the variable names and not from the library.
    Office().createLibrary(library, {{"Module1", "Sub M()\nEnd Sub\n"}}, LibraryFormat::Xlsm);
    const std::string value = folder.path("no such office");
    for (const char* command : {"macros", "props", "check"}) {
        const CliResult result =
            RunCli({command, library}, {"ZARODODI_OFFICE=" + value, "XDG_DATA_HOME=" + folder.path("data")});
        EXPECT_NE(result.exitCode, 0) << command;
        EXPECT_THAT(result.err, HasSubstr("ZARODODI_OFFICE names '" + value + "'")) << command;
        EXPECT_THAT(result.err, ::testing::Not(HasSubstr("Excel"))) << command;
        EXPECT_THAT(result.err, ::testing::Not(HasSubstr("ProgID"))) << command;
    }
    // An office program that is there but does not start: named, with LibreOffice's reason.
    const fs::path program = folder.folder() / "broken office" / "program";
    // The script can be run, so the check of the folder passes and the failure comes later, when
    // the process ends at once with code 3.
    WriteFile(program / "soffice.bin", "#!/bin/sh\nexit 3\n", fs::perms::owner_all);
    for (const char* command : {"macros", "props", "check"}) {
        const CliResult result =
            RunCli({command, library}, {"ZARODODI_OFFICE=" + program.string(), "XDG_DATA_HOME=" + folder.path("data"),
                                        "TMPDIR=" + folder.path("")});
        EXPECT_NE(result.exitCode, 0) << command;
        EXPECT_THAT(result.err, HasSubstr("LibreOffice (" + program.string() + "/soffice.bin) could not be started"))
            << command;
        EXPECT_THAT(result.err, ::testing::Not(HasSubstr("Excel"))) << command;
        EXPECT_THAT(result.err, ::testing::Not(HasSubstr("ProgID"))) << command;
    }
}

TEST(OfficeInstallation, TheNamedFolderGivesTheOfficeProgramAndItsOwnBootstrapFile)
{
    // An "office" that notes how it was started and ends at once: the engine reports that it ended.
    TestFolder folder;
    const fs::path program = folder.folder() / "other office" / "program";
    // The script appends one line with URE_BOOTSTRAP, a space and its arguments, then exits with
    // 3. That code comes back in the expected message, and the file "started" shows how the engine
    // called the program.
    WriteFile(program / "soffice.bin",
              "#!/bin/sh\necho \"$URE_BOOTSTRAP $*\" >> '" + folder.path("started") + "'\nexit 3\n",
              fs::perms::owner_all);
    ScopedVariable office(lo::OfficeVariable, program.string());
    const std::string text = ErrorText([&] { StartWithProfilesIn(folder); });
    EXPECT_EQ(text, "LibreOffice (" + program.string() +
                        "/soffice.bin) could not be started: The office process ended while starting (exit code 3)");
    // Can be read here because the script writes its line before it exits, and the engine has
    // already reported that exit.
    const std::string started = ReadBytes(folder.path("started"));
    // The match runs across the space between the variable's value and the arguments, so it checks
    // two things: the bootstrap file lies in the named folder, and --headless is the first
    // argument.
    EXPECT_THAT(started, HasSubstr("vnd.sun.star.pathname:" + program.string() + "/fundamentalrc --headless"));
    EXPECT_THAT(started, HasSubstr("--accept=pipe"));
}

TEST(OfficeInstallation, AnEmptyVariableMeansTheDefaultOffice)
{
    // Set but empty must give the same folder as the default, and not be taken as a path that
    // names nothing.
    ScopedVariable office(lo::OfficeVariable, std::string());
    EXPECT_EQ(lo::OfficeProgramFolder(), lo::DefaultOfficeProgramFolder());
}

} // namespace
} // namespace zarododi::test
