#include "engines/libreoffice/OfficeProcess.h"

#include "core/Error.h"
#include "engines/libreoffice/ExitCleanup.h"
#include "engines/libreoffice/OfficeInstallation.h"
#include "engines/libreoffice/ProcessSpawner.h"
#include "engines/libreoffice/RoundTripCount.h"
#include "engines/libreoffice/UnoContext.h"
#include "engines/libreoffice/UnoSupport.h"
#include "engines/libreoffice/WindowsObjectsRegistration.h"

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/frame/Desktop.hpp>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <sstream>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zarododi::lo {

using css::uno::Reference;
using namespace std::chrono_literals;

namespace {

constexpr int MaxRestarts = 3;

std::string uniquePipeName()
{
    static std::atomic<unsigned> counter{0};
    const auto clock = std::chrono::steady_clock::now().time_since_epoch().count();
    return "zarododi_" + std::to_string(::getpid()) + "_" + std::to_string(++counter) + "_" +
           std::to_string(static_cast<unsigned long long>(clock) % 1000000007ULL);
}

std::string describeStatus(int status)
{
    if (WIFEXITED(status))
        return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// The office keeps the memory it frees (up to 256 MiB) for its next document instead of handing it back to the
// system at once: a reused office would otherwise fault the same pages in afresh for every workbook, five times
// as many page faults, which are dear on virtual machines and slow several offices running side by side down.
// Its heap also asks for transparent huge pages where the system grants them on request, which halves the faults
// of a start for the same resident memory. Settings the user gives in GLIBC_TUNABLES come after ours and win.
// The office reads its own bootstrap file: ours, set for this program's UNO runtime (LocalUnoContext), names the
// installation we were built against, whose libraries would crash another office version while it starts.
std::vector<std::string> officeEnvironment(const std::string& programFolder, const std::string& temporaryFolder)
{
    std::string tunables = "GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456:"
                           "glibc.malloc.top_pad=16777216:glibc.malloc.hugetlb=1";
    if (const char* own = std::getenv("GLIBC_TUNABLES"); own && *own)
        tunables += std::string(":") + own;
    // Its temporary files and folders ("lu*.tmp", one folder per start, which it leaves behind even when it ends
    // normally) go into a folder of its own, removed when it has ended.
    return {tunables, "URE_BOOTSTRAP=vnd.sun.star.pathname:" + programFolder + "/fundamentalrc",
            "TMPDIR=" + temporaryFolder, "TMP=" + temporaryFolder, "TEMP=" + temporaryFolder};
}

// The start time of a process (field 22 of /proc/PID/stat, in clock ticks since boot); empty once it is gone.
std::string ProcessStartTime(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return {};
    // The command name (field 2) is in parentheses and may hold blanks: count fields after its closing one.
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return {};
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22; ++i)
        if (!(fields >> field))
            return {};
    return field;
}

} // namespace

std::string OfficeTemporaryFolder(const std::string& profileFolder)
{
    return profileFolder + "-tmp";
}

void RemoveOfficeTemporaryFolder(const std::string& profileFolder)
{
    std::error_code ec;
    std::filesystem::remove_all(OfficeTemporaryFolder(profileFolder), ec);
}

pid_t SpawnOffice(const std::string& profileFolder, const std::string& task)
{
    const std::string profileUrl = ToUtf8(FileUrl(profileFolder));
    // Whatever an office killed earlier on this profile left there goes first: no office uses the profile now.
    const std::string temporary = OfficeTemporaryFolder(profileFolder);
    RemoveOfficeTemporaryFolder(profileFolder);
    std::error_code ec;
    std::filesystem::create_directories(temporary, ec);
    if (ec)
        throw Error("The temporary folder of the office '" + temporary + "' could not be made: " + ec.message());
    const std::string programFolder = OfficeProgramFolder();
    return SpawnChildProcess(programFolder + "/soffice.bin",
                             {"--headless", "--invisible", "--norestore", "--nologo", "--nodefault", "--nolockcheck",
                              "-env:UserInstallation=" + profileUrl, task},
                             officeEnvironment(programFolder, temporary));
}

OfficeProcess::OfficeProcess(const std::string& profileFolder, int connectTimeoutSeconds)
    : profile_(profileFolder), pipeName_(uniquePipeName())
{
    TrackProcess(this);
    try {
        spawn();
        connect(connectTimeoutSeconds);
    } catch (...) {
        end();
        ForgetProcess(this);
        throw;
    }
}

OfficeProcess::~OfficeProcess()
{
    end();
    ForgetProcess(this);
}

void OfficeProcess::spawn()
{
    const pid_t pid = SpawnOffice(profile_, "--accept=pipe,name=" + pipeName_ + ";urp;");
    std::lock_guard lock(reapMutex_);
    pid_ = pid;
    startTime_ = ProcessStartTime(pid);
    exitStatus_.reset();
}

void OfficeProcess::connect(int connectTimeoutSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(connectTimeoutSeconds);
    // What UnoUrlResolver does, with the round trips over the connection counted.
    const auto connector = css::connection::Connector::create(LocalUnoContext());
    const auto bridges = css::bridge::BridgeFactory::create(LocalUnoContext());
    const rtl::OUString pipe = ToOUString("pipe,name=" + pipeName_);
    int restarts = 0;
    for (;;) {
        try {
            const auto bridge = bridges->createBridge("", "urp", CountingRoundTrips(connector->connect(pipe)), nullptr);
            context_.set(bridge->getInstance("StarOffice.ComponentContext"), css::uno::UNO_QUERY_THROW);
            break;
        } catch (const css::uno::Exception&) {
            // not listening yet
        }
        if (!running()) {
            if (WIFEXITED(*exitStatus_) && WEXITSTATUS(*exitStatus_) == OfficeRestartExitCode &&
                restarts < MaxRestarts) {
                ++restarts;
                spawn();
                continue;
            }
            throw Error("The office process ended while starting (" + describeStatus(*exitStatus_) + ")");
        }
        if (std::chrono::steady_clock::now() > deadline)
            throw Error("The office process did not accept a connection within " +
                        std::to_string(connectTimeoutSeconds) + " seconds");
        std::this_thread::sleep_for(20ms);
    }
    ArmExitCleanup();
    try {
        desktop_ = css::frame::Desktop::create(context_);
    } catch (const css::uno::Exception& e) {
        throw Error("The office desktop could not be reached: " + ExceptionText(e));
    }
    try {
        RegisterWindowsObjects(context_);
    } catch (const css::uno::Exception& e) {
        throw Error("The office could not load the Windows objects of macros: " + ExceptionText(e));
    }
}

bool OfficeProcess::running()
{
    std::lock_guard lock(reapMutex_);
    return runningLocked();
}

bool OfficeProcess::runningLocked()
{
    if (pid_ <= 0 || exitStatus_)
        return false;
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        exitStatus_ = status;
        return false;
    }
    if (r < 0 && errno != ECHILD)
        return true;
    // Still there, or reaped elsewhere (SIGCHLD ignored, or a reaper of all children): the pid may name another
    // process by now, which must never be taken for the office, nor be signalled.
    const bool same = startTime_.empty() ? r == 0 || ::kill(pid_, 0) == 0 : ProcessStartTime(pid_) == startTime_;
    if (!same) {
        exitStatus_ = 0;
        return false;
    }
    return true;
}

