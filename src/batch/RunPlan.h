#pragma once

#include <string>
#include <vector>

namespace zarododi {

// One workbook of a run.
struct WorkItem
{
    std::string source;
    std::string target;
};

// A validated run: the library path and the workbooks in processing order.
struct RunPlan
{
    std::string libraryPath;
    std::string macro;
    std::string parameters;
    bool folderMode = true;
    std::vector<WorkItem> items;
};

} // namespace zarododi
