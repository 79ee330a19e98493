// The program started with a parameter file whose actions are Start, Minimize and Exit runs the job and ends
// without waiting for anyone: its exit status and its standard error tell a scheduler how the job went.

#include "gui/GuiTestSupport.h"

#include <filesystem>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST_F(WindowTest, AnUnattendedRunEndsWithTheStatusOfItsOutcome)
{
    installLibrary();
    const std::string source = folder->path("in");
    fs::create_directories(source);
    for (const char* name : {"a.xlsx", "b.xlsx"})
        CreateWorkbook(Office(), source + "/" + name, {{"", "A1", Variant(std::string(name))}});

    struct Case
    {
        std::string macro;
        std::string source;
        int status;
        std::vector<std::string> errorTexts; // each in the standard error stream
        bool stamped;                        // the workbooks were processed
        bool history;                        // the source reached the history list
    };
    const Case cases[] = {
        {"Stamp", source, 0, {}, true, true},
        {"Stamp", source + "/missing", 2, {"Source folder not found"}, false, false},
        {"Fail",
         source,
         3,
         {"Deliberate failure", "Workbook: " + source + "/a.xlsx", "Macro: Fail",
          "0 of 2 workbooks were processed into " + folder->path("out-3") + ". 1 failed. 1 was not started."},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.macro + " on " + c.source);
        const std::string target = folder->path("out-" + std::to_string(c.status));
        fs::remove(dataFolder() + "sfolist.dat");
        const std::string job = folder->path("job.zez");
        writeFile(job, "[General]\r\nLibrary=RozirUzez.izi\r\nMacro=" + c.macro + "\r\nSource=" + c.source +
                           "\r\nTarget=" + target + "\r\nIncludeSubfolders=1\r\nStart=1\r\nMinimize=1\r\nExit=1\r\n");

        const ProcessResult program = RunProcess(
            ZARODODI_APP_PATH, {job},
            {"QT_QPA_PLATFORM=offscreen", "XDG_DATA_HOME=" + folder->path("data"), "TMPDIR=" + folder->path("")});
        const std::string& errors = program.err;
        EXPECT_EQ(program.signal, 0);
        EXPECT_EQ(program.exitCode, c.status) << errors;
        for (const auto& expected : c.errorTexts)
            EXPECT_THAT(errors, HasSubstr(expected));
        if (c.stamped)
            EXPECT_EQ(CellText(Office(), target + "/a.xlsx", "", "A1"), "stamped");
        else
            EXPECT_FALSE(fs::exists(target + "/b.xlsx"));
        // The run's history reached the lists at the end, as after a run from the window.
        EXPECT_EQ(fs::exists(dataFolder() + "sfolist.dat") ? readFile(dataFolder() + "sfolist.dat") : "",
                  c.history ? c.source + "\r\n" : "");
    }
}

// The library a parameter file names is the one that runs, as with the command line: a path outside the library
// folder is loaded from there, and a library that is not there is refused before any workbook is touched.
TEST_F(WindowTest, AnUnattendedRunUsesTheLibraryTheFileNamesOrRefusesAMissingOne)
{
    installLibrary(); // its Stamp writes "stamped"
    const std::string elsewhere = folder->path("libs/Elsewhere.xlsm");
    fs::create_directories(folder->path("libs"));
    Office().createLibrary(
        elsewhere, {{"Other", "Sub Stamp()\r\n    ActiveSheet.Range(\"A1\").Value = \"elsewhere\"\r\nEnd Sub\r\n"}},
        LibraryFormat::Xlsm);
    const std::string source = folder->path("in");
    fs::create_directories(source);
    CreateWorkbook(Office(), source + "/a.xlsx", {{"", "A1", Variant(std::string("a"))}});

    struct Case
    {
        std::string library;
        std::string macro;
        int status;
        std::string cell; // A1 of the result; empty: no result, and this error
        std::string error;
    };
    const Case cases[] = {
        {elsewhere, "Stamp", 0, "elsewhere", ""},
        {folder->path("libs/Missing.xlsm"), "Stamp", 2, "", "Library not found"},
        {"Missing.xlsm", "Stamp", 2, "", "Library not found"},
        {"roziruzez.IZI", "Stamp", 0, "stamped", ""},
        // The library's first macro must not run in place of one it does not have.
        {"roziruzez.IZI", "NoSuchMacro", 2, "", "Macros not found"},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library + " " + c.macro);
        const std::string target = folder->path("out-" + std::to_string(++run));
        const std::string job = folder->path("job.zez");
        writeFile(job, "[General]\r\nLibrary=" + c.library + "\r\nMacro=" + c.macro + "\r\nSource=" + source +
                           "\r\nTarget=" + target + "\r\nStart=1\r\nMinimize=1\r\nExit=1\r\n");
        const ProcessResult program = RunProcess(
            "/usr/bin/timeout", {"120", ZARODODI_APP_PATH, job},
            {"QT_QPA_PLATFORM=offscreen", "XDG_DATA_HOME=" + folder->path("data"), "TMPDIR=" + folder->path("")});
        EXPECT_EQ(program.exitCode, c.status) << program.err;
        if (c.cell.empty()) {
            EXPECT_THAT(program.err, HasSubstr(c.error));
            EXPECT_FALSE(fs::exists(target + "/a.xlsx"));
        } else {
            EXPECT_EQ(CellText(Office(), target + "/a.xlsx", "", "A1"), c.cell);
        }
    }
}

// Without the default library the window's start-up fails; an unattended run says so on its error stream and ends
// with the status of its validation instead of waiting before a message box.
TEST_F(WindowTest, AnUnattendedRunWithoutTheDefaultLibraryEndsWithoutWaiting)
{
    const std::string source = folder->path("in");
    fs::create_directories(source);
    const std::string job = folder->path("job.zez");
    writeFile(job, "[General]\r\nLibrary=RozirUzez.izi\r\nMacro=Stamp\r\nSource=" + source +
                       "\r\nTarget=" + folder->path("out") + "\r\nStart=1\r\nMinimize=0\r\nExit=1\r\n");
    // timeout(1) ends a program still waiting after a minute, with status 124.
    const ProcessResult program = RunProcess(
        "/usr/bin/timeout", {"60", ZARODODI_APP_PATH, job},
        {"QT_QPA_PLATFORM=offscreen", "XDG_DATA_HOME=" + folder->path("data"), "TMPDIR=" + folder->path("")});
    EXPECT_EQ(program.exitCode, 2) << program.err;
    EXPECT_THAT(program.err, HasSubstr("RozirUzez.izi"));
    EXPECT_THAT(program.err, HasSubstr("Library not found"));
}

} // namespace
} // namespace zarododi::test
