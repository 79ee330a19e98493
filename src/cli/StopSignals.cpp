/*
 * Turns SIGINT and SIGTERM into a StopRequest that the run reads through request(). The
 * constructor installs one handler for both signals and keeps the former settings, which the
 * destructor puts back. Handler and object share the file-level stopRequest and firstSignal, since
 * a signal handler is given no object to work on.
 */
#include "cli/StopSignals.h"

#include "job/ExitCodes.h"

#include <atomic>
#include <csignal>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace zarododi::cli {

namespace {

StopRequest stopRequest;
std::atomic<int> firstSignal{0};
// An atomic built on a lock could deadlock if the handler interrupted the thread holding that
// lock.
static_assert(std::atomic<int>::is_always_lock_free);

// Uses the bare write call because streams and stdio must not be used inside a signal handler.
void writeError(const char* text, std::size_t size)
{
#ifdef _WIN32
    (void)_write(2, text, static_cast<unsigned>(size));
#else
    (void)!::write(STDERR_FILENO, text, size);
#endif
}

extern "C" void onStopSignal(int signal)
{
    int none = 0;
    // Only the first signal finds 0 here, so even two arriving together give one Finish and one
    // Abandon. A SIGTERM after a SIGINT abandons the run, but the exit code stays that of SIGINT.
    if (firstSignal.compare_exchange_strong(none, signal)) {
        static const char text[] = "\nStopping: no further workbook starts, those under way finish "
                                   "(interrupt again to give them up)\n";
        stopRequest.request(StopLevel::Finish);
        writeError(text, sizeof text - 1);
    } else {
        static const char text[] = "\nGiving up the workbooks under way\n";
        stopRequest.request(StopLevel::Abandon);
        writeError(text, sizeof text - 1);
    }
#ifdef _WIN32
    std::signal(signal, onStopSignal); // the Windows runtime resets a handler when it runs
#endif
}

#ifndef _WIN32
struct sigaction previousInt, previousTerm;
#else
void (*previousInt)(int) = SIG_DFL;
void (*previousTerm)(int) = SIG_DFL;
#endif

} // namespace

StopSignals::StopSignals()
{
#ifdef _WIN32
    previousInt = std::signal(SIGINT, onStopSignal);
    previousTerm = std::signal(SIGTERM, onStopSignal);
#else
    struct sigaction action
    {
    };
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Lets most system calls that the handler interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
    // A signal the program was started to ignore (a job in the background of a shell script ignores SIGINT)
    // stays ignored.
    if (previousInt.sa_handler == SIG_IGN)
        sigaction(SIGINT, &previousInt, nullptr);
    if (previousTerm.sa_handler == SIG_IGN)
        sigaction(SIGTERM, &previousTerm, nullptr);
#endif
}

StopSignals::~StopSignals()
{
#ifdef _WIN32
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
#else
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
#endif
}

const StopRequest& StopSignals::request() const
{
    return stopRequest;
}

int StopSignals::exitCode() const
{
    const int signal = firstSignal.load();
    return signal == 0 ? 0 : ExitForSignal(signal);
}

} // namespace zarododi::cli
