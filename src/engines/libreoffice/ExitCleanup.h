#pragma once

#include <thread>

namespace zarododi::lo {

// An office instance as the exit handler sees it (OfficeInstance).
class TrackedInstance
{
public:
    // Closes the instance's documents and lets its office process go.
    virtual void quit() = 0;

protected:
    ~TrackedInstance() = default;
};

// An office process as the exit handler and a stop request see it (OfficeProcess).
class TrackedProcess
{
public:
    // The thread that uses the process at the moment.
    virtual std::thread::id owner() const = 0;
    // Kills the process at once, from any thread.
    virtual void kill() = 0;
    // Ends the process, gently first.
    virtual void end() = 0;

protected:
    ~TrackedProcess() = default;
};

// When the program exits, this process's UNO runtime tears itself down before static objects that may still
// hold an office (an engine kept in a static with a reused process, a session never quit); touching an
// office reference after that crashes. So every live instance and process is tracked, and a handler that runs
// before that teardown quits the instances and ends the processes; afterwards nothing refers into the office.
void TrackInstance(TrackedInstance* instance);
void ForgetInstance(TrackedInstance* instance);
void TrackProcess(TrackedProcess* process);
void ForgetProcess(TrackedProcess* process);

// Kills the office processes the thread holds (those it started or took from a pool and has not handed back);
// the thread's office calls then fail. The processes are reaped and replaced by their owners as usual.
void KillProcessesOfThread(std::thread::id thread);

// Installs the exit handler once. Called when a connection to an office exists, which is after the runtime
// registered its own teardown, so that the handler runs first.
void ArmExitCleanup();

} // namespace zarododi::lo
