// The life of office processes behind engine instances: started, reused, ended, and never left behind.
#include "integration/SharedOffice.h"
#include "support/TestSupport.h"

#include "core/Error.h"
#include "engines/libreoffice/LibreOfficeEngine.h"
#include "engines/libreoffice/OfficeInstance.h"
#include "engines/libreoffice/ProcessSpawner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zarododi::test {
namespace {

using namespace std::chrono_literals;

// True once the process has gone, waiting up to the limit.
bool endsWithin(int pid, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (ProcessAlive(pid)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class OfficeLifecycle : public ::testing::Test
{
protected:
    std::unique_ptr<zarododi::Office> factory(bool reuse)
    {
        LibreOfficeEngineOptions options;
        options.profileRoot = folder.path("profiles");
        options.reuseProcess = reuse;
        return MakeLibreOffice(options);
    }

    void SetUp() override
    {
        library = folder.path("lib.xlsm");
        WriteTestLibrary(library);
    }

    TestFolder folder;
    std::string library;
};

TEST_F(OfficeLifecycle, EachInstanceHasItsOwnProcessWhichEndsWithIt)
{
    auto excel = factory(false);
    auto first = excel->start();
    const int firstPid = LibreOfficeProcessId(*first);
    ASSERT_GT(firstPid, 0);
    EXPECT_TRUE(ProcessAlive(firstPid));
    first->openHidden(library);
    first->quit();
    EXPECT_FALSE(ProcessAlive(firstPid));
    EXPECT_EQ(LibreOfficeProcessId(*first), -1);

    // Without quit, the end of the session ends the process too.
    auto second = excel->start();
    const int secondPid = LibreOfficeProcessId(*second);
    EXPECT_NE(secondPid, firstPid);
    second->openHidden(library);
    EXPECT_TRUE(ProcessAlive(secondPid));
    second.reset();
    EXPECT_FALSE(ProcessAlive(secondPid));
}

TEST_F(OfficeLifecycle, AReusedProcessServesInstancesOneAfterAnother)
{
    auto excel = factory(true);
    auto first = excel->start();
    const int pid = LibreOfficeProcessId(*first);
    first->setProperties(first->openHidden(library), {"changed, never saved", "", ""});
    first->quit();
    EXPECT_TRUE(ProcessAlive(pid));

    auto second = excel->start();
    EXPECT_EQ(LibreOfficeProcessId(*second), pid);
    EXPECT_EQ(InstanceOf(*second).workbookCount(), 0u);
    EXPECT_EQ(second->properties(second->openHidden(library)).title, ""); // loaded afresh
    // An instance made while the process is taken gets a process of its own.
    auto third = excel->start();
    EXPECT_NE(LibreOfficeProcessId(*third), pid);
    const int thirdPid = LibreOfficeProcessId(*third);
    second->quit();
    third->quit();
    EXPECT_TRUE(ProcessAlive(pid));
    EXPECT_FALSE(ProcessAlive(thirdPid)); // one process is kept, the first one handed back

    // A kept process that died is replaced.
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(endsWithin(pid, 5s));
    auto fourth = excel->start();
    EXPECT_NE(LibreOfficeProcessId(*fourth), pid);
    const int fourthPid = LibreOfficeProcessId(*fourth);
    fourth->openHidden(library);
    fourth->quit();
    EXPECT_TRUE(ProcessAlive(fourthPid));
    excel.reset(); // the end of the engine ends the kept process
    EXPECT_FALSE(ProcessAlive(fourthPid));
}

TEST_F(OfficeLifecycle, AKilledOfficeGivesAClearErrorAndNoHang)
{
    auto excel = factory(false);
    auto app = excel->start();
    const WorkbookId opened = app->openHidden(library);
    const std::string source = folder.path("source.xlsx");
    CreateWorkbook(Office(), source, {{"Data", "A1", Variant("original")}});
    const WorkbookId workbook = app->openHidden(source);
    const int pid = LibreOfficeProcessId(*app);

    // Killed while a macro runs (one that never ends by itself): the call returns with the error.
    auto run = std::async(std::launch::async, [&] { return ErrorText([&] { RunMacro(*app, opened, "Spin"); }); });
    EXPECT_EQ(run.wait_for(1s), std::future_status::timeout);
    ::kill(pid, SIGKILL);
    ASSERT_EQ(run.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(run.get(), "The office process ended unexpectedly");

    EXPECT_EQ(ErrorText([&] { app->openHidden(source); }), "The office process ended unexpectedly");
    EXPECT_EQ(ErrorText([&] { app->properties(workbook); }), "The office process ended unexpectedly");
    app->quit(); // harmless after the process died
    EXPECT_FALSE(ProcessAlive(pid));
}

// Not a test of its own: the client process of the tests below. It starts an office, reports the office's
// process id into the file named by the environment, and then waits to be killed ("wait") or leaves the
// program while a reused office and an instance that never quit are still kept in statics ("exit").
TEST_F(OfficeLifecycle, ProfileFoldersOfKilledProgramsAreRemovedAtTheNextStart)
{
    // Temporary profile roots as a killed program leaves them (owner lock free), and one still in use.
    const std::string temporary = folder.path("tmp");
    const std::string abandoned = temporary + "/zarododi-office-gone01";
    const std::string inUse = temporary + "/zarododi-office-held01";
    std::filesystem::create_directories(abandoned + "/zarododi-profile-1/user");
    std::filesystem::create_directories(inUse);
    std::ofstream(abandoned + "/owner.lock");
    const int held = ::open((inUse + "/owner.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    const char* oldTmp = std::getenv("TMPDIR");
    const std::optional<std::string> savedTmp = oldTmp ? std::optional<std::string>(oldTmp) : std::nullopt;
    setenv("TMPDIR", temporary.c_str(), 1);
    {
        MakeLibreOffice()->start()->quit();
    }
    if (savedTmp)
        setenv("TMPDIR", savedTmp->c_str(), 1);
    else
        unsetenv("TMPDIR");
    ::close(held);

    EXPECT_FALSE(std::filesystem::exists(abandoned));
    EXPECT_TRUE(std::filesystem::exists(inUse));
}

TEST_F(OfficeLifecycle, NewProfilesAreCopiedFromOneSetUpProfileAndRunMacros)
{
    const std::filesystem::path profiles = folder.path("profiles");
    // A template a killed program left half made (no ready mark) is made again.
    std::filesystem::create_directories(profiles / "zarododi-profile-template" / "user");
    std::ofstream(profiles / "zarododi-profile-template" / "user" / "registrymodifications.xcu") << "<broken";

    auto excel = factory(true);
    auto first = excel->start();
    auto second = excel->start(); // the first holds its process: a second profile
    EXPECT_NE(LibreOfficeProcessId(*first), LibreOfficeProcessId(*second));
    EXPECT_TRUE(std::filesystem::exists(profiles / "zarododi-profile-template" / "ready"));
    for (const char* profile : {"zarododi-profile-1", "zarododi-profile-2"})
        EXPECT_TRUE(std::filesystem::exists(profiles / profile / "user" / "registrymodifications.xcu")) << profile;

    // Each copy has the settings a run needs: VBA code loads as executable.
    int n = 0;
    for (auto* app : {&first, &second}) {
        const std::string result = folder.path("result" + std::to_string(++n) + ".xlsm");
        const WorkbookId book = (*app)->openHidden(library);
        RunMacro(**app, book, "Stamp");
        (*app)->saveAs(book, result);
        (*app)->quit();
        EXPECT_EQ(CellText(Office(), result, "", "A1"), "stamped");
    }
}

TEST_F(OfficeLifecycle, AnOpenWorkbookHasNoLockFileBesideIt)
{
    // A lock file would outlive a killed office, and its name (".~lock.<name>#") matches the workbook patterns.
    const auto excel = factory(true);
    auto app = excel->start();
    app->openHidden(library);
    for (const auto& entry : std::filesystem::directory_iterator(folder.folder()))
        EXPECT_EQ(entry.path().filename().string().rfind(".~lock.", 0), std::string::npos) << entry.path();
    app->quit();
}

TEST(ProcessSpawner, AChildGetsOurEnvironmentWithTheGivenEntriesAddedOrReplaced)
{
    setenv("ZARODODI_SPAWN_KEPT", "kept", 1);
    setenv("ZARODODI_SPAWN_CHANGED", "old", 1);
    const pid_t pid = lo::SpawnChildProcess(
        "/bin/sh",
        {"-c", "test \"$ZARODODI_SPAWN_KEPT\" = kept && test \"$ZARODODI_SPAWN_CHANGED\" = new && "
               "test \"$ZARODODI_SPAWN_ADDED\" = added && test \"$(env | grep -c ^ZARODODI_SPAWN_CHANGED=)\" = 1"},
        {"ZARODODI_SPAWN_CHANGED=new", "ZARODODI_SPAWN_ADDED=added"});
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    unsetenv("ZARODODI_SPAWN_KEPT");
    unsetenv("ZARODODI_SPAWN_CHANGED");
}

TEST_F(OfficeLifecycle, DISABLED_ClientHoldingAnOffice)
{
    const char* report = std::getenv("ZARODODI_OFFICE_PID_FILE");
    const char* mode = std::getenv("ZARODODI_OFFICE_CLIENT_MODE");
    ASSERT_NE(report, nullptr);
    ASSERT_NE(mode, nullptr);
    static std::unique_ptr<zarododi::Office> kept = factory(true);
    static std::unique_ptr<OfficeSession> app = kept->start();
    app->openHidden(library);
    {
        std::ofstream out(std::string(report) + ".part");
        out << LibreOfficeProcessId(*app) << "\n";
    }
    std::rename((std::string(report) + ".part").c_str(), report);
    if (std::string(mode) == "exit")
        std::exit(0);
    std::this_thread::sleep_for(120s);
}

class OfficeClient : public ::testing::Test
{
protected:
    // Starts this test program as the client in the given mode and returns its process id; officePid gets
    // the office the client reported.
    pid_t startClient(const std::string& mode, int& officePid)
    {
        const std::string report = folder.path("office.pid");
        const std::string filterArg = "--gtest_filter=OfficeLifecycle.DISABLED_ClientHoldingAnOffice";
        const std::string disabledArg = "--gtest_also_run_disabled_tests";
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const pid_t client = StartProcess(self, {filterArg, disabledArg}, folder.folder(),
                                          {"ZARODODI_OFFICE_PID_FILE=" + report, "ZARODODI_OFFICE_CLIENT_MODE=" + mode,
                                           "ZARODODI_ITEST_ROOT=" + TemporaryRoot().string()})
                                 .pid;
        EXPECT_GT(client, 0) << "cannot start " << self;
        officePid = -1;
        for (int i = 0; i < 600 && officePid < 0 && client > 0; ++i) {
            std::ifstream in(report);
            if (!(in >> officePid)) {
                officePid = -1;
                std::this_thread::sleep_for(100ms);
            }
        }
        return client;
    }

    TestFolder folder;
};

TEST_F(OfficeClient, TheOfficeDiesWithAKilledClient)
{
    int office = -1;
    const pid_t client = startClient("wait", office);
    ASSERT_GT(client, 0);
    ::kill(client, SIGKILL);
    ::waitpid(client, nullptr, 0);
    ASSERT_GT(office, 0) << "the client did not report its office";
    EXPECT_TRUE(endsWithin(office, 10s));
}

TEST_F(OfficeClient, AClientLeavingWhileHoldingAnOfficeExitsCleanlyAndEndsIt)
{
    int office = -1;
    const pid_t client = startClient("exit", office);
    ASSERT_GT(client, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(client, &status, 0), client);
    ASSERT_GT(office, 0) << "the client did not report its office";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "client status " << status;
    EXPECT_TRUE(endsWithin(office, 10s));
}

} // namespace
} // namespace zarododi::test
