#pragma once

#include "engines/libreoffice/ExitCleanup.h"
#include "engines/libreoffice/KeptLibrary.h"

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <sys/types.h>

namespace zarododi::lo {

// Starts soffice.bin of the office installation in use (OfficeProgramFolder), headless on the profile folder, with our
// office environment and `task` as its last argument (what it is started for: accepting our connection, or setting the
// profile up and ending). The child is in a process group of its own and dies with ours (SpawnChildProcess).
// The office gets a temporary folder of its own beside the profile folder (made afresh at each start, since only
// one office at a time uses a profile); RemoveOfficeTemporaryFolder removes it once the office has ended.
pid_t SpawnOffice(const std::string& profileFolder, const std::string& task);
std::string OfficeTemporaryFolder(const std::string& profileFolder);
void RemoveOfficeTemporaryFolder(const std::string& profileFolder);
// soffice.bin exits with this code when it wants to be started again, e.g. after setting up a new profile.
inline constexpr int OfficeRestartExitCode = 81;

// The text raised when the office process has gone away under a call.
inline constexpr const char* OfficeEndedMessage = "The office process ended unexpectedly";

// One headless LibreOffice process started by us with a private profile, reached over a private pipe.
// The process dies with ours (see SpawnChildProcess); ending this object ends the process.
class OfficeProcess final : public TrackedProcess
{
public:
    // Starts soffice.bin on the profile folder and waits until it accepts the connection. Raises Error when
    // it does not start, ends early or does not answer within the timeout; no process is left then.
    OfficeProcess(const std::string& profileFolder, int connectTimeoutSeconds);
    ~OfficeProcess();
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& profileFolder() const { return profile_; }
    // False once the process has ended (for whatever reason).
    bool running();
    // True when the process runs and answers a call (a process on its way out may still look running).
    bool responsive();

    css::uno::Reference<css::uno::XComponentContext> context() const { return context_; }
    css::uno::Reference<css::frame::XDesktop2> desktop() const { return desktop_; }

    // The thread that uses the process at the moment: the one that started it, then the one it is handed to.
    std::thread::id owner() const override { return owner_.load(); }
    void setOwner(std::thread::id thread) { owner_.store(thread); }
    // How many instances the process has served.
    std::size_t served = 0;
    // The library the process keeps loaded between the instances it serves, if any (see OfficeInstance).
    std::optional<KeptLibrary> keptLibrary;
    // The resident memory of the office process in KiB, from /proc; 0 when unknown.
    std::size_t residentKiB() const;
    // Kills the process group at once (from any thread); the owner reaps it. Harmless once it has ended.
    void kill() override;

    // Asks the office to terminate, then sends SIGTERM and at last SIGKILL, each after a grace period, and
    // reaps the process. Harmless when it has ended already.
    void end() override;

private:
    void spawn();
    void connect(int connectTimeoutSeconds);
    bool runningLocked(); // under reapMutex_
    bool waitForExit(int milliseconds);
    void signalGroup(int signal);
    void removePipeFile();

    std::string profile_;
    std::string pipeName_;
    std::mutex reapMutex_; // keeps kill() off a pid that was reaped (and may be reused)
    pid_t pid_ = -1;
    // When the process with pid_ started (ProcessStartTime); tells it from a later process given the same pid.
    std::string startTime_;
    std::optional<int> exitStatus_;
    std::atomic<std::thread::id> owner_{std::this_thread::get_id()};
    css::uno::Reference<css::uno::XComponentContext> context_;
    css::uno::Reference<css::frame::XDesktop2> desktop_;
};

} // namespace zarododi::lo
