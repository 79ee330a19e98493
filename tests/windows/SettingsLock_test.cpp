// The settings lock on Windows (LockFileEx): updates of the history lists on threads at once lose no entry.
#include "settings/HistoryLists.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

using namespace zarododi;
namespace fs = std::filesystem;

TEST(SettingsLock, UpdatesAtOnceLoseNoEntry)
{
    const test::ScratchFolder scratch("zarododi-lock");
    const std::string data = scratch.root().string() + "\\";
    constexpr int Updates = 20;
    std::vector<std::thread> threads;
    // Each thread captures its own i by value, since the loop goes on changing it; the rest is by
    // reference, which holds because all threads are joined before the test ends.
    for (int i = 0; i < Updates; ++i)
        threads.emplace_back([&, i] {
            UpdateHistoryLists(data, true, [&](HistoryLists& lists) {
                lists.sources.insert(lists.sources.begin(), "C:\\In\\" + std::to_string(i));
            });
        });
    for (auto& thread : threads)
        thread.join();
    const HistoryLists lists = LoadHistoryLists(data, true);
    // The entries differ by their number, so an update overwritten by another thread would leave
    // fewer than 20 distinct ones.
    EXPECT_EQ(std::set<std::string>(lists.sources.begin(), lists.sources.end()).size(),
              static_cast<std::size_t>(Updates));
}
