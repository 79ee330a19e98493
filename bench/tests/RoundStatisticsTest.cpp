#include "RoundStatistics.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace benchrounds;

TEST(RoundStatistics, SpreadOfTimes)
{
    struct Case
    {
        std::vector<double> times;
        double median, min, max;
    };
    const Case cases[] = {
        {{}, 0, 0, 0},
        {{2.5}, 2.5, 2.5, 2.5},
        {{3, 1, 2}, 2, 1, 3},           // unsorted, odd count: the middle one
        {{4, 1, 3, 2}, 2.5, 1, 4},      // even count: the mean of the middle two
        {{9, 1, 1, 1, 100}, 1, 1, 100}, // an outlier moves the spread, not the median
        {{0.2, 0.2, 0.3, 0.1}, 0.2, 0.1, 0.3},
    };
    for (const auto& c : cases) {
        const Spread spread = SpreadOf(c.times);
        EXPECT_DOUBLE_EQ(spread.median, c.median) << testing::PrintToString(c.times);
        EXPECT_DOUBLE_EQ(spread.min, c.min) << testing::PrintToString(c.times);
        EXPECT_DOUBLE_EQ(spread.max, c.max) << testing::PrintToString(c.times);
    }
}

// Over as many rounds as there are contenders, each contender runs once at every position, and every round
// runs each contender exactly once.
TEST(RoundStatistics, RotatedOrderPutsEveryContenderAtEveryPosition)
{
    for (std::size_t count : {1u, 2u, 5u, 8u}) {
        std::vector<std::vector<int>> timesAtPosition(count, std::vector<int>(count, 0));
        for (std::size_t round = 0; round < count; ++round) {
            const auto order = RotatedOrder(count, round);
            ASSERT_EQ(order.size(), count);
            auto sorted = order;
            std::sort(sorted.begin(), sorted.end());
            for (std::size_t i = 0; i < count; ++i)
                EXPECT_EQ(sorted[i], i) << "round " << round << " of " << count;
            for (std::size_t position = 0; position < count; ++position)
                ++timesAtPosition[order[position]][position];
        }
        for (const auto& positions : timesAtPosition)
            for (int times : positions)
                EXPECT_EQ(times, 1) << count << " contenders";
    }
    EXPECT_EQ(RotatedOrder(3, 1), (std::vector<std::size_t>{1, 2, 0}));
}
