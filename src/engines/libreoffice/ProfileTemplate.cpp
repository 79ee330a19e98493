#include "engines/libreoffice/ProfileTemplate.h"

#include "engines/libreoffice/OfficeProcess.h"
#include "engines/libreoffice/ProfileSettings.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zarododi::lo {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* ReadyMarker = "ready";
constexpr auto SetUpTimeout = 60s;
constexpr int SetUpAttempts = 3;

// Waits for the child to end, killing its group past the deadline. Its exit status; -1 when it was killed.
int waitForChild(pid_t pid, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0)
            return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(10ms);
    }
}

// One office start on the folder that sets its profile up and ends. True when it ended well.
bool setUpProfile(const std::string& folder)
{
    for (int attempt = 0; attempt < SetUpAttempts; ++attempt) {
        const pid_t pid = SpawnOffice(folder, "--terminate_after_init");
        const int status = waitForChild(pid, std::chrono::steady_clock::now() + SetUpTimeout);
        RemoveOfficeTemporaryFolder(folder);
        if (status == 0)
            return true;
        if (status != OfficeRestartExitCode)
            return false;
    }
    return false;
}

} // namespace

ProfileTemplate::ProfileTemplate(std::string folder) : folder_(std::move(folder)) {}

bool ProfileTemplate::ensure()
{
    if (state_ != State::Unknown)
        return state_ == State::Ready;
    state_ = State::Failed;
    const int lockFd = ::open((folder_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return false;
    ::flock(lockFd, LOCK_EX); // another program may be setting it up right now
    std::error_code ec;
    const fs::path marker = fs::path(folder_) / ReadyMarker;
    if (!fs::exists(marker, ec)) {
        fs::remove_all(folder_, ec); // left half made by a program that was killed
        try {
            PrepareProfileFolder(folder_);
            if (setUpProfile(folder_))
                std::ofstream(marker).put('\n');
        } catch (const std::exception&) {
            // no template: every profile is set up by its own office
        }
    }
    if (fs::exists(marker, ec))
        state_ = State::Ready;
    ::close(lockFd);
    return state_ == State::Ready;
}

bool ProfileTemplate::copyTo(const std::string& profileFolder)
{
    {
        std::lock_guard lock(mutex_);
        if (!ensure())
            return false;
    }
    std::error_code ec;
    const fs::path target = fs::path(profileFolder) / "user";
    fs::remove_all(target, ec);
    fs::create_directories(profileFolder, ec);
    if (!ec)
        fs::copy(fs::path(folder_) / "user", target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        fs::remove_all(target, ec);
        return false;
    }
    return true;
}

} // namespace zarododi::lo
