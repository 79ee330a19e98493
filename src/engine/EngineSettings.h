#pragma once

#include "job/ExecutionChoices.h"

#include <algorithm>
#include <cstddef>

namespace zarododi {

// How an office engine handles its processes.
struct EngineSettings
{
    // Reuse office processes for the instances created; false: one process per instance. Every instance opens
    // its workbooks afresh and closes them in either case, but for the macro library (see freshLibrary).
    bool reuseProcesses = true;
    // With reuse: how many free processes are kept (one per parallel worker), and when a process is replaced:
    // after this many instances, or once its memory exceeds this many MiB (0: no limit).
    std::size_t keptProcesses = 1;
    std::size_t instancesPerProcess = 0;
    std::size_t memoryLimitMiB = 0;
    // With reuse: load the macro library afresh for every workbook, instead of keeping it loaded in each
    // process with its macros' state reset between workbooks. Both give the same results.
    bool freshLibrary = false;
};

// The engine settings of a run on this many parallel workers: 0 keeps one office instance per workbook, N >= 1
// keeps one reused office process per worker, replaced at the default bounds.
inline EngineSettings EngineSettingsForWorkers(std::size_t workers)
{
    EngineSettings settings;
    settings.reuseProcesses = workers > 0;
    settings.keptProcesses = std::max<std::size_t>(workers, 1);
    settings.instancesPerProcess = DefaultWorkbooksPerProcess;
    settings.memoryLimitMiB = DefaultProcessMemoryLimitMiB;
    return settings;
}

// The engine settings of a job's execution: those of its workers, its processes replaced at its bounds.
inline EngineSettings EngineSettingsFor(const ExecutionChoices& execution)
{
    EngineSettings settings = EngineSettingsForWorkers(execution.workers);
    settings.instancesPerProcess = execution.workbooksPerProcess;
    settings.memoryLimitMiB = execution.processMemoryLimitMiB;
    settings.freshLibrary = execution.freshLibrary;
    return settings;
}

} // namespace zarododi
