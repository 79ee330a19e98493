#pragma once

#include "batch/RunJob.h"

#include <string>

namespace zarododi {

// ExecuteRun on worker threads (settings.jobs of them, at least one); see ExecuteRun.
void ExecuteRunOnWorkers(const RunPlan& plan, RunObserver& observer, const WorkbookRunner& run,
                         const RunSettings& settings);

} // namespace zarododi
