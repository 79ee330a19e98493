#include "batch/RunPlan.h"

#include "core/PathRules.h"

#include <filesystem>
#include <unordered_map>

namespace zarododi {

std::vector<std::optional<std::size_t>> SourcesReplacedByResults(const std::vector<WorkItem>& items)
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

std::vector<WorkItem> TakeOutNonRegularFiles(RunPlan& plan)
{
    std::vector<WorkItem> taken;
    std::erase_if(plan.items, [&](const WorkItem& item) {
        std::error_code error;
        const auto status = std::filesystem::status(PathFromUtf8(item.source), error);
        if (error || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status))
            return false;
        taken.push_back(item);
        return true;
    });
    return taken;
}

} // namespace zarododi
