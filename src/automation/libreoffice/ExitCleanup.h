#pragma once

#include <thread>

namespace zarododi::lo {

class OfficeInstance;
class OfficeProcess;

// When the program exits, this process's UNO runtime tears itself down before static objects that may still
// hold an office (an engine kept in a static with a reused process, a session never quit); touching an
// office reference after that crashes. So every live instance and process is tracked, and a handler that runs
// before that teardown quits the instances and ends the processes; afterwards nothing refers into the office.
void TrackInstance(OfficeInstance* instance);
void ForgetInstance(OfficeInstance* instance);
void TrackProcess(OfficeProcess* process);
void ForgetProcess(OfficeProcess* process);

// Kills the office processes the thread holds (those it started or took from a pool and has not handed back);
// the thread's office calls then fail. The processes are reaped and replaced by their owners as usual.
void KillProcessesOfThread(std::thread::id thread);

// Installs the exit handler once. Called when a connection to an office exists, which is after the runtime
// registered its own teardown, so that the handler runs first.
void ArmExitCleanup();

} // namespace zarododi::lo
