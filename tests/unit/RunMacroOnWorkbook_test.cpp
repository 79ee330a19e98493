#include "automation/RunMacroOnWorkbook.h"

#include "automation/MacroNames.h"
#include "core/Error.h"
#include "unit/FakeEngine.h"

#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

using namespace zarododi;
using namespace zarododi::fake;
using ::testing::ElementsAre;

namespace {

const std::string SaveAsLine = "call Workbook(/src/a.xls).SaveAs /out/a.xls omitted omitted omitted omitted omitted "
                               "omitted False omitted omitted omitted";

void addLibraryAndSource(FakeEngine& engine, const std::string& libraryPath = "/lib/L.xlsm")
{
    FakeWorkbook library;
    library.modules.push_back({"Module1", 1, "Sub M(Optional a, Optional b)\r\nEnd Sub\r\nSub Other()\r\nEnd Sub"});
    engine.addFile(libraryPath, library);
    FakeWorkbook source;
    source.content = "source sheets";
    engine.addFile("/src/a.xls", source);
}

const FakeCall& onlyCall(const FakeEngine& engine, const std::string& member)
{
    auto matches = [&](const FakeCall& c) { return c.verb == "call" && c.member == member; };
    EXPECT_EQ(std::count_if(engine.calls().begin(), engine.calls().end(), matches), 1) << member;
    return *std::find_if(engine.calls().begin(), engine.calls().end(), matches);
}

void runM(const std::string& macro = "M")
{
    RunMacroOnWorkbook("/src/a.xls", "/out/a.xls", "/lib/L.xlsm", macro, "");
}

// The calls whose order and arguments decide what Excel does, in order: alerts off, the two opens, the window
// hidden, the macro run, the save and the quit. How the objects are reached in between is left out.
std::vector<std::string> excelCalls(const FakeEngine& engine)
{
    const std::string kept[] = {"put DisplayAlerts", "call Workbooks.Open", "put Visible",
                                "call Run",          "call Workbook(",      "call Quit"};
    std::vector<std::string> calls;
    for (const auto& line : engine.log())
        if (std::any_of(std::begin(kept), std::end(kept), [&](const std::string& k) { return line.rfind(k, 0) == 0; }))
            calls.push_back(line);
    return calls;
}

// The arguments Run received after the macro reference.
std::vector<Variant> runArguments(const FakeEngine& engine)
{
    const auto& args = onlyCall(engine, "Run").args;
    return std::vector<Variant>(args.begin() + 1, args.end());
}

} // namespace

TEST(RunMacroOnWorkbook, RunsTheFixedCallSequenceAndSavesTheSourceUnderTheTarget)
{
    InstalledFakeEngine engine;
    addLibraryAndSource(engine);

    RunMacroOnWorkbook("/src/a.xls", "/out/a.xls", "/lib/L.xlsm", "M", "1,abc");

    EXPECT_THAT(excelCalls(engine), ElementsAre("put DisplayAlerts False", "call Workbooks.Open /lib/L.xlsm",
                                                "call Workbooks.Open /src/a.xls", "put Visible False",
                                                "call Run L.xlsm!M 1 abc", SaveAsLine, "call Quit"));
    EXPECT_EQ(engine.instancesCreated(), 1);
    EXPECT_THAT(onlyCall(engine, "Run").args.front(), Variant("L.xlsm!M"));
    EXPECT_THAT(runArguments(engine), ElementsAre(Variant(1), Variant("abc")));

    const auto& saveAs = onlyCall(engine, "SaveAs").args;
    ASSERT_EQ(saveAs.size(), 11u);
    for (std::size_t i = 0; i < saveAs.size(); ++i) {
        const Variant expected = i == 0 ? Variant("/out/a.xls") : i == 7 ? Variant(false) : Variant::omitted();
        EXPECT_EQ(saveAs[i], expected) << "SaveAs argument " << i + 1;
    }
    ASSERT_EQ(engine.saves().size(), 1u);
    EXPECT_EQ(engine.saves()[0].workbook, "/src/a.xls");
    EXPECT_EQ(engine.files().at("/out/a.xls").content, "source sheets");
    EXPECT_EQ(engine.instancesRunning(), 0);
}

TEST(RunMacroOnWorkbook, PassesExactlyTheParsedArguments)
{
    struct Case
    {
        std::string parameters;
        std::vector<Variant> arguments;
    };
    std::vector<Variant> firstTen;
    for (int i = 1; i <= 10; ++i)
        firstTen.push_back(Variant(i));
    const Case cases[] = {
        {"", {Variant::omitted()}},
        {"1,2,3,4,5,6,7,8,9,10,11,12", firstTen},
        {"\"a,b\",,2.5", {Variant("a,b"), Variant::omitted(), Variant(2.5)}},
    };
    for (const auto& c : cases) {
        InstalledFakeEngine engine;
        addLibraryAndSource(engine);
        RunMacroOnWorkbook("/src/a.xls", "/out/a.xls", "/lib/L.xlsm", "M", c.parameters);
        EXPECT_EQ(runArguments(engine), c.arguments) << c.parameters;
    }
}

