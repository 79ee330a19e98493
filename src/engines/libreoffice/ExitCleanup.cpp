/*
 * Keeps a process-wide registry of live office instances and processes, and at program exit quits
 * the former, then ends the latter. One mutex guards both sets, which hold plain pointers and own
 * nothing, so an object has to be forgotten before it is destroyed.
 */
#include "engines/libreoffice/ExitCleanup.h"

#include <cstdlib>
#include <mutex>
#include <set>

namespace zarododi::lo {

namespace {

// Never destroyed: the registry must outlive every static that unregisters itself at exit.
struct Registry
{
    std::mutex mutex;
    std::set<TrackedInstance*> instances;
    std::set<TrackedProcess*> processes;
};

Registry& registry()
{
    static Registry* r = new Registry();
    return *r;
}

void endEverything()
{
    std::set<TrackedInstance*> instances;
    {
        // Copied so that quit() runs without the lock: the mutex is not recursive, and a quit()
        // that called ForgetInstance would otherwise block forever.
        std::lock_guard lock(registry().mutex);
        instances = registry().instances;
    }
    for (TrackedInstance* instance : instances) {
        try {
            instance->quit();
        } catch (const std::exception&) {
            // ending the processes below is what matters now
        }
    }
    // Copied only after the instances have quit, so that a process forgotten meanwhile is not
    // touched.
    std::set<TrackedProcess*> processes;
    {
        std::lock_guard lock(registry().mutex);
        processes = registry().processes;
    }
    for (TrackedProcess* process : processes)
        process->end();
}

} // namespace

void TrackInstance(TrackedInstance* instance)
{
    std::lock_guard lock(registry().mutex);
    registry().instances.insert(instance);
}

void ForgetInstance(TrackedInstance* instance)
{
    std::lock_guard lock(registry().mutex);
    registry().instances.erase(instance);
}

void TrackProcess(TrackedProcess* process)
{
    std::lock_guard lock(registry().mutex);
    registry().processes.insert(process);
}

void ForgetProcess(TrackedProcess* process)
{
    std::lock_guard lock(registry().mutex);
    registry().processes.erase(process);
}

void KillProcessesOfThread(std::thread::id thread)
{
    // Under the registry's lock no tracked process can be destroyed meanwhile.
    std::lock_guard lock(registry().mutex);
    // kill() runs with the lock held, so it must not call ForgetProcess or TrackProcess.
    for (TrackedProcess* process : registry().processes)
        if (process->owner() == thread)
            process->kill();
}

void ArmExitCleanup()
{
    static std::once_flag armed;
    std::call_once(armed, [] { std::atexit(endEverything); });
}

} // namespace zarododi::lo
