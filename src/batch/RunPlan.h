#pragma once

#include "automation/MacroArguments.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zarododi {

// One workbook of a run.
struct WorkItem
{
    std::string source;
    std::string target;
};

// A validated run: the library path, the macro and its arguments, and the workbooks in processing order.
struct RunPlan
{
    std::string libraryPath;
    std::string macro;
    std::string parameters;   // as the choices gave it, for the records of the run
    MacroArguments arguments; // the parameter string parsed once: what the macro is passed
    bool folderMode = true;
    std::vector<WorkItem> items;
};

// Takes the FIFOs, devices and sockets out of the plan (IsStreamOrDevice: named like workbooks, but the office would
// wait on them for ever), and returns them in order; a run lists them as skipped, NotRegularFileWords.
std::vector<WorkItem> TakeOutNonRegularFiles(RunPlan& plan);

// For each workbook of the list, the position of the other workbook whose source its result replaces (its
// target is that source, written any way that names the same file); nothing when there is none. A workbook
// saved over itself replaces no other.
std::vector<std::optional<std::size_t>> SourcesReplacedByResults(const std::vector<WorkItem>& items);

} // namespace zarododi
