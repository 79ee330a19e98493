/*
 * Reduces timings to order statistics and computes rotated run orders, keeping no state between
 * calls.
 */
#include "RoundStatistics.h"

#include <algorithm>

namespace benchrounds {

Spread SpreadOf(std::vector<double> times)
{
    if (times.empty())
        return {};
    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    // Sorted times 1, 2, 3, 4 give middle = 2, so the median is (2 + 3) / 2 = 2.5.
    const double median = times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    return {median, times.front(), times.back()};
}

std::vector<std::size_t> RotatedOrder(std::size_t count, std::size_t round)
{
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < count; ++i)
        order.push_back((i + round) % count);
    return order;
}

} // namespace benchrounds
