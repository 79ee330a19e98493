/*
 * Runs one macro on one workbook against a fake engine that logs each step instead of driving an
 * office. The helpers put a library and a source into the engine and make the call; the tests then
 * read the engine's log, its saves and its session counters. Together they pin the order of the
 * steps, that a session which was started is ended by a quit after success and failure alike, and
 * which error the caller sees. Steps can be made to fail by the start of their log line, and the
 * macro can be replaced by a function that acts on the session.
 */
#include "automation/RunMacroOnWorkbook.h"

#include "automation/MacroNames.h"
#include "core/Error.h"
#include "unit/FakeEngine.h"

#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace zarododi;
using namespace zarododi::fake;
using ::testing::ElementsAre;

namespace {

// runM has /lib/L.xlsm built in, so a test that passes another library path has to call
// RunMacroOnWorkbook itself.
void addLibraryAndSource(FakeEngine& engine, const std::string& libraryPath = "/lib/L.xlsm")
{
    FakeWorkbook library;
    // Both parameters of M are optional, so the same procedure serves calls with no arguments and
    // with two.
    library.modules.push_back({"Module1", 1, "Sub M(Optional a, Optional b)\r\nEnd Sub\r\nSub Other()\r\nEnd Sub"});
    engine.addFile(libraryPath, library);
    FakeWorkbook source;
    source.content = "source sheets";
    engine.addFile("/src/a.xls", source);
}

void runM(FakeEngine& engine, const std::string& macro = "M", const std::string& parameters = "")
{
    RunMacroOnWorkbook(engine, "/src/a.xls", "/out/a.xls", "/lib/L.xlsm", macro, ParseMacroArguments(parameters));
}

} // namespace

// The library is opened first and the source second, which makes the source workbook 2, the one
// fetched for saving after the macro has run. The order of the two opens therefore decides what is
// saved.
TEST(RunMacroOnWorkbook, RunsTheFixedSequenceAndSavesTheSourceUnderTheTarget)
{
    FakeEngine engine;
    addLibraryAndSource(engine);

    runM(engine, "M", "1,abc");

    EXPECT_THAT(engine.log, ElementsAre("start", "open /lib/L.xlsm", "open /src/a.xls", "run /lib/L.xlsm M 1 abc",
                                        "workbookAt 2", "saveAs /src/a.xls /out/a.xls", "quit"));
    EXPECT_EQ(engine.sessionsStarted, 1);
    ASSERT_EQ(engine.saves.size(), 1u);
    EXPECT_EQ(engine.saves[0].format, SaveFormat::Own);
    EXPECT_EQ(engine.files.at("/out/a.xls").content, "source sheets");
    EXPECT_EQ(engine.sessionsRunning, 0);
}

TEST(RunMacroOnWorkbook, PassesTheArgumentsAndTheMacroNameInItsParts)
{
    FakeEngine engine;
    addLibraryAndSource(engine, "/my libs/My Lib.xlsm");
    MacroArguments passed;
    // Replaces the macro's effect with a copy of the arguments, so they can be compared as values
    // and not only as the text in the log.
    engine.macro = [&](OfficeSession&, const MacroArguments& arguments) { passed = arguments; };
    const MacroArguments arguments{Variant("a,b"), Variant::omitted(), Variant(2.5)};

    RunMacroOnWorkbook(engine, "/src/a.xls", "/out/a.xls", "/my libs/My Lib.xlsm", "Module1.M", arguments);

    EXPECT_EQ(passed, arguments);
    // The dotted name is split at the dot: Module1.M arrives as module Module1 and procedure M.
    EXPECT_THAT(engine.macrosRun, ElementsAre(MacroName{"Module1", "M"}));
    EXPECT_THAT(engine.log, ::testing::Contains("run /my libs/My Lib.xlsm Module1.M a,b omitted 2.5"));
}

TEST(RunMacroOnWorkbook, SavesTheSourceWhicheverWorkbookTheMacroOpens)
{
    FakeEngine engine;
    addLibraryAndSource(engine);
    engine.addFile("/other.xls");
    // The extra workbook is opened after the other two, so it comes third and index 2 still means
    // the source.
    engine.macro = [](OfficeSession& session, const MacroArguments&) { session.openHidden("/other.xls"); };

    runM(engine);

    ASSERT_EQ(engine.saves.size(), 1u);
    EXPECT_EQ(engine.saves[0].workbook, "/src/a.xls");
}

