/*
 * Parses a share written as "K/N", writes it back, and cuts a list of workbooks down to that
 * share.
 */
#include "batch/Shard.h"

#include <charconv>

namespace zarododi {

namespace {

// A whole decimal number of at least 1, digits only.
std::optional<std::size_t> positiveNumber(const std::string& text)
{
    std::size_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // Refuses "", "3x" (stops before the end), "+3" and " 3" (no digit first), "0", and numbers
    // too large for size_t.
    if (text.empty() || error != std::errc() || stop != end || value == 0)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<Shard> ParseShard(const std::string& text)
{
    const auto slash = text.find('/');
    if (slash == std::string::npos)
        return std::nullopt;
    const auto number = positiveNumber(text.substr(0, slash));
    // Splitting at the first slash leaves "3/4" as the count of "2/3/4", which is refused.
    const auto count = positiveNumber(text.substr(slash + 1));
    if (!number || !count || *number > *count)
        return std::nullopt;
    return Shard{*number, *count};
}

std::string ShardText(const Shard& shard)
{
    return std::to_string(shard.number) + "/" + std::to_string(shard.count);
}

void KeepShard(std::vector<WorkItem>& items, const Shard& shard)
{
    std::vector<WorkItem> kept;
    kept.reserve(items.size() / shard.count + 1);
    // Needs number and count of at least 1, as ParseShard ensures. Share 2/3 of 7 items keeps
    // positions 1 and 4.
    for (std::size_t i = shard.number - 1; i < items.size(); i += shard.count)
        kept.push_back(std::move(items[i]));
    items = std::move(kept);
}

} // namespace zarododi
