#pragma once

#include "batch/RunPlan.h"
#include "batch/RunTerms.h"

namespace zarododi {

// Runs the plan one workbook after another on the calling thread (RunSettings{}).
void ExecuteRun(const RunPlan& plan, RunObserver& observer, const WorkbookRunner& runner = {});

// Runs the plan as the settings say; in folder mode each target's folder is created before its workbook runs.
// Results and failures are reported in source order. Without keepGoing a failure stops the run at that
// workbook with RunFailure: no later workbook is started; later ones that were already running on other
// workers are finished and keep what they saved, but are never reported as processed, and the RunFailure
// counts only the workbooks before the failing one, which keep their results. A workbook whose result replaces
// the source of an earlier workbook starts only once that one has ended.
void ExecuteRun(const RunPlan& plan, RunObserver& observer, const WorkbookRunner& runner, const RunSettings& settings);

} // namespace zarododi
