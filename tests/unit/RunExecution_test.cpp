// Executing a plan, on the calling thread or on worker threads: reporting in source order on the calling thread,
// target folders, stopping at a failure, going on past failures, time limits, stop requests and the order of
// workbooks whose results replace other sources.
#include "automation/AutomationFactory.h"
#include "batch/RunExecution.h"
#include "core/Error.h"
#include "core/PathRules.h"
#include "unit/FakeEngine.h"
#include "unit/SettingsTestFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

using namespace zarododi;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace std::chrono_literals;

namespace {

// Records what a run shows, and on which thread.
struct Recorder : RunObserver
{
    std::vector<std::string> events;
    std::set<std::thread::id> threads;
    // Counted apart from the events, because the number of idle calls depends on timing and would
    // upset the exact comparisons of events.
    int idles = 0;

    // Takes no lock, so it relies on the observer being called from one thread at a time. The
    // thread ids it gathers let a test check which thread that was.
    void note(std::string event)
    {
        threads.insert(std::this_thread::get_id());
        events.push_back(std::move(event));
    }
    void runStarted(std::size_t total) override { note("started " + std::to_string(total)); }
    void workbookStarted(std::size_t index, const WorkItem&) override { note("begin " + std::to_string(index)); }
    void workbookFinished(std::size_t index, const WorkItem&, const std::string&) override
    {
        note("end " + std::to_string(index));
    }
    void workbookFailed(std::size_t index, const WorkItem&, const std::string& message) override
    {
        note("failed " + std::to_string(index) + " " + message);
    }
    void idle() override
    {
        threads.insert(std::this_thread::get_id());
        ++idles;
    }
    // How each workbook ended: "done", "failed <message>", "interrupted <message>"; one entry per call.
    std::multimap<std::size_t, std::string> endings;
    void workbookEnded(std::size_t index, const WorkItem&, const WorkbookOutcome& outcome) override
    {
        threads.insert(std::this_thread::get_id());
        // A status without a message stays a bare word, so a workbook that ended well with nothing
        // to say compares equal to "done".
        std::string text = StatusWord(outcome.status);
        if (!outcome.message.empty())
            text += " " + outcome.message;
        // The multimap keeps a second entry for the same index, so a workbook reported ended twice
        // shows up when a test counts its entries; a map would hide it.
        endings.emplace(index, text);
    }

