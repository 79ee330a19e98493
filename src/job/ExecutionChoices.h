#pragma once

#include "batch/RunExecution.h"
#include "settings/Options.h"

#include <cstddef>

namespace zarododi {

// What the front ends ask of an engine that reuses office processes across a run's workbooks: a process is
// replaced after this many workbooks, or once its memory exceeds this many MiB.
inline constexpr std::size_t DefaultWorkbooksPerProcess = 100;
inline constexpr std::size_t DefaultProcessMemoryLimitMiB = 1024;

// How the workbooks of a job are carried out, as the options file or a front end's flags ask. The engine's
// settings (EngineSettingsFor) and the run's (RunSettingsFor) are both derived from it.
struct ExecutionChoices
{
    // 0: one office instance per workbook, one workbook after another. N >= 1: N workbooks at a time, each
    // worker keeping an office process of its own across workbooks.
    std::size_t workers = 0;
    bool keepGoing = false;
    double timeoutSeconds = 0; // 0: no limit
    std::size_t workbooksPerProcess = DefaultWorkbooksPerProcess;
    std::size_t processMemoryLimitMiB = DefaultProcessMemoryLimitMiB;
    // Load the macro library afresh for every workbook instead of keeping it loaded in each worker's process.
    bool freshLibrary = false;
};

// The execution the options file asks for: its number of workers (a negative one counts as 0), the rest at their
// defaults.
ExecutionChoices ExecutionChoicesFromOptions(const Options& options);

// The run settings of an execution; a stop request is the front end's to add.
RunSettings RunSettingsFor(const ExecutionChoices& execution);

} // namespace zarododi
