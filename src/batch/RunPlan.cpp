#include "batch/RunPlan.h"

#include "core/PathRules.h"

#include <unordered_map>

namespace zarododi {

std::vector<std::optional<std::size_t>> ReplacedSources(const std::vector<WorkItem>& items)
{
    std::unordered_map<std::string, std::size_t> sourceIndex;
    for (std::size_t i = 0; i < items.size(); ++i)
        sourceIndex.emplace(PathKey(items[i].source), i);
    std::vector<std::optional<std::size_t>> replaced(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto found = sourceIndex.find(PathKey(items[i].target));
        if (found != sourceIndex.end() && found->second != i)
            replaced[i] = found->second;
    }
    return replaced;
}

} // namespace zarododi