// Workbook 2 is saved, as Excel's Workbooks(2): a macro that closes its library leaves none, and the save fails.
TEST(RunMacroOnWorkbook, AMacroThatClosesTheLibraryLeavesNoWorkbookToSave)
{
    FakeEngine engine;
    addLibraryAndSource(engine);
    // Closing workbook 1 moves the source from index 2 to index 1, so asking for workbook 2
    // afterwards fails.
    engine.macro = [](OfficeSession& session, const MacroArguments&) { session.close(1); };

    EXPECT_EQ(test::ErrorText([&] { runM(engine); }), "Subscript out of range");
    EXPECT_TRUE(engine.saves.empty());
    EXPECT_EQ(engine.sessionsRunning, 0);
}

// Each round makes one step fail, in the order in which the steps are taken, with a new engine so
// that no log or failure carries over.
TEST(RunMacroOnWorkbook, AFailingStepEndsTheCallAndTheSession)
{
    for (const std::string step : {"open /lib", "open /src", "run", "workbookAt", "saveAs"}) {
        FakeEngine engine;
        addLibraryAndSource(engine);
        engine.failOn(step, "failed at " + step);

        EXPECT_EQ(test::ErrorText([&] { runM(engine); }), "failed at " + step);
        // The failing line is the last step taken; only the quit that ends the session follows it.
        ASSERT_GE(engine.log.size(), 2u) << step;
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // line before the quit begins with the failing step.
        EXPECT_EQ(engine.log[engine.log.size() - 2].rfind(step, 0), 0u) << step;
        EXPECT_EQ(engine.log.back(), "quit") << step;
        EXPECT_EQ(engine.sessionsRunning, 0) << step;
        EXPECT_TRUE(engine.saves.empty()) << step;
    }
}

TEST(RunMacroOnWorkbook, FailuresAroundTheSessionItself)
{
    {
        FakeEngine engine;
        addLibraryAndSource(engine);
        engine.refusal = "The office cannot be started";
        EXPECT_EQ(test::ErrorText([&] { runM(engine); }), "The office cannot be started");
        // No quit follows, because no session came into being that would have to be ended.
        EXPECT_THAT(engine.log, ElementsAre("start"));
    }
    {
        // A quit that fails is reported, and not sent a second time.
        FakeEngine engine;
        addLibraryAndSource(engine);
        engine.failOn("quit", "quit refused");
        EXPECT_EQ(test::ErrorText([&] { runM(engine); }), "quit refused");
        EXPECT_EQ(std::count(engine.log.begin(), engine.log.end(), "quit"), 1);
        // The result was saved before the quit failed, so the caller gets an error although the
        // target exists.
        EXPECT_EQ(engine.saves.size(), 1u);
    }
    {
        // The cleanup quit failing too does not hide the error that caused it.
        FakeEngine engine;
        addLibraryAndSource(engine);
        engine.failOn("run", "macro failed");
        engine.failOn("quit", "quit refused");
        EXPECT_EQ(test::ErrorText([&] { runM(engine); }), "macro failed");
    }
}

// The name is well formed, so it is looked up only in the opened library. The message names the
// library by its file name without the folder, as in L.xlsm!Missing.
TEST(RunMacroOnWorkbook, MacroTheLibraryLacksFailsAfterBothWorkbooksWereOpened)
{
    FakeEngine engine;
    addLibraryAndSource(engine);
    EXPECT_EQ(test::ErrorText([&] { runM(engine, "Missing"); }), MacroNotFoundMessage("L.xlsm!Missing"));
    EXPECT_THAT(engine.log, ::testing::Contains("open /src/a.xls"));
    EXPECT_TRUE(engine.saves.empty());
    EXPECT_EQ(engine.sessionsRunning, 0);
}

// The form of the name is checked before anything else: the log lacks even the start line. The
// caller gets the same message as for a missing macro.
TEST(RunMacroOnWorkbook, NameThatIsNoProcedureNameFailsLikeAMissingMacroWithoutASession)
{
    for (const std::string name : {"", "Bad Name", "M()", "M\"&x&\"", "Module1.M.x", "M\nShell"}) {
        FakeEngine engine;
        addLibraryAndSource(engine);
        EXPECT_EQ(test::ErrorText([&] { runM(engine, name); }), MacroNotFoundMessage("L.xlsm!" + name));
        EXPECT_EQ(engine.sessionsStarted, 0) << name;
        EXPECT_TRUE(engine.log.empty()) << name;
    }
}
