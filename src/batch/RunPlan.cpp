/*
 * Works out how the workbooks of a plan affect each other's files, and takes out sources that are
 * not regular files.
 */
#include "batch/RunPlan.h"

#include "core/PathRules.h"
#include "core/WholeFile.h"

#include <unordered_map>

namespace zarododi {

std::vector<std::optional<std::size_t>> SourcesReplacedByResults(const std::vector<WorkItem>& items)
{
    // Keyed by PathKey, so different spellings of a path can meet; emplace keeps the first
    // position when a source occurs twice.
    std::unordered_map<std::string, std::size_t> sourceIndex;
    for (std::size_t i = 0; i < items.size(); ++i)
        sourceIndex.emplace(PathKey(items[i].source), i);
    std::vector<std::optional<std::size_t>> replaced(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        // With a->b at 0 and b->c at 1, replaced[0] is 1 and replaced[1] stays empty.
        const auto found = sourceIndex.find(PathKey(items[i].target));
        if (found != sourceIndex.end() && found->second != i)
            replaced[i] = found->second;
    }
    return replaced;
}

std::vector<WorkItem> TakeOutNonRegularFiles(RunPlan& plan)
{
    std::vector<WorkItem> taken;
    std::erase_if(plan.items, [&](const WorkItem& item) {
        if (!IsStreamOrDevice(item.source))
            return false;
        taken.push_back(item);
        return true;
    });
    return taken;
}

} // namespace zarododi
