#include "automation/libreoffice/AnswerWatchdog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace zarododi::test {
namespace {

using namespace std::chrono_literals;

TEST(AnswerWatchdog, EndsACallThatOutlastsItsBoundAndLeavesAnAnswerAlone)
{
    std::atomic<int> ended{0};
    {
        const lo::AnswerWatchdog watchdog([&] { ++ended; }, 1);
        std::this_thread::sleep_for(1500ms); // a call that does not come back
        EXPECT_TRUE(watchdog.fired());
    }
    EXPECT_EQ(ended, 1);
    const auto started = std::chrono::steady_clock::now();
    {
        const lo::AnswerWatchdog watchdog([&] { ++ended; }, 30);
        EXPECT_FALSE(watchdog.fired()); // a call that came back at once
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s) << "the watchdog goes with the answer";
    EXPECT_EQ(ended, 1);
    EXPECT_THAT(lo::OfficeStoppedAnsweringText(60), ::testing::HasSubstr("ended after 60 s"));
}

} // namespace
} // namespace zarododi::test