TEST(RunMacroOnWorkbook, ReferenceNamesTheLibraryFileAloneAndUnquoted)
{
    EXPECT_EQ(MacroReference("/home/u/.local/share/Vovarev/lib/RozirUzez.izi", "Macro1"), "RozirUzez.izi!Macro1");
    EXPECT_EQ(MacroReference("RozirUzez.izi", "Macro1"), "RozirUzez.izi!Macro1");
    EXPECT_EQ(MacroReference("/my.libs/My Lib's.xlsm", "Module1.Fix"), "My Lib's.xlsm!Module1.Fix");

    InstalledFakeEngine engine;
    addLibraryAndSource(engine, "/my libs/My Lib.xlsm");
    RunMacroOnWorkbook("/src/a.xls", "/out/a.xls", "/my libs/My Lib.xlsm", "Module1.M", "");
    EXPECT_EQ(onlyCall(engine, "Run").line, "call Run My Lib.xlsm!Module1.M omitted");
}

TEST(RunMacroOnWorkbook, SavesTheSourceWhicheverWorkbookTheMacroLeavesActive)
{
    InstalledFakeEngine engine;
    addLibraryAndSource(engine);
    engine.addFile("/other.xls");
    engine.setMacro([](DispatchObject& application, const std::vector<Variant>&) {
        application.get("Workbooks").toObject()->call("Open", {Variant("/other.xls")});
    });

    RunMacroOnWorkbook("/src/a.xls", "/out/a.xls", "/lib/L.xlsm", "M", "");

    ASSERT_EQ(engine.saves().size(), 1u);
    EXPECT_EQ(engine.saves()[0].workbook, "/src/a.xls");
}

TEST(RunMacroOnWorkbook, AFailingStepEndsTheCallAndTheInstance)
{
    const std::vector<std::string> steps = {
        "put DisplayAlerts", "call Workbooks.Open /lib", "call Workbooks.Open /src",        "put Visible",
        "call Run",          "get Workbooks 2",          "call Workbook(/src/a.xls).SaveAs"};
    for (const auto& step : steps) {
        InstalledFakeEngine engine;
        addLibraryAndSource(engine);
        engine.failOn(step, "failed at " + step);

        EXPECT_EQ(test::ErrorText([] { runM(); }), "failed at " + step);
        // The failing line is the last step taken; only the Quit that ends the instance follows it.
        const auto& log = engine.log();
        ASSERT_GE(log.size(), 2u) << step;
        EXPECT_EQ(log[log.size() - 2].rfind(step, 0), 0u) << step;
        EXPECT_EQ(log.back(), "call Quit") << step;
        EXPECT_EQ(engine.instancesRunning(), 0) << step;
        EXPECT_TRUE(engine.saves().empty()) << step;
    }
}

TEST(RunMacroOnWorkbook, FailuresAroundTheInstanceItself)
{
    {
        InstalledFakeEngine engine;
        addLibraryAndSource(engine);
        engine.refuseCreation("Class not registered");
        EXPECT_EQ(test::ErrorText([] { runM(); }), "Class not registered, ProgID: \"Excel.Application\"");
        EXPECT_THAT(engine.log(), ElementsAre("create Excel.Application"));
    }
    {
        // A Quit that fails is reported, and not sent a second time.
        InstalledFakeEngine engine;
        addLibraryAndSource(engine);
        engine.failOn("call Quit", "quit refused");
        EXPECT_EQ(test::ErrorText([] { runM(); }), "quit refused");
        EXPECT_EQ(std::count(engine.log().begin(), engine.log().end(), "call Quit"), 1);
        EXPECT_EQ(engine.saves().size(), 1u);
    }
    {
        // The cleanup Quit failing too does not hide the error that caused it.
        InstalledFakeEngine engine;
        addLibraryAndSource(engine);
        engine.failOn("call Run", "macro failed");
        engine.failOn("call Quit", "quit refused");
        EXPECT_EQ(test::ErrorText([] { runM(); }), "macro failed");
    }
}

TEST(RunMacroOnWorkbook, MacroTheLibraryLacksFailsAfterBothWorkbooksWereOpened)
{
    InstalledFakeEngine engine;
    addLibraryAndSource(engine);
    EXPECT_EQ(test::ErrorText([] { runM("Missing"); }), MacroNotFoundMessage("L.xlsm!Missing"));
    EXPECT_THAT(engine.log(), ::testing::Contains("call Workbooks.Open /src/a.xls"));
    EXPECT_TRUE(engine.saves().empty());
    EXPECT_EQ(engine.instancesRunning(), 0);
}

TEST(RunMacroOnWorkbook, NameThatIsNoProcedureNameFailsLikeAMissingMacroWithoutAnInstance)
{
    for (const std::string name : {"", "Bad Name", "M()", "M\"&x&\"", "Module1.M.x", "M\nShell"}) {
        InstalledFakeEngine engine;
        addLibraryAndSource(engine);
        EXPECT_EQ(test::ErrorText([&] { runM(name); }), MacroNotFoundMessage("L.xlsm!" + name));
        EXPECT_EQ(engine.instancesCreated(), 0) << name;
    }
}
