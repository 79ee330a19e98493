// Runs that share a data folder and update the history lists at once lose none of each other's entries.
#include "SettingsTestFolder.h"
#include "job/RunHistory.h"
#include "settings/DataFolder.h"
#include "settings/HistoryLists.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace zarododi;
using ::testing::ElementsAre;

namespace {

// Both the number of writers and the exact length expected of each list afterwards.
constexpr int Runs = 20;

// Gives each run texts of its own, such as "p7", "/in/7" and "/out/7", so that an update
// overwritten by another run shows up as a missing entry.
RunChoices choicesOf(int run)
{
    RunChoices choices;
    choices.parameters = "p" + std::to_string(run);
    choices.source = "/in/" + std::to_string(run);
    choices.target = "/out/" + std::to_string(run);
    return choices;
}

// Each list holds the entry of every run exactly once.
void expectEveryRunListed()
{
    const HistoryLists lists = LoadHistoryLists(GetDataFolder(), true);
    for (const auto* list : {&lists.parameters, &lists.sources, &lists.targets}) {
        EXPECT_EQ(list->size(), static_cast<std::size_t>(Runs));
        // As many distinct entries as entries means no duplicates; together with the length and
        // the search below, each run is listed exactly once.
        EXPECT_EQ(std::set<std::string>(list->begin(), list->end()).size(), list->size());
    }
    for (int run = 0; run < Runs; ++run) {
        const RunChoices choices = choicesOf(run);
        EXPECT_THAT(lists.parameters, ::testing::Contains(choices.parameters));
        EXPECT_THAT(lists.sources, ::testing::Contains(choices.source));
        EXPECT_THAT(lists.targets, ::testing::Contains(choices.target));
    }
}

} // namespace

TEST(HistoryLock, RunsAtOnceInSeparateProcessesLoseNoEntry)
{
    settingstest::ScratchFolder scratch;
    // The pipe is a starting gate: no byte is ever written to it, so a read blocks until the last
    // write end is closed.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int run = 0; run < Runs; ++run) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child inherited a write end of its own. Left open, it would keep the read below
            // from ever seeing the end of the pipe.
            close(gate[1]);
            char c;
            while (read(gate[0], &c, 1) > 0) {
            } // all start together once the gate closes
            try {
                // The child leaves through _exit in either case, so it never returns into the test
                // runner and does not run the destructor of the inherited scratch folder.
                AddRunToHistoryFiles(choicesOf(run));
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        children.push_back(child);
    }
    close(gate[0]);
    // Closing the parent's write end releases the children.
    close(gate[1]);
    for (pid_t child : children) {
        int status = 0;
        // The lists are complete only after every child has ended. A child that caught an
        // exception reports status 1.
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    expectEveryRunListed();
}

// Needed beside the process test because some file locks, such as POSIX record locks, belong to a
// process and do not keep its threads apart.
TEST(HistoryLock, RunsAtOnceOnThreadsLoseNoEntry)
{
    settingstest::ScratchFolder scratch;
    std::vector<std::thread> threads;
    for (int run = 0; run < Runs; ++run)
        threads.emplace_back([run] { AddRunToHistoryFiles(choicesOf(run)); });
    for (auto& thread : threads)
        thread.join();
    expectEveryRunListed();
}

TEST(HistoryLock, TheLatestRunGoesOnTopAndAnEntryIsListedOnce)
{
    settingstest::ScratchFolder scratch;
    for (int run : {0, 1, 2})
        AddRunToHistoryFiles(choicesOf(run));
    // The three runs leave p2, p1, p0. "P0" then replaces "p0" and goes on top, and the unchanged
    // source "/in/0" moves up the same way.
    RunChoices again = choicesOf(0);
    again.parameters = "P0"; // the same entry in other letter case
    AddRunToHistoryFiles(again);
    const HistoryLists lists = LoadHistoryLists(GetDataFolder(), true);
    EXPECT_THAT(lists.parameters, ElementsAre("P0", "p2", "p1"));
    EXPECT_THAT(lists.sources, ElementsAre("/in/0", "/in/2", "/in/1"));
    const HistoryLists fileMode = LoadHistoryLists(GetDataFolder(), false);
    EXPECT_TRUE(fileMode.sources.empty()) << "a folder run leaves the file-mode lists alone";
}
