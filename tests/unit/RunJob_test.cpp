#include "batch/RunJob.h"

#include "core/PathRules.h"
#include "unit/FakeEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

using namespace zarododi;
using ::testing::ElementsAre;

namespace fs = std::filesystem;

namespace {

// A fresh folder under the system's temporary folder, removed at the end; paths given relative to it.
class Scratch
{
public:
    Scratch()
    {
        std::random_device seed;
        root_ = (fs::temp_directory_path() / ("zarododi-runjob-" + std::to_string(seed()))).string() + "/";
        fs::create_directories(root_);
    }
    ~Scratch()
    {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::string path(const std::string& relative) const { return root_ + relative; }

    std::string file(const std::string& relative) const
    {
        const std::string full = path(relative);
        fs::create_directories(fs::path(full).parent_path());
        std::ofstream(full) << relative;
        return full;
    }

    std::string folder(const std::string& relative) const
    {
        fs::create_directories(path(relative));
        return path(relative);
    }

private:
    std::string root_;
};

// Records what a run shows and does.
struct Recorder : RunObserver
{
    std::vector<std::string> events;
    void runStarted(std::size_t total) override { events.push_back("started " + std::to_string(total)); }
    void workbookStarted(std::size_t index, const WorkItem& item) override
    {
        events.push_back("begin " + std::to_string(index) + " " + FileNamePart(item.source));
    }
    void workbookFinished(std::size_t index, const WorkItem&) override
    {
        events.push_back("end " + std::to_string(index));
    }
};

RunPlan planOf(bool folderMode, std::vector<WorkItem> items)
{
    RunPlan plan;
    plan.libraryPath = "/lib/L.xlsm";
    plan.macro = "M";
    plan.parameters = "1";
    plan.folderMode = folderMode;
    plan.items = std::move(items);
    return plan;
}

} // namespace

TEST(ExecuteRun, FolderModeCreatesEachTargetFolderBeforeItsWorkbook)
{
    Scratch scratch;
    const RunPlan plan =
        planOf(true, {{"/in/a.xls", scratch.path("out/a.xls")}, {"/in/x/y/b.xlsx", scratch.path("out/x/y/b.xlsx")}});
    Recorder recorder;
    std::vector<std::string> runs;

    ExecuteRun(plan, recorder,
               [&](const std::string& source, const std::string& target, const std::string& library,
                   const std::string& macro, const std::string& parameters) {
                   runs.push_back(source + " > " + target.substr(scratch.path("").size()) + " " + library + " " +
                                  macro + " " + parameters + (FolderExists(DirectoryPart(target)) ? " (folder)" : ""));
               });

    EXPECT_THAT(runs, ElementsAre("/in/a.xls > out/a.xls /lib/L.xlsm M 1 (folder)",
                                  "/in/x/y/b.xlsx > out/x/y/b.xlsx /lib/L.xlsm M 1 (folder)"));
    EXPECT_THAT(recorder.events, ElementsAre("started 2", "begin 0 a.xls", "end 0", "begin 1 b.xlsx", "end 1"));
}

TEST(ExecuteRun, FileModeCreatesNoFolder)
{
    Scratch scratch;
    const RunPlan plan = planOf(false, {{"/in/a.xls", scratch.path("missing/a.xls")}});
    Recorder recorder;
    int runs = 0;
    ExecuteRun(plan, recorder, [&](auto&&...) { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(fs::exists(scratch.path("missing")));
}

TEST(ExecuteRun, StopsAtTheFirstFailureNamingTheWorkbookAndTheCountDone)
{
    const std::vector<std::function<void()>> failures = {
        [] { throw Error("Cannot run the macro"); },
        [] { throw fs::filesystem_error("cannot write", std::make_error_code(std::errc::permission_denied)); },
    };
    for (const auto& fail : failures) {
        const RunPlan plan =
            planOf(false, {{"/in/a.xls", "/out/a.xls"}, {"/in/b.xls", "/out/b.xls"}, {"/in/c.xls", "/out/c.xls"}});
        Recorder recorder;
        std::vector<std::string> runs;
        std::string expected;
        try {
            fail();
        } catch (const std::exception& e) {
            expected = e.what();
        }

        try {
            ExecuteRun(plan, recorder, [&](const std::string& source, auto&&...) {
                runs.push_back(source);
                if (source == "/in/b.xls")
                    fail();
            });
            ADD_FAILURE() << "no failure";
        } catch (const RunFailure& e) {
            EXPECT_EQ(e.what(), expected);
            EXPECT_EQ(e.item().source, "/in/b.xls");
            EXPECT_EQ(e.item().target, "/out/b.xls");
            EXPECT_EQ(e.done(), 1u);
        }
        EXPECT_THAT(runs, ElementsAre("/in/a.xls", "/in/b.xls"));
        EXPECT_THAT(recorder.events, ElementsAre("started 3", "begin 0 a.xls", "end 0", "begin 1 b.xls"));
    }
}

TEST(ExecuteRun, EmptyPlanIsNoFailure)
{
    Recorder recorder;
    int runs = 0;
    ExecuteRun(planOf(true, {}), recorder, [&](auto&&...) { ++runs; });
    EXPECT_EQ(runs, 0);
    EXPECT_THAT(recorder.events, ElementsAre("started 0"));
}

TEST(ExecuteRun, WithoutARunnerTheMacroIsAppliedThroughTheEngine)
{
    fake::InstalledFakeEngine engine;
    fake::FakeWorkbook library;
    library.modules.push_back({"Module1", 1, "Sub M(a)\r\nEnd Sub"});
    engine.addFile("/lib/L.xlsm", library);
    engine.addFile("/in/a.xls");
    Recorder recorder;

    ExecuteRun(planOf(false, {{"/in/a.xls", "/out/a.xls"}}), recorder);

    EXPECT_THAT(engine.log(), ::testing::Contains("call Run L.xlsm!M 1"));
    ASSERT_EQ(engine.saves().size(), 1u);
    EXPECT_EQ(engine.saves()[0].target, "/out/a.xls");
}
