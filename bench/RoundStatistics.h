#pragma once

// What the benchmark makes of the times of a contender over several rounds, and the order the contenders run
// in each round.

#include <cstddef>
#include <vector>

namespace benchrounds {

struct Spread
{
    double median = 0;
    double min = 0;
    double max = 0;
};

// Median (the mean of the middle two for an even count), least and greatest of the times; all 0 for none.
Spread SpreadOf(std::vector<double> times);

// The contenders 0..count-1 in the order round `round` runs them: rotated by one place each round, so that
// every contender runs at every position equally often over `count` rounds.
std::vector<std::size_t> RotatedOrder(std::size_t count, std::size_t round);

} // namespace benchrounds
