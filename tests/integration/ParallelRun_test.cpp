// Parallel runs on real offices: a killed office fails its workbook and the pool carries on, a workbook over its
// time is stopped, processes are replaced after their number of workbooks, and no office is left behind.
#include "integration/SharedOffice.h"
#include "support/TestSupport.h"

#include "automation/OfficeCalls.h"
#include "automation/RunMacroOnWorkbook.h"
#include "batch/RunExecution.h"
#include "engines/libreoffice/LibreOfficeEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include <signal.h>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

// Marks its workbook; a workbook whose A1 reads "hang" first leaves a file "hanging" in the folder given as the
// argument and then never ends.
const char* const WorkModule = "Sub Work(folder)\n"
                               "    Dim ws As Object, n As Integer\n"
                               "    Set ws = ActiveWorkbook.Worksheets(1)\n"
                               "    If ws.Cells(1, 1).Value = \"hang\" Then\n"
                               "        n = FreeFile\n"
                               "        Open folder & \"/hanging\" For Output As #n\n"
                               "        Close #n\n"
                               "        Do\n"
                               "        Loop\n"
                               "    End If\n"
                               "    ws.Cells(1, 2).Value = ws.Cells(1, 1).Value & \" done\"\n"
                               "End Sub\n";

// Each test fills the plan with numbered workbooks, runs it through ExecuteRun on an engine whose
// profiles lie in the test's own folder, then looks at the targets and at the offices still using
// those profiles.
class ParallelRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plan.libraryPath = folder.path("Work.xlsm");
        plan.macro = "Work";
        // The macro's argument is the test's folder in quotes, so a hanging workbook leaves its
        // file "hanging" where the tests look for it.
        plan.parameters = "\"" + folder.path("") + "\"";
        plan.arguments = ParseMacroArguments(plan.parameters);
        plan.folderMode = true;
        Office().createLibrary(plan.libraryPath, {{"Module1", WorkModule}}, LibraryFormat::Xlsm);
    }

    // Workbooks 0 to count-1; the one at hangAt hangs.
    void addWorkbooks(int count, int hangAt)
    {
        // Just the folder of the sources is made; the targets' folder is left to the run.
        fs::create_directories(folder.path("in"));
        for (int i = 0; i < count; ++i) {
            const std::string name = "book" + std::to_string(i) + ".xlsx";
            // A workbook that does not hang has its own name in A1, so the mark in B1 tells which
            // source a target came from. A hangAt of -1 equals no i, and then none hangs.
            CreateWorkbook(Office(), folder.path("in/" + name), {{"", "A1", Variant(i == hangAt ? "hang" : name)}});
            plan.items.push_back({folder.path("in/" + name), folder.path("out/" + name)});
        }
    }

    std::unique_ptr<zarododi::Office> engine(std::size_t kept, std::size_t instancesPerProcess = 0)
    {
        LibreOfficeEngineOptions options;
        // A root of the test's own lets OfficesUsing tell these offices from the one the shared
        // Office() uses.
        options.profileRoot = profiles();
        options.reuseProcess = true;
        options.keptProcesses = kept;
        options.instancesPerProcess = instancesPerProcess;
        return lo::MakeLibreOffice(options);
    }

    std::string profiles() const { return folder.path("profiles"); }

    // Checks each target but the one at skip; a skip equal to the number of items leaves none out.
    void expectMarked(std::size_t skip)
    {
        for (std::size_t i = 0; i < plan.items.size(); ++i) {
            if (i == skip)
                continue;
            EXPECT_EQ(CellText(Office(), plan.items[i].target, "", "B1"), "book" + std::to_string(i) + ".xlsx done");
        }
    }

    TestFolder folder;
    RunPlan plan;
    RunObserver quiet;
};

