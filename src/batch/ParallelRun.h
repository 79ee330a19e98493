#pragma once

#include "batch/RunJob.h"

#include <string>

namespace zarododi {

// The key under which a path is compared with the sources of a plan: the file's absolute path in one spelling,
// letter case folded where the file system ignores it.
std::string PathKey(const std::string& path);

// In folder mode, creates the folder of the item's target with its missing parents. A folder that cannot be
// made is not reported here: saving the result into it fails then.
void MakeTargetFolder(const RunPlan& plan, const WorkItem& item);

// ExecuteRun on worker threads (settings.jobs of them, at least one); see ExecuteRun.
void ExecuteRunOnWorkers(const RunPlan& plan, RunObserver& observer, const WorkbookRunner& run,
                         const RunSettings& settings);

} // namespace zarododi