bool OfficeProcess::responsive()
{
    if (!running() || !desktop_.is())
        return false;
    try {
        desktop_->getComponents();
        return true;
    } catch (const css::uno::Exception&) {
        return false;
    }
}

bool OfficeProcess::waitForExit(int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (running()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

void OfficeProcess::signalGroup(int signal)
{
    std::lock_guard lock(reapMutex_);
    if (!runningLocked())
        return;
    if (::kill(-pid_, signal) != 0)
        ::kill(pid_, signal);
}

void OfficeProcess::end()
{
    if (running() && desktop_.is()) {
        // terminate() is a remote call: bound it, an office stuck in a macro would hold it forever.
        auto desktop = desktop_;
        auto call = std::async(std::launch::async, [desktop] {
            try {
                desktop->terminate();
            } catch (const css::uno::Exception&) {
                // the bridge goes away while the office exits; nothing to report
            }
        });
        if (call.wait_for(5s) != std::future_status::ready)
            signalGroup(SIGKILL);
        call.wait();
        waitForExit(5000);
    }
    if (running()) {
        signalGroup(SIGTERM);
        if (!waitForExit(3000)) {
            signalGroup(SIGKILL);
            waitForExit(10000);
        }
    }
    std::unique_lock lock(reapMutex_);
    if (pid_ > 0 && !exitStatus_) { // still not reaped: wait for it
        int status = 0;
        if (::waitpid(pid_, &status, 0) == pid_)
            exitStatus_ = status;
    }
    lock.unlock();
    keptLibrary.reset();
    desktop_.clear();
    context_.clear();
    removePipeFile();
    if (pid_ > 0)
        RemoveOfficeTemporaryFolder(profile_);
}

void OfficeProcess::kill()
{
    signalGroup(SIGKILL);
}

std::size_t OfficeProcess::residentKiB() const
{
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            std::size_t kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return 0;
}

void OfficeProcess::removePipeFile()
{
    // The office removes its pipe when it exits normally; after a kill the socket file stays in /tmp.
    const std::string path = "/tmp/OSL_PIPE_" + std::to_string(::getuid()) + "_" + pipeName_;
    ::unlink(path.c_str());
}

} // namespace zarododi::lo
