// An office that stops answering is ended within a bound, and takes no result with it as if it were whole.
#include "integration/SharedOffice.h"

#include "automation/OfficeCalls.h"
#include "engines/libreoffice/AnswerWatchdog.h"
#include "engines/libreoffice/LibreOfficeEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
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

// The office is stopped (SIGSTOP) at a point of an instance's work, and must not hold that work up for longer than
// its bound.
class StuckOffice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateWorkbook(Office(), folder.path("book.xlsx"), {{"", "A1", Variant("kept")}});
        LibreOfficeEngineOptions options;
        options.profileRoot = folder.path("profiles");
        options.answerSeconds = 2;
        options.storeSeconds = 3;
        office = MakeLibreOffice(options);
        application = office->start();
        pid = LibreOfficeProcessId(*application);
        ASSERT_GT(pid, 0);
    }

    void TearDown() override
    {
        if (pid > 0)
            ::kill(pid, SIGCONT); // a test that failed leaves no stopped office behind
    }

    void saveAs(const std::string& target) { application->saveAs(1, target); }

    TestFolder folder;
    std::unique_ptr<zarododi::Office> office;
    std::unique_ptr<OfficeSession> application;
    int pid = -1;
};

TEST_F(StuckOffice, AStoreThatDoesNotComeBackFailsWithinItsBoundAndLeavesNoTarget)
{
    application->openHidden(folder.path("book.xlsx"));
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    const auto started = std::chrono::steady_clock::now();
    try {
        saveAs(folder.path("out.xlsx"));
        ADD_FAILURE() << "the store of a stopped office came back";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), lo::OfficeStoppedAnsweringText(3));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    EXPECT_FALSE(std::filesystem::exists(folder.path("out.xlsx")));
    EXPECT_EQ(CellText(Office(), folder.path("book.xlsx"), "", "A1"), "kept");
    application->quit();
    EXPECT_FALSE(ProcessAlive(pid));
}

TEST_F(StuckOffice, AQuitThatDoesNotComeBackEndsTheOfficeWithinItsBoundAndKeepsTheResult)
{
    application->openHidden(folder.path("book.xlsx"));
    saveAs(folder.path("out.xlsx"));
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    const auto started = std::chrono::steady_clock::now();
    application->quit();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    EXPECT_FALSE(ProcessAlive(pid));
    EXPECT_EQ(CellText(Office(), folder.path("out.xlsx"), "", "A1"), "kept");
}

} // namespace
} // namespace zarododi::test
