// The Excel object model of the LibreOffice engine, driven through the dispatch layer against a real office.
#include "integration/OfficeTestSession.h"

#include "automation/libreoffice/LibreOfficeEngine.h"
#include "core/Error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string lastError(const std::function<void()>& work)
{
    try {
        work();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

// A library and a source workbook in a fresh folder, and an instance that opened both (library first).
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        library = folder.path("Engine Lib.xlsm");
        WriteTestLibrary(library);
        source = folder.path("source.xlsx");
        Office().createWorkbook(source, {{"Data", "A1", Variant("original")}});
    }

    DispatchPtr openBoth(const std::string& sourcePath)
    {
        auto app = NewApplication();
        OpenWorkbook(*app, library);
        OpenWorkbook(*app, sourcePath);
        app->put("Visible", Variant(false));
        return app;
    }

    void run(DispatchObject& app, const std::string& macro, std::vector<Variant> args = {})
    {
        args.insert(args.begin(), Variant("Engine Lib.xlsm!" + macro));
        app.call("Run", args);
    }

    void saveSource(DispatchObject& app, const std::string& target)
    {
        std::vector<Variant> args(11, Variant::omitted());
        args[0] = Variant(target);
        args[7] = Variant(false);
        Object(app, "Workbooks", {Variant(2)})->call("SaveAs", args);
    }

    TestFolder folder;
    std::string library;
    std::string source;
};

TEST_F(EngineTest, OpenedWorkbookIsActiveAndMacroWritesIntoIt)
{
    auto app = openBoth(source);
    EXPECT_EQ(Object(*app, "Workbooks")->get("Count").toInt(), 2);
    EXPECT_EQ(Object(*app, "ActiveWorkbook")->get("Name").toString(), "source.xlsx");
    EXPECT_EQ(Object(*app, "Workbooks", {Variant(1)})->get("Name").toString(), "Engine Lib.xlsm");

    run(*app, "Stamp");
    const std::string target = folder.path("out.xlsx");
    saveSource(*app, target);
    app->call("Quit");

    EXPECT_EQ(Office().cellText(target, "Data", "A1"), "stamped");
    EXPECT_EQ(Office().cellText(target, "Data", "B1"), "Engine Lib.xlsm"); // ThisWorkbook is the library
}

TEST_F(EngineTest, ArgumentsArriveWithTheirKinds)
{
    auto app = openBoth(source);
    run(*app, "Kinds", {Variant(std::int32_t(7)), Variant(2.5), Variant("text"), Variant(true)});
    run(*app, "Missing", {Variant(std::int32_t(1)), Variant::omitted(), Variant::omitted()});
    run(*app, "Module1.Twice", {Variant(std::int32_t(21))});
    const std::string target = folder.path("kinds.xlsx");
    saveSource(*app, target);
    app->call("Quit");

    EXPECT_EQ(Office().cellText(target, "Data", "A2"), "Long|Double|String|Boolean");
    EXPECT_EQ(Office().cellText(target, "Data", "A3"), "False|True|True");
    EXPECT_EQ(Office().cellText(target, "Data", "A4"), "42");
}

} // namespace
} // namespace zarododi::test
