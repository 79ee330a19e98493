#include "cli/RunProgress.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

namespace zarododi::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using Clock = RunProgress::Clock;

struct RateCase
{
    std::size_t ended, total;
    double seconds;
    std::string expected;
};

void PrintTo(const RateCase& c, std::ostream* out)
{
    *out << c.ended << " of " << c.total << " in " << c.seconds << " s";
}

class RateAndTimeLeftTest : public ::testing::TestWithParam<RateCase>
{
};

TEST_P(RateAndTimeLeftTest, ShowsRateAndTimeLeft)
{
    const RateCase& c = GetParam();
    EXPECT_EQ(RateAndTimeLeft(c.ended, c.total, c.seconds), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RateAndTimeLeftTest,
    ::testing::Values(RateCase{0, 10, 5.0, ""},                     // nothing ended yet: no rate to show
                      RateCase{3, 10, 0.0, ""},                     // no time has passed
                      RateCase{2, 10, 1.0, "2.0/s 0:04 left"},      // 8 left at 2 a second
                      RateCase{10, 10, 4.0, "2.5/s 0:00 left"},     // all ended
                      RateCase{1, 3, 90.0, "0.0/s 3:00 left"},      // minutes and seconds
                      RateCase{1, 7201, 1.0, "1.0/s 2:00:00 left"}, // hours once an hour or more is left
                      RateCase{3, 4, 1.0, "3.0/s 0:00 left"},       // a third of a second rounds to none
                      RateCase{1, 2, 59.6, "0.0/s 1:00 left"},      // 59.6 s rounds up to a minute
                      RateCase{12, 10, 4.0, "3.0/s 0:00 left"}));   // more ended than planned: none left

// A clock the test moves by hand.
struct ManualClock
{
    Clock::time_point time{};
    RunProgress::Now now()
    {
        return [this] { return time; };
    }
    void advance(double seconds)
    {
        time += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }
};

WorkItem Item(const std::string& name)
{
    return {"/in/" + name, "/out/" + name};
}

TEST(RunProgressLines, WithoutTerminalEachEndedWorkbookHasALine)
{
    std::ostringstream out;
    ManualClock clock;
    RunProgress progress(out, false, clock.now());
    progress.runStarted(3);
    progress.workbookStarted(0, Item("a.xlsx"));
    progress.workbookEnded(0, Item("a.xlsx"), {WorkbookStatus::Done, {}, 1});
    progress.workbookFinished(0, Item("a.xlsx"), "");
    progress.workbookStarted(1, Item("b.xls"));
    progress.workbookEnded(1, Item("b.xls"), {WorkbookStatus::Failed, "broken", 1});
    progress.workbookFailed(1, Item("b.xls"), "broken");
    progress.workbookStarted(2, Item("c.xlsx"));
    progress.workbookEnded(2, Item("c.xlsx"), {WorkbookStatus::Done, {}, 1});
    progress.workbookFinished(2, Item("c.xlsx"), "");
    progress.finish();
    // No bar, no carriage return: a log file gets plain lines.
    EXPECT_EQ(out.str(), "[1/3] /in/a.xlsx -> /out/a.xlsx\n"
                         "[2/3] /in/b.xls failed\n"
                         "[3/3] /in/c.xlsx -> /out/c.xlsx\n");
}

// The engine's note on a result follows that workbook's line.
TEST(RunProgressLines, ANoteOnAResultIsShownWithItsWorkbook)
{
    for (const bool terminal : {false, true}) {
        std::ostringstream out;
        ManualClock clock;
        RunProgress progress(out, terminal, clock.now());
        progress.runStarted(2);
        progress.workbookStarted(0, Item("a.xlsm"));
        progress.workbookStarted(1, Item("b.xlsm"));
        progress.workbookEnded(1, Item("b.xlsm"), {WorkbookStatus::Done, "code changed", 1});
        progress.workbookEnded(0, Item("a.xlsm"), {WorkbookStatus::Done, {}, 1});
        progress.workbookFinished(0, Item("a.xlsm"), "");
        progress.workbookFinished(1, Item("b.xlsm"), "code changed");
        progress.finish();
        if (!terminal) {
            EXPECT_EQ(out.str(), "[1/2] /in/a.xlsm -> /out/a.xlsm\n"
                                 "[2/2] /in/b.xlsm -> /out/b.xlsm\n"
                                 "    code changed\n");
        } else {
            EXPECT_THAT(out.str(), HasSubstr("\n[2/2] /in/b.xlsm: code changed\n"));
            EXPECT_EQ(out.str().find("a.xlsm: "), std::string::npos);
        }
        EXPECT_THAT(progress.summary(), StartsWith("Processed 2, failed 0"));
    }
}

TEST(RunProgressLines, OnATerminalTheBarIsRedrawnInPlaceWithCountRateAndTimeLeft)
{
    std::ostringstream out;
    ManualClock clock;
    RunProgress progress(out, true, clock.now());
    progress.runStarted(3);
    progress.workbookStarted(0, Item("a.xlsx"));
    const std::string beforeAnyEnded = out.str();
    clock.advance(2);
    progress.workbookEnded(0, Item("a.xlsx"), {WorkbookStatus::Done, {}, 2});
    progress.workbookFinished(0, Item("a.xlsx"), "");
    const std::string afterFirst = out.str().substr(beforeAnyEnded.size());
    progress.finish();

    // Before a workbook has ended: an empty bar, the count, no rate yet, the name of the workbook in progress.
    EXPECT_EQ(beforeAnyEnded,
              "\r[" + std::string(30, '.') + "] 0/3 " + std::string(18, ' ') + " " + "a.xlsx" + std::string(34, ' '));
    // One of three after two seconds: a third of the bar, half a workbook a second, four seconds left.
    EXPECT_EQ(afterFirst, "\r[" + std::string(10, '#') + std::string(20, '.') + "] 1/3 0.5/s 0:04 left    a.xlsx" +
                              std::string(34, ' '));
    // finish ends the bar's line.
    EXPECT_EQ(out.str().back(), '\n');
    EXPECT_EQ(out.str().find('\n'), out.str().size() - 1);
}

TEST(RunProgressLines, TheBarCutsALongNameButNeverTheTimeLeft)
{
    std::ostringstream out;
    ManualClock clock;
    RunProgress progress(out, true, clock.now());
    progress.runStarted(100001);
    const std::string name = std::string(50, 'n') + ".xlsx";
    clock.advance(10);
    progress.workbookEnded(0, Item(name), {WorkbookStatus::Done, {}, 10});
    progress.workbookFinished(0, Item(name), "");
    // 100000 left at 0.1 a second: 277:46:40, longer than the room the rate usually takes.
    EXPECT_THAT(out.str(), HasSubstr("] 1/100001 0.1/s 277:46:40 left "));
    EXPECT_THAT(out.str(), HasSubstr(" " + std::string(37, 'n') + "..."));
    EXPECT_THAT(out.str(), ::testing::Not(HasSubstr(std::string(38, 'n'))));
}

TEST(RunProgressLines, FinishWithoutABarWritesNothing)
{
    std::ostringstream out;
    RunProgress progress(out, true);
    progress.runStarted(0);
    progress.finish();
    EXPECT_EQ(out.str(), "");
}

TEST(RunProgressSummary, CountsHowTheWorkbooksEndedWithTimeAndRate)
{
    std::ostringstream out;
    ManualClock clock;
    RunProgress progress(out, false, clock.now());
    progress.setSkipped(2);
    progress.runStarted(6);
    const WorkbookStatus ends[] = {WorkbookStatus::Done, WorkbookStatus::Done, WorkbookStatus::Failed,
                                   WorkbookStatus::Interrupted};
    std::size_t i = 0;
    for (WorkbookStatus status : ends)
        progress.workbookEnded(i++, Item("w.xlsx"), {status, {}, 1});
    clock.advance(1.5);
    // Skipped are the earlier run's; the rate counts the workbooks processed or failed in this one.
    EXPECT_EQ(progress.summary(), "Processed 2, failed 1, skipped 2 in 1.5 s (2.00 workbooks/s); "
                                  "1 not processed (interrupted)");
}

TEST(RunProgressSummary, SaysNothingOfInterruptionsWhenThereWereNone)
{
    std::ostringstream out;
    ManualClock clock;
    RunProgress progress(out, false, clock.now());
    progress.runStarted(1);
    progress.workbookEnded(0, Item("w.xlsx"), {WorkbookStatus::Skipped, {}, 0});
    EXPECT_EQ(progress.summary(), "Processed 0, failed 0, skipped 1 in 0.0 s (0.00 workbooks/s)");
    clock.advance(4);
    progress.workbookEnded(0, Item("x.xlsx"), {WorkbookStatus::Done, {}, 4});
    EXPECT_THAT(progress.summary(), StartsWith("Processed 1, failed 0, skipped 1 in 4.0 s (0.25 workbooks/s)"));
}

} // namespace
} // namespace zarododi::cli
