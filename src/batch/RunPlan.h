#pragma once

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

// A validated run: the library path and the workbooks in processing order.
struct RunPlan
{
    std::string libraryPath;
    std::string macro;
    std::string parameters;
    bool folderMode = true;
    std::vector<WorkItem> items;
};

// Why a file of a folder run is skipped: its name says workbook, but it is a FIFO, device or socket, which the
// office would wait on for ever.
inline constexpr const char* NotRegularFileMessage = "not a regular file (a FIFO, device or socket), not a workbook";

// Takes the files that are not regular files (NotRegularFileMessage) out of the plan, and returns them in order.
std::vector<WorkItem> TakeOutNonRegularFiles(RunPlan& plan);

// For each workbook of the list, the position of the other workbook whose source its result replaces (its
// target is that source, written any way that names the same file); nothing when there is none. A workbook
// saved over itself replaces no other.
std::vector<std::optional<std::size_t>> SourcesReplacedByResults(const std::vector<WorkItem>& items);

} // namespace zarododi
