// The program started with a parameter file whose actions are Start, Minimize and Exit runs the job and ends.

#include "gui/GuiTestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;

TEST_F(WindowTest, AnUnattendedRunProcessesTheJobAndExitsWithSuccess)
{
    installLibrary();
    const std::string source = folder->path("in");
    const std::string target = folder->path("out");
    fs::create_directories(source);
    Office().createWorkbook(source + "/a.xlsx", {{"", "A1", Variant(std::string("a"))}});
    const std::string job = folder->path("job.zez");
    writeFile(job, "[General]\r\nLibrary=RozirUzez.izi\r\nMacro=Stamp\r\nSource=" + source + "\r\nTarget=" + target +
                       "\r\nIncludeSubfolders=1\r\nStart=1\r\nMinimize=1\r\nExit=1\r\n");

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_DATA_HOME", QString::fromStdString(folder->path("data")));
    environment.insert("TMPDIR", QString::fromStdString(folder->path("")));
    program.setProcessEnvironment(environment);
    program.start(ZARODODI_APP_PATH, {QString::fromStdString(job)});
    ASSERT_TRUE(program.waitForFinished(300000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(Office().cellText(target + "/a.xlsx", "", "A1"), "stamped");
    // The run's history reached the lists at the end.
    EXPECT_EQ(readFile(dataFolder() + "sfolist.dat"), source + "\r\n");
}

} // namespace
} // namespace zarododi::test