TEST_F(ParallelRun, AKilledOfficeFailsItsWorkbookAndThePoolCarriesOn)
{
    addWorkbooks(8, 2);
    // Written on the thread that runs the hanging workbook and read by the killer thread and the
    // test, hence atomic. -1 means that no office is known yet.
    std::atomic<int> hungPid{-1};
    auto office = engine(3);
    // The hanging workbook goes through the same calls as RunMacroOnWorkbook, with its office's id noted.
    const WorkbookRunner runner = [&](const std::string& source, const std::string& target, const RunPlan& run) {
        if (source != plan.items[2].source) {
            RunMacroOnWorkbook(*office, source, target, run.libraryPath, run.macro, run.arguments);
            return;
        }
        // This path saves nothing, as its macro does not end by itself; so the target of workbook
        // 2 must be missing afterwards.
        WorkThenQuit(*office, [&](OfficeSession& session) {
            // Noted before the macro starts: the killer waits for the file the macro writes, so by
            // then the id is set.
            hungPid = LibreOfficeProcessId(session);
            const WorkbookId library = session.openHidden(run.libraryPath);
            session.openHidden(source);
            RunMacro(session, library, run.macro, run.arguments);
        });
    };
    std::thread killer([&] {
        // Gives up after 3000 waits of 20 ms, about a minute, so that a run which never reaches
        // the hanging macro does not keep this thread waiting forever.
        for (int i = 0; i < 3000 && !fs::exists(folder.path("hanging")); ++i)
            std::this_thread::sleep_for(20ms);
        // The id must be positive: kill with -1 would signal every process this user is allowed to
        // signal.
        if (hungPid > 0)
            ::kill(hungPid, SIGKILL);
    });

    RunSettings settings;
    settings.jobs = 3;
    // The other workbooks still run after the failure: 8 less the failed one give the 7 expected
    // from done().
    settings.keepGoing = true;
    {
        try {
            ExecuteRun(plan, quiet, runner, settings);
            ADD_FAILURE() << "no failure";
        } catch (const RunFailure& e) {
            ASSERT_EQ(e.failures().size(), 1u);
            EXPECT_EQ(e.failures()[0].index, 2u);
            EXPECT_THAT(e.failures()[0].message, HasSubstr("The office process ended unexpectedly"));
            EXPECT_EQ(e.done(), 7u);
        }
        killer.join();
        EXPECT_FALSE(ProcessAlive(hungPid));
        EXPECT_FALSE(fs::exists(plan.items[2].target));
        expectMarked(2);
        EXPECT_FALSE(OfficesUsing(profiles()).empty()); // the kept processes wait for more work
    }
    // The end of the engine must end its kept processes too. The runner refers to this engine and
    // must not be called from here on.
    office.reset();
    EXPECT_THAT(OfficesUsing(profiles()), ::testing::IsEmpty());
}

TEST_F(ParallelRun, AWorkbookOverItsTimeFailsAndItsOfficeIsEnded)
{
    addWorkbooks(4, 1);
    RunSettings settings;
    settings.jobs = 2;
    settings.keepGoing = true;
    // Must be ample for an ordinary workbook, office start included: a second workbook over its
    // time would break the expected count of one failure.
    settings.timeoutSeconds = 20;
    {
        const auto office = engine(2);
        try {
            ExecuteRun(plan, quiet, WorkbookRunner::OnOffice(*office), settings);
            ADD_FAILURE() << "no failure";
        } catch (const RunFailure& e) {
            ASSERT_EQ(e.failures().size(), 1u);
            EXPECT_EQ(e.failures()[0].index, 1u);
            EXPECT_EQ(e.failures()[0].message, TimeoutMessage(20));
        }
        // Shows that the macro really had begun to hang, and that the time was not used up before
        // it ran.
        EXPECT_TRUE(fs::exists(folder.path("hanging")));
        expectMarked(1);
    }
    EXPECT_THAT(OfficesUsing(profiles()), ::testing::IsEmpty());
}

TEST_F(ParallelRun, AProcessIsReplacedAfterItsNumberOfWorkbooks)
{
    addWorkbooks(5, -1);
    std::vector<std::vector<int>> keptAfter; // the offices kept after each workbook
    RunSettings settings;
    // With one job the workbooks run one after another, so keptAfter needs no lock and its order
    // is that of the plan.
    settings.jobs = 1;
    {
        const auto office = engine(1, 2);
        const WorkbookRunner runner = [&](const std::string& source, const std::string& target, const RunPlan& run) {
            RunMacroOnWorkbook(*office, source, target, run.libraryPath, run.macro, run.arguments);
            // Taken once the workbook's run has returned, when its process has been either kept or
            // ended.
            keptAfter.push_back(OfficesUsing(profiles()));
        };
        ExecuteRun(plan, quiet, runner, settings);
    }
    expectMarked(plan.items.size());
    // A process serves two workbooks and is ended after the second: three processes for five workbooks.
    ASSERT_EQ(keptAfter.size(), 5u);
    std::set<int> distinct;
    for (std::size_t i = 0; i < keptAfter.size(); ++i) {
        // Workbooks 0, 2 and 4 are the first of their process, which is then kept (1); 1 and 3 are
        // the second, after which it is ended (0).
        EXPECT_EQ(keptAfter[i].size(), i % 2 == 0 ? 1u : 0u) << i;
        distinct.insert(keptAfter[i].begin(), keptAfter[i].end());
    }
    EXPECT_EQ(distinct.size(), 3u);
    EXPECT_THAT(OfficesUsing(profiles()), ::testing::IsEmpty());
}

} // namespace
} // namespace zarododi::test
