#pragma once

#include "batch/RunPlan.h"
#include "job/RunChoices.h"

#include <string>
#include <vector>

namespace zarododi {

// Keeps the entries whose last four characters are ".xls" (enableXls) or "xlsx" (enableXlsx), exactly,
// letter case included; order kept.
void FilterWorkbookExtensions(std::vector<std::string>& files, bool enableXls, bool enableXlsx);

// Validates the choices in the fixed order (RunMessages) and, in folder mode, collects and filters the workbooks
// and maps each to its target path. Raises ValidationError; touches no file.
RunPlan PrepareRun(const RunChoices& choices, const std::string& libraryFolder);

} // namespace zarododi
