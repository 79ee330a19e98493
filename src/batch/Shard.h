#pragma once

#include "batch/RunPlan.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zarododi {

// Share K of N of a run's workbooks: the workbooks whose 0-based position i in the run's list (sorted, and
// the same on every machine that sees the same folders) has i % N == K - 1. The N shares of a list hold each
// workbook exactly once, whatever the timing of their runs.
struct Shard
{
    std::size_t number = 1; // K, from 1 to count
    std::size_t count = 1;  // N
};

// "K/N" with whole numbers 1 <= K <= N; nothing for any other text.
std::optional<Shard> ParseShard(const std::string& text);

// "K/N".
std::string ShardText(const Shard& shard);

// Keeps the items of the share, in their order.
void KeepShard(std::vector<WorkItem>& items, const Shard& shard);

} // namespace zarododi
