/*
 * Checks that the command options become execution choices, and that these choices reach both the
 * run settings and the engine settings. Both sets of settings derive from the same
 * ExecutionChoices, so worker count, process reuse and limits must agree between them.
 */
#include "job/ExecutionChoices.h"

#include "engine/EngineSettings.h"

#include <gtest/gtest.h>

using namespace zarododi;

TEST(ExecutionChoices, TheOptionsGiveTheWorkersAndTheDefaultBounds)
{
    struct Case
    {
        int optionWorkers;
        std::size_t workers;
    };
    // A negative count must become 0; converted directly to std::size_t, -2 would be a huge number
    // of workers.
    for (const Case c : {Case{0, 0}, Case{3, 3}, Case{-2, 0}}) {
        Options options;
        options.workers = c.optionWorkers;
        const ExecutionChoices execution = ExecutionChoicesFromOptions(options);
        EXPECT_EQ(execution.workers, c.workers) << c.optionWorkers;
        EXPECT_FALSE(execution.keepGoing);
        EXPECT_EQ(execution.timeoutSeconds, 0);
        EXPECT_EQ(execution.workbooksPerProcess, DefaultWorkbooksPerProcess);
        EXPECT_EQ(execution.processMemoryLimitMiB, DefaultProcessMemoryLimitMiB);
    }
}

TEST(ExecutionChoices, TheRunAndTheEngineFollowTheSameChoices)
{
    struct Case
    {
        std::size_t workers;
        bool reuse;
        std::size_t kept;
    };
    // With 0 workers no process is reused, yet the number kept is still 1.
    for (const Case c : {Case{0, false, 1}, Case{1, true, 1}, Case{4, true, 4}}) {
        ExecutionChoices execution;
        execution.workers = c.workers;
        execution.keepGoing = true;
        execution.timeoutSeconds = 2.5;
        execution.workbooksPerProcess = 7;
        // Zero must arrive at the engine as zero and not be replaced by the default limit.
        execution.processMemoryLimitMiB = 0;
        // True for one of the three cases only, so that both values are seen to pass through.
        execution.freshLibrary = c.workers == 1;

        const RunSettings run = RunSettingsFor(execution);
        EXPECT_EQ(run.jobs, c.workers);
        EXPECT_TRUE(run.keepGoing);
        EXPECT_EQ(run.timeoutSeconds, 2.5);
        EXPECT_EQ(run.stop, nullptr);

        const EngineSettings engine = EngineSettingsFor(execution);
        EXPECT_EQ(engine.reuseProcesses, c.reuse) << c.workers;
        EXPECT_EQ(engine.keptProcesses, c.kept) << c.workers;
        EXPECT_EQ(engine.instancesPerProcess, 7u);
        EXPECT_EQ(engine.memoryLimitMiB, 0u);
        EXPECT_EQ(engine.freshLibrary, c.workers == 1);
    }
}