    // The events other than "begin", whose order is the order in which results are reported.
    std::vector<std::string> results() const
    {
        // With several workers a "begin" can fall at varying places among the ends, so exact
        // comparisons leave it out. Searching backwards from position 0 matches only a prefix.
        std::vector<std::string> r;
        std::copy_if(events.begin(), events.end(), std::back_inserter(r),
                     [](const std::string& e) { return e.rfind("begin", 0) != 0; });
        return r;
    }
};

// Fills in the library, macro and single argument that the runners receive. The tests rely on
// these values: the argument Variant(1) appears as "1" in the texts they expect.
RunPlan planWith(bool folderMode, std::vector<WorkItem> items)
{
    RunPlan plan;
    plan.libraryPath = "/lib/L.xlsm";
    plan.macro = "M";
    plan.parameters = "1";
    plan.arguments = {Variant(1)};
    plan.folderMode = folderMode;
    plan.items = std::move(items);
    return plan;
}

// Workbooks /in/0.xls to /in/<count-1>.xls, in file mode.
RunPlan planOf(std::size_t count)
{
    std::vector<WorkItem> items;
    for (std::size_t i = 0; i < count; ++i)
        items.push_back({"/in/" + std::to_string(i) + ".xls", "/out/" + std::to_string(i) + ".xls"});
    return planWith(false, std::move(items));
}

// Skips the four characters of "/in/" and reads digits up to the dot, so "/in/12.xls" gives 12. It
// suits the sources made by planOf only: a name such as "/in/a.xls" has no digits there and makes
// stoul throw.
std::size_t indexOf(const std::string& source)
{
    return std::stoul(source.substr(4));
}

// Lets runners wait for one another across threads. A wait gives up after a while, so that a fault shows as a
// failed expectation instead of a hung test.
class Signals
{
public:
    // A raised name stays raised for the life of the object, so a thread that starts to wait after
    // the signal passes at once. For the same reason, a test that repeats a scenario needs a new
    // object for each round.
    void raise(const std::string& name)
    {
        {
            std::lock_guard lock(mutex_);
            raised_.insert(name);
        }
        // Waiting threads may want different names, so all are woken and each checks its own;
        // waking a single one could pick a thread that goes back to waiting.
        changed_.notify_all();
    }
    bool await(const std::string& name, std::chrono::milliseconds limit = 10s)
    {
        std::unique_lock lock(mutex_);
        // The condition is checked under the lock before and after each wake, so neither an early
        // signal nor a spurious wake matters. The result is false only if the name is still
        // missing when the limit has passed.
        return changed_.wait_for(lock, limit, [&] { return raised_.count(name) > 0; });
    }
    // Looks without waiting, for a test that must know whether something had already happened at
    // this moment.
    bool raised(const std::string& name)
    {
        std::lock_guard lock(mutex_);
        return raised_.count(name) > 0;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::string> raised_;
};

// With the defaults a run stops at its first failure and has no time limit. Zero jobs means no
// workers beside the calling thread, except where a time limit or a stop request needs one.
RunSettings settings(std::size_t jobs, bool keepGoing = false, double timeoutSeconds = 0)
{
    RunSettings s;
    s.jobs = jobs;
    s.keepGoing = keepGoing;
    s.timeoutSeconds = timeoutSeconds;
    return s;
}

} // namespace

// The runner looks for the target's folder at the moment it is called, so the folder must exist
// before the workbook runs, not merely by the end of the run. The second target needs two nested
// folders, x and y.
TEST(ExecuteRun, FolderModeCreatesEachTargetFolderBeforeItsWorkbook)
{
    settingstest::ScratchFolder scratch;
    const std::string out = scratch.folder() + "out/";
    const RunPlan plan = planWith(true, {{"/in/a.xls", out + "a.xls"}, {"/in/x/y/b.xlsx", out + "x/y/b.xlsx"}});
    Recorder recorder;
    std::vector<std::string> runs;

    ExecuteRun(plan, recorder,
               [&](const std::string& source, const std::string& target, const std::string& library,
                   const std::string& macro, const MacroArgumentList& arguments) {
                   // The scratch folder's path differs from run to run, so it is cut from the
                   // target to leave a fixed text such as "out/a.xls".
                   runs.push_back(source + " > " + target.substr(scratch.folder().size()) + " " + library + " " +
                                  macro + " " + arguments.at(0).toString() +
                                  (FolderExists(DirectoryPart(target)) ? " (folder)" : ""));
               });

    EXPECT_THAT(runs, ElementsAre("/in/a.xls > out/a.xls /lib/L.xlsm M 1 (folder)",
                                  "/in/x/y/b.xlsx > out/x/y/b.xlsx /lib/L.xlsm M 1 (folder)"));
    EXPECT_THAT(recorder.events, ElementsAre("started 2", "begin 0", "end 0", "begin 1", "end 1"));
}

// What the engine says of a result becomes the message of that done workbook, with any number of workers.
TEST(ExecuteRun, TheEnginesNoteOnAResultIsTheMessageOfItsDoneWorkbook)
{
    for (const std::size_t jobs : {0, 1, 3}) {
        Recorder recorder;
        ExecuteRun(
            planOf(3), recorder,
            [](const std::string& source, auto&&...) {
                // Only the source "/in/1.xls" contains a 1. The empty text returned for the others
                // means no note, so their endings are a plain "done".
                return source.find("1") != std::string::npos ? std::string("kept the office's code") : std::string();
            },
            settings(jobs));
        EXPECT_THAT(recorder.endings,
                    ElementsAre(std::pair<const std::size_t, std::string>(0, "done"),
                                std::pair<const std::size_t, std::string>(1, "done kept the office's code"),
                                std::pair<const std::size_t, std::string>(2, "done")))
            << jobs;
    }
}

// The runner writes nothing, so a folder found afterwards could only come from ExecuteRun. The
// missing folder must not keep the runner from being called either.
TEST(ExecuteRun, FileModeCreatesNoFolder)
{
    settingstest::ScratchFolder scratch;
    const RunPlan plan = planWith(false, {{"/in/a.xls", scratch.folder() + "missing/a.xls"}});
    Recorder recorder;
    int runs = 0;
    ExecuteRun(plan, recorder, [&](auto&&...) { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(std::filesystem::exists(scratch.folder() + "missing"));
}

// The observer is still told that a run of zero workbooks started, and the call returns without
// throwing, with or without workers.
TEST(ExecuteRun, EmptyPlanIsNoFailure)
{
    for (const std::size_t jobs : {0u, 2u}) {
        Recorder recorder;
        int runs = 0;
        ExecuteRun(
            planWith(true, {}), recorder, [&](auto&&...) { ++runs; }, settings(jobs));
        EXPECT_EQ(runs, 0);
        EXPECT_THAT(recorder.events, ElementsAre("started 0")) << jobs;
    }
}

TEST(ExecuteRun, WithoutARunnerTheMacroIsAppliedThroughTheEngine)
{
    fake::InstalledFakeEngine engine;
    fake::FakeWorkbook library;
    // The macro takes one parameter, to match the single argument that planWith puts in the plan.
    library.modules.push_back({"Module1", 1, "Sub M(a)\r\nEnd Sub"});
    engine.addFile("/lib/L.xlsm", library);
    engine.addFile("/in/a.xls");
    Recorder recorder;

    ExecuteRun(planWith(false, {{"/in/a.xls", "/out/a.xls"}}), recorder);

    // The engine is asked for the macro by the library's file name without its folder, followed by
    // the argument's value.
    EXPECT_THAT(engine.log(), ::testing::Contains("call Run L.xlsm!M 1"));
    ASSERT_EQ(engine.saves().size(), 1u);
    EXPECT_EQ(engine.saves()[0].target, "/out/a.xls");
}

// Without workers the calling thread runs each workbook between its reports, so a front end shows a workbook as
// started while it runs and as finished before the next starts. A time limit or a stop request needs the calling
// thread to watch the worker: the worker is then a thread of its own.
TEST(ExecuteRun, WithoutWorkersTheCallingThreadRunsTheWorkbooksBetweenTheirReports)
{
    // No stop is ever requested here: handing over the pointer is enough to move the workbooks to
    // a thread of their own.
    StopRequest stop;
    struct Case
    {
        const char* what;
        std::size_t jobs;
        double timeoutSeconds;
        const StopRequest* stop;
        bool onCallingThread;
    };
    const Case cases[] = {
        {"no workers", 0, 0, nullptr, true},
        {"no workers, a time limit", 0, 60, nullptr, false},
        {"no workers, a stop request to watch", 0, 0, &stop, false},
        {"one worker", 1, 0, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunSettings s = settings(c.jobs, false, c.timeoutSeconds);
        s.stop = c.stop;
        Recorder recorder;
        std::vector<std::vector<std::string>> seenBefore; // what the observer had been told when each one ran
        std::set<std::thread::id> runners;
        const std::thread::id caller = std::this_thread::get_id();
        ExecuteRun(
            planOf(3), recorder,
            [&](auto&&...) {
                runners.insert(std::this_thread::get_id());
                // The events are read on the calling thread only. From a worker this would race
                // with the observer, which may be adding to them at the same time.
                if (std::this_thread::get_id() == caller)
                    seenBefore.push_back(recorder.events);
            },
            s);
        // The order is the same in all four cases: a single thread runs the workbooks one by one,
        // so each start and finish pair is complete before the next start.
        EXPECT_THAT(recorder.events,
                    ElementsAre("started 3", "begin 0", "end 0", "begin 1", "end 1", "begin 2", "end 2"));
        // One thread must serve all three workbooks, also when it is being watched. The check
        // stops the test here if it fails, since the next line reads the first element of the set.
        ASSERT_EQ(runners.size(), 1u);
        EXPECT_EQ(*runners.begin() == caller, c.onCallingThread);
        if (c.onCallingThread) {
            EXPECT_THAT(seenBefore,
                        ElementsAre(ElementsAre("started 3", "begin 0"),
                                    ElementsAre("started 3", "begin 0", "end 0", "begin 1"),
                                    ElementsAre("started 3", "begin 0", "end 0", "begin 1", "end 1", "begin 2")));
        }
    }
}

// Four workers take workbooks 0 to 3, and 0 holds its worker until the other three have signalled.
// Their results are ready first and have to be held back until 0 has been reported.
TEST(ExecuteRun, ReportsInSourceOrderOnTheCallingThreadWhateverOrderWorkersFinishIn)
{
    Signals signals;
    Recorder recorder;
    std::set<std::thread::id> workerThreads;
    std::mutex mutex;
    // Workbook 0 ends last: only after 1, 2 and 3, which run beside it, have ended.
    ExecuteRun(
        planOf(6), recorder,
        [&](const std::string& source, auto&&...) {
            {
                // Several workers run this at once, and the set has no protection of its own.
                std::lock_guard lock(mutex);
                workerThreads.insert(std::this_thread::get_id());
            }
            const std::size_t i = indexOf(source);
            if (i == 0) {
                EXPECT_TRUE(signals.await("1") && signals.await("2") && signals.await("3"));
            }
            signals.raise(std::to_string(i));
        },
        settings(4));

    EXPECT_THAT(recorder.results(), ElementsAre("started 6", "end 0", "end 1", "end 2", "end 3", "end 4", "end 5"));
    // The exact place of a "begin" among the ends is left open. What must hold is that each
    // workbook starts before it ends and that the starts come in source order.
    for (std::size_t i = 0; i < 6; ++i) {
        const auto begin = std::find(recorder.events.begin(), recorder.events.end(), "begin " + std::to_string(i));
        const auto end = std::find(recorder.events.begin(), recorder.events.end(), "end " + std::to_string(i));
        EXPECT_LT(begin, end) << i;
        if (i > 0) {
            EXPECT_LT(std::find(recorder.events.begin(), recorder.events.end(), "begin " + std::to_string(i - 1)),
                      begin);
        }
    }
    EXPECT_THAT(recorder.threads, ElementsAre(std::this_thread::get_id()));
    // While workbook 0 holds up the reports, the calling thread has nothing to show and must call
    // idle, which lets a front end stay responsive.
    EXPECT_GT(recorder.idles, 0);
    EXPECT_GE(workerThreads.size(), 2u); // workbook 0 held one worker while others ran 1 to 3
    EXPECT_EQ(workerThreads.count(std::this_thread::get_id()), 0u);
}

TEST(ExecuteRun, OneWorkerStopsAtTheFirstFailureNamingTheWorkbookAndTheCountDone)
{
    // The three kinds of exception a runner can raise: the program's own error, one from the
    // standard library, and a value that is no std::exception and so carries no message.
    const std::vector<std::function<void()>> failures = {
        [] { throw Error("Cannot run the macro"); },
        [] {
            throw std::filesystem::filesystem_error("cannot write", std::make_error_code(std::errc::permission_denied));
        },
        [] { throw 42; },
    };
    for (const std::size_t jobs : {0u, 1u}) {
        for (std::size_t f = 0; f < failures.size(); ++f) {
            SCOPED_TRACE(std::to_string(jobs) + " jobs, failure " + std::to_string(f));
            std::string expected = "The workbook ended with an unknown error";
            try {
                // Throws once outside the run to learn the message, because the text of a
                // filesystem_error depends on the platform. The thrown 42 offers none, so the
                // general text set above stays expected.
                failures[f]();
            } catch (const std::exception& e) {
                expected = e.what();
            } catch (...) {
            }
            Recorder recorder;
            std::vector<std::size_t> runs;
            try {
                ExecuteRun(
                    planOf(4), recorder,
                    [&](const std::string& source, auto&&...) {
                        runs.push_back(indexOf(source));
                        if (runs.back() == 1)
                            failures[f]();
                    },
                    settings(jobs));
                ADD_FAILURE() << "no failure";
            } catch (const RunFailure& e) {
                EXPECT_EQ(e.what(), expected);
                EXPECT_EQ(e.item().source, "/in/1.xls");
                EXPECT_EQ(e.item().target, "/out/1.xls");
                // Only workbook 0 was done before the failure, and workbooks 2 and 3 must not have
                // run at all.
                EXPECT_EQ(e.done(), 1u);
                ASSERT_EQ(e.failures().size(), 1u);
                EXPECT_EQ(e.failures()[0].index, 1u);
            }
            EXPECT_THAT(runs, ElementsAre(0u, 1u));
            // There is no "failed 1" here: when a failure stops the run it reaches the caller as
            // the exception, while workbookFailed is used when the run goes on.
            EXPECT_THAT(recorder.events, ElementsAre("started 4", "begin 0", "end 0", "begin 1"));
        }
    }
}

// Workbook 3 ends, then 2 fails, then 1 fails. Although 2 failed earlier, the exception must name
// 1, so a result may be judged only once the workbooks before it in the plan have ended.
TEST(ExecuteRun, TheFirstFailureInSourceOrderStopsTheRunAndLaterResultsAreNotReported)
{
    // Workbook 2 fails first in time, workbook 1 after it; workbook 3 succeeds while 1 still runs.
    Signals signals;
    Recorder recorder;
    try {
        ExecuteRun(
            planOf(8), recorder,
            [&](const std::string& source, auto&&...) {
                const std::size_t i = indexOf(source);
                if (i == 1) {
                    EXPECT_TRUE(signals.await("2 failed"));
                    throw Error("first in order");
                }
                if (i == 2) {
                    EXPECT_TRUE(signals.await("3 done"));
                    // Raised just before the throw, since nothing after it would run. Workbook 1
                    // waits for this signal and therefore fails later.
                    signals.raise("2 failed");
                    throw Error("first in time");
                }
                if (i == 3)
                    signals.raise("3 done");
            },
            settings(4));
        ADD_FAILURE() << "no failure";
    } catch (const RunFailure& e) {
        EXPECT_STREQ(e.what(), "first in order");
        EXPECT_EQ(e.item().source, "/in/1.xls");
        // Workbook 3 succeeded too, but it comes after the failure in source order and is not
        // counted.
        EXPECT_EQ(e.done(), 1u);
    }
    EXPECT_THAT(recorder.results(), ElementsAre("started 8", "end 0"));
}

// Workbooks 1 and 4 of six fail, which leaves four done. The exception carries the message and
// item of the first failure in source order, and its list holds both.
TEST(ExecuteRun, KeepGoingRunsEveryWorkbookAndRaisesTheFailuresInSourceOrder)
{
    for (const std::size_t jobs : {0u, 1u, 3u}) {
        SCOPED_TRACE(jobs);
        Recorder recorder;
        std::mutex mutex;
        std::set<std::size_t> runs;
        try {
            ExecuteRun(
                planOf(6), recorder,
                [&](const std::string& source, auto&&...) {
                    const std::size_t i = indexOf(source);
                    {
                        std::lock_guard lock(mutex);
                        runs.insert(i);
                    }
                    if (i == 1 || i == 4)
                        throw Error("bad " + std::to_string(i));
                },
                settings(jobs, true));
            ADD_FAILURE() << "no failure";
        } catch (const RunFailure& e) {
            EXPECT_STREQ(e.what(), "bad 1");
            EXPECT_EQ(e.item().source, "/in/1.xls");
            EXPECT_EQ(e.done(), 4u);
            ASSERT_EQ(e.failures().size(), 2u);
            EXPECT_EQ(e.failures()[0].index, 1u);
            EXPECT_EQ(e.failures()[1].index, 4u);
            EXPECT_EQ(e.failures()[1].item.source, "/in/4.xls");
            EXPECT_EQ(e.failures()[1].message, "bad 4");
        }
        EXPECT_EQ(runs.size(), 6u);
        // Each failure is reported at its own place between the finished workbooks, with any
        // number of workers.
        EXPECT_THAT(recorder.results(),
                    ElementsAre("started 6", "end 0", "failed 1 bad 1", "end 2", "end 3", "failed 4 bad 4", "end 5"));
    }
}

TEST(ExecuteRun, AWorkbookOverItsTimeIsAbortedOnItsThreadAndFails)
{
    // The engine's abort: the hung workbook's wait ends, as an office call ends when its process is killed.
    auto signals = std::make_unique<Signals>();
    std::mutex mutex;
    std::vector<std::thread::id> aborted;
    std::thread::id hungOn;
    // The handler refers to this test's local variables, so the previous one is kept and put back
    // at the end of the test.
    const AutomationAbort previous = SetAutomationAbort([&](std::thread::id thread) {
        {
            std::lock_guard lock(mutex);
            aborted.push_back(thread);
        }
        signals->raise("aborted");
    });

    for (const std::size_t jobs : {0u, 2u}) {
        SCOPED_TRACE(jobs);
        Recorder recorder;
        {
            std::lock_guard lock(mutex);
            aborted.clear();
            // Signals stay raised, so without a new object the abort of the first round would
            // release the hung workbook of the second round at once, before its time limit.
            signals = std::make_unique<Signals>();
        }
        try {
            ExecuteRun(
                planOf(3), recorder,
                [&](const std::string& source, auto&&...) {
                    if (indexOf(source) != 1)
                        return;
                    {
                        std::lock_guard lock(mutex);
                        // Noted before the wait begins, so that the thread given to the abort can
                        // be compared with the one that hung.
                        hungOn = std::this_thread::get_id();
                    }
                    // The wait allows 60 seconds against a time limit of 0.2, so it is the abort
                    // that ends it and not the wait's own limit.
                    EXPECT_TRUE(signals->await("aborted", 60s));
                    throw Error("The office process ended unexpectedly");
                },
                settings(jobs, true, 0.2));
            ADD_FAILURE() << "no failure";
        } catch (const RunFailure& e) {
            // The runner itself failed with the office error, but that is only a result of the
            // abort. The report must give the time limit as the cause.
            EXPECT_EQ(e.what(), TimeoutMessage(0.2));
            EXPECT_EQ(e.item().source, "/in/1.xls");
            EXPECT_EQ(e.failures().size(), 1u);
        }
        // Keep-going is on, so the run passes the timed-out workbook and still finishes workbook
        // 2.
        EXPECT_THAT(recorder.results(), ElementsAre("started 3", "end 0", "failed 1 " + TimeoutMessage(0.2), "end 2"));
        std::lock_guard lock(mutex);
        // The abort may be called more than once, but only for the hung thread. This matcher also
        // accepts an empty list, hence the separate check that there was an abort.
        EXPECT_THAT(aborted, ::testing::Each(hungOn));
        EXPECT_FALSE(aborted.empty());
    }
    SetAutomationAbort(previous);
}

// The second workbook's result overwrites /in/b.xls, the source of the first. Run too early, it
// would make the first read a result in place of its source. The third depends on neither and may
// run beside the first.
TEST(ExecuteRun, AWorkbookWhoseResultReplacesAnEarlierSourceWaitsForThatOne)
{
    RunPlan plan = planOf(0);
    plan.items = {{"/in/b.xls", "/out/b.xls"}, {"/in/a.xls", "/in/b.xls"}, {"/in/c.xls", "/out/c.xls"}};
    Signals signals;
    bool overlapped = false;
    Recorder recorder;
    ExecuteRun(
        plan, recorder,
        [&](const std::string& source, auto&&...) {
            if (source == "/in/b.xls") {
                // Gives the other workers every chance to start /in/a.xls meanwhile.
                signals.await("c started");
                // Running out the 300 ms is the expected course: await then returns false, meaning
                // /in/a.xls did not start while /in/b.xls was being worked on.
                overlapped = signals.await("a started", 300ms);
                signals.raise("b done");
            } else if (source == "/in/a.xls") {
                signals.raise("a started");
                // Checks without waiting, because the first workbook must already have ended when
                // this one starts.
                EXPECT_TRUE(signals.raised("b done"));
            } else {
                signals.raise("c started");
            }
        },
        settings(3));
    EXPECT_FALSE(overlapped);
    EXPECT_THAT(recorder.results(), ElementsAre("started 3", "end 0", "end 1", "end 2"));
}

TEST(ExecuteRun, AFailingObserverEndsTheRunAfterTheWorkersHaveStopped)
{
    struct Throwing : RunObserver
    {
        void workbookFinished(std::size_t, const WorkItem&, const std::string&) override
        {
            throw std::runtime_error("window gone");
        }
    } observer;
    // Counts the runners now at work. The runner uses local variables by reference, so no worker
    // may still be inside it when ExecuteRun returns, even by an exception.
    std::atomic<int> running{0};
    // The observer raises at the first finished workbook, with most of the twenty still to come.
    // Its own exception must reach the caller, not a RunFailure.
    EXPECT_THROW(ExecuteRun(
                     planOf(20), observer,
                     [&](auto&&...) {
                         ++running;
                         std::this_thread::sleep_for(1ms);
                         --running;
                     },
                     settings(4)),
                 std::runtime_error);
    EXPECT_EQ(running.load(), 0);
}

// Stop requests: the reporting thread polls them; the workbooks under way finish (or are aborted), none starts
// after them, and every workbook of the plan is reported ended exactly once.
TEST(ExecuteRun, AStopRequestFinishesOrAbandonsTheWorkbooksUnderWayAndStartsNoOther)
{
    auto signals = std::make_unique<Signals>();
    std::mutex mutex;
    std::vector<std::thread::id> aborted;
    const AutomationAbort previous = SetAutomationAbort([&](std::thread::id thread) {
        {
            std::lock_guard lock(mutex);
            aborted.push_back(thread);
        }
        signals->raise("aborted");
    });
    struct Case
    {
        std::size_t jobs;
        StopLevel level;
    };
    for (const Case c : {Case{0, StopLevel::Finish}, Case{2, StopLevel::Finish}, Case{0, StopLevel::Abandon},
                         Case{3, StopLevel::Abandon}}) {
        SCOPED_TRACE(std::to_string(c.jobs) + " jobs, level " + std::to_string(static_cast<int>(c.level)));
        signals = std::make_unique<Signals>();
        aborted.clear();
        // Zero jobs still means one workbook at a time, here on a watched thread, so the numbers
        // under way for 0, 2 and 3 jobs are 1, 2 and 3.
        const std::size_t underWay = std::max<std::size_t>(c.jobs, 1);
        StopRequest stop;
        RunSettings s = settings(c.jobs);
        s.stop = &stop;
        std::set<std::size_t> runs;
        std::set<std::thread::id> runners;
        // Waits until every worker is busy before asking for the stop, which makes the set of
        // started workbooks exact instead of a matter of timing.
        std::thread controller([&] {
            for (std::size_t i = 0; i < underWay; ++i)
                EXPECT_TRUE(signals->await("running " + std::to_string(i)));
            // The request must come before the signal. The other way round, a released workbook
            // could end and its worker start another one before the stop was asked for.
            stop.request(c.level);
            signals->raise("stop requested");
        });
        Recorder recorder;
        EXPECT_THROW(ExecuteRun(
                         planOf(7), recorder,
                         [&](const std::string& source, auto&&...) {
                             const std::size_t i = indexOf(source);
                             {
                                 std::lock_guard lock(mutex);
                                 runs.insert(i);
                                 runners.insert(std::this_thread::get_id());
                             }
                             signals->raise("running " + std::to_string(i));
                             if (c.level == StopLevel::Finish) {
                                 EXPECT_TRUE(signals->await("stop requested"));
                                 return;
                             }
                             // The signal comes from the abort handler, and the error that follows
                             // stands for an office call cut off by it. It must be reported as
                             // interrupted, not as a failure.
                             EXPECT_TRUE(signals->await("aborted"));
                             throw Error("The office process ended unexpectedly");
                         },
                         s),
                     RunInterrupted);
        // The controller uses this round's stop request and the shared signals, so it must have
        // ended before these are destroyed or replaced.
        controller.join();

        std::set<std::size_t> started;
        for (std::size_t i = 0; i < underWay; ++i)
            started.insert(i);
        EXPECT_EQ(runs, started) << "no workbook starts after the request";
        // Seven entries in all and one for each index leave no room for a missing or repeated
        // ending. These checks stop the test on failure, because the lookup below needs the entry
        // to exist.
        ASSERT_EQ(recorder.endings.size(), 7u);
        for (std::size_t i = 0; i < 7; ++i) {
            ASSERT_EQ(recorder.endings.count(i), 1u) << i;
            const std::string& ending = recorder.endings.find(i)->second;
            // With two jobs and a finishing stop, workbooks 0 and 1 end as done and 2 to 6 as not
            // started.
            if (i >= underWay)
                EXPECT_EQ(ending, std::string("interrupted ") + InterruptedMessages::NotStarted) << i;
            else if (c.level == StopLevel::Finish)
                EXPECT_EQ(ending, "done") << i;
            else
                EXPECT_EQ(ending, std::string("interrupted ") + InterruptedMessages::Abandoned) << i;
        }
        EXPECT_EQ(recorder.threads.size(), 1u) << "the observer is called on the calling thread only";
        for (const auto& result : recorder.results())
            EXPECT_EQ(result.rfind("failed", 0), std::string::npos) << "an abandoned workbook is no failure";
        if (c.level == StopLevel::Abandon) {
            std::lock_guard lock(mutex);
            // The first abort releases all waiting runners, so some may end before an abort of
            // their own. That is why the number of aborts is not checked, only that there was one
            // and that each hit a runner's thread.
            EXPECT_FALSE(aborted.empty());
            for (auto thread : aborted)
                EXPECT_TRUE(runners.count(thread)) << "only the threads of workbooks under way are aborted";
        }
    }
    SetAutomationAbort(previous);
}

// The request arrives while the last workbook runs. With nothing left to hold back, that workbook
// finishes and ExecuteRun returns normally instead of throwing RunInterrupted.
TEST(ExecuteRun, AStopRequestAfterEveryWorkbookStartedInterruptsNothing)
{
    StopRequest stop;
    RunSettings s = settings(0);
    s.stop = &stop;
    Recorder recorder;
    ExecuteRun(
        planOf(2), recorder,
        [&](const std::string& source, auto&&...) {
            if (indexOf(source) == 1)
                stop.request(StopLevel::Finish);
        },
        s);
    EXPECT_THAT(recorder.endings, ElementsAre(std::pair{0u, "done"}, std::pair{1u, "done"}));
}

// With three workers, some workbooks after 2 may already be running when it fails. The recorded
// runs therefore decide what is expected: one that ran is done, one that did not is interrupted.
TEST(ExecuteRun, AfterAFailureThatStopsTheRunTheWorkbooksNotStartedAreReportedAsSuch)
{
    for (const std::size_t jobs : {0u, 1u, 3u}) {
        SCOPED_TRACE(jobs);
        Recorder recorder;
        std::mutex mutex;
        std::set<std::size_t> runs;
        EXPECT_THROW(ExecuteRun(
                         planOf(8), recorder,
                         [&](const std::string& source, auto&&...) {
                             const std::size_t i = indexOf(source);
                             {
                                 std::lock_guard lock(mutex);
                                 runs.insert(i);
                             }
                             if (i == 2)
                                 throw Error("bad 2");
                         },
                         settings(jobs)),
                     RunFailure);
        ASSERT_EQ(recorder.endings.size(), 8u);
        for (std::size_t i = 0; i < 8; ++i) {
            ASSERT_EQ(recorder.endings.count(i), 1u) << i;
            const std::string& ending = recorder.endings.find(i)->second;
            if (i == 2)
                EXPECT_EQ(ending, "failed bad 2");
            else if (runs.count(i))
                EXPECT_EQ(ending, "done") << i;
            else
                EXPECT_EQ(ending, std::string("interrupted ") + InterruptedMessages::AfterFailure) << i;
        }
        // Workbooks start in source order, so 0 and 1 have started before 2 can fail, whatever the
        // number of workers.
        EXPECT_TRUE(runs.count(0) && runs.count(1));
    }
}

TEST(ExecuteRun, AnObserverThatRaisesStopsTheRunWithoutCuttingAWorkbookShort)
{
    // A window's Cancel: the observer raises once the first workbook is reported finished.
    struct Cancelling : RunObserver
    {
        Signals& signals;
        explicit Cancelling(Signals& s) : signals(s) {}
        void workbookFinished(std::size_t, const WorkItem&, const std::string&) override
        {
            // The signal goes out before the throw, as it releases the runners that wait for it;
            // after the throw they would sit out the full limit of await.
            signals.raise("cancelled");
            throw std::runtime_error("cancelled");
        }
    };
    const std::size_t jobsCases[] = {0, 1, 3};
    for (const std::size_t jobs : jobsCases) {
        SCOPED_TRACE(jobs);
        Signals signals;
        Cancelling observer(signals);
        // Workers change these counters at the same time, so they are atomic. Started and
        // completed are kept apart to show a workbook that began but was cut short.
        std::atomic<int> running{0}, started{0}, completed{0};
        EXPECT_THROW(ExecuteRun(
                         planOf(12), observer,
                         [&](const std::string& source, auto&&...) {
                             ++running;
                             ++started;
                             // The workers do not run through the list before the first report.
                             if (indexOf(source) > 0)
                                 signals.await("cancelled");
                             // Keeps the workbooks under way a little longer than the observer's
                             // exception, so that a run that did not wait for them would show in
                             // the counters.
                             std::this_thread::sleep_for(5ms);
                             ++completed;
                             --running;
                         },
                         settings(jobs)),
                     std::runtime_error);
        // Every workbook that started got to its end, and the run did not go on to the rest.
        EXPECT_EQ(running.load(), 0);
        EXPECT_EQ(started.load(), completed.load());
        // With three workers, those past workbook 0 wait for the cancel signal, so they cannot
        // empty the list of twelve before the observer raises.
        EXPECT_LT(started.load(), 12);
        // The calling thread as the one worker reports the first workbook before it starts another.
        if (jobs == 0) {
            EXPECT_EQ(started.load(), 1);
        }
    }
}
