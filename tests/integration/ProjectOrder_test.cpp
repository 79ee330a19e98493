// The catalogue and Application.Run follow the library's own VBA project: its module order and its text, not
// the order and the rewritten lines of the office's loaded copy.
#include "integration/SharedOffice.h"

#include "automation/AutomationFactory.h"
#include "automation/RunMacroOnWorkbook.h"
#include "core/Error.h"
#include "formats/VbaProjectFile.h"
#include "libraries/LibraryWorkbook.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

namespace zarododi::test {
namespace {

using ::testing::ElementsAre;

// The fixtures below build their library under this name, and the test that saves again puts Copy
// in front of it, so file extension and format stay matched. Xls gives .xls and any other format
// .xlsm.
std::string libraryName(LibraryFormat format)
{
    return format == LibraryFormat::Xls ? "Order Lib.xls" : "Order Lib.xlsm";
}

// Used in test names, where GoogleTest takes letters, digits and underscores; hence no dot.
std::string formatName(LibraryFormat format)
{
    return format == LibraryFormat::Xls ? "xls" : "xlsm";
}

// The macro writes its own module's name, so cell A1 shows which of several equally named macros
// ran, and the code text differs from module to module.
VbaModuleSource stampModule(const std::string& name)
{
    return {name, "Sub Stamp()\n    ActiveSheet.Range(\"A1\").Value = \"stamped by " + name + "\"\nEnd Sub\n"};
}

// Two modules that both declare Stamp, written in the order given.
using TwoModules = std::tuple<LibraryFormat, std::string, std::string>;

class TwoModulesDeclaringStamp : public ::testing::TestWithParam<TwoModules>
{
protected:
    // Creates the library before the source workbook; the target is left to the test, as the macro
    // run writes it.
    void SetUp() override
    {
        const auto& [format, first, second] = GetParam();
        library = folder.path(libraryName(format));
        Office().createLibrary(library, {stampModule(first), stampModule(second)}, format);
        source = folder.path("source.xlsx");
        CreateWorkbook(Office(), source, {{"Data", "A1", Variant("original")}});
    }

    TestFolder folder;
    // Not mentioned by the tests: it works through its lifetime. Declared after folder, it is
    // destroyed before it.
    ScopedAutomationFactory engine{Office().factory()};
    std::string library;
    std::string source;
};

TEST_P(TwoModulesDeclaringStamp, TheFirstModuleOfTheProjectIsListedFirstAndRuns)
{
    const auto& [format, first, second] = GetParam();
    MacroEntryList list;
    ListLibraryMacros(library, list);
    // Fatal on a wrong size, because the next checks index both entries.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].text, "Stamp");
    // Both entries read Stamp, so the code tells them apart. Each module consists of its macro
    // alone, which makes the macro's code equal to the module's text once the line ends are CR LF.
    EXPECT_EQ(list[0].item->MacroCode, WithCrLf(stampModule(first).code));
    EXPECT_EQ(list[1].item->MacroCode, WithCrLf(stampModule(second).code));

    const std::string target = folder.path("target.xlsx");
    // The unqualified name fits both modules, and the first one of the project has to win. For
    // Zeta before Alpha the cell must read "stamped by Zeta", where an alphabetical search would
    // run Alpha's.
    RunMacroOnWorkbook(source, target, library, "Stamp", "");
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "stamped by " + first);
    // A qualified name still reaches the other module.
    RunMacroOnWorkbook(source, target, library, second + ".Stamp", "");
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "stamped by " + second);
}

// Eight combinations, four pairs for each format. Only Module1 with Module2 is in alphabetical
// order; the other three pairs fail if the modules get sorted by name.
INSTANTIATE_TEST_SUITE_P(Libraries, TwoModulesDeclaringStamp,
                         ::testing::Combine(::testing::Values(LibraryFormat::Xlsm, LibraryFormat::Xls),
                                            ::testing::Values(std::string("Module1"), std::string("Zeta")),
                                            ::testing::Values(std::string("Module2"), std::string("Alpha"))),
                         [](const auto& info) {
                             return formatName(std::get<0>(info.param)) + "_" + std::get<1>(info.param) + "_" +
                                    std::get<2>(info.param);
                         });

// The standard modules of a workbook file's own project, in its order.
std::vector<std::string> standardModulesOf(const std::string& path)
{
    // Works from the file's path, without an application object. A file with no project yields an
    // empty list, which then differs from the expected names. Modules of other kinds, such as
    // those of the workbook and its sheets, are skipped.
    const auto project = formats::ReadVbaProject(path);
    std::vector<std::string> names;
    if (project)
        for (const formats::VbaProjectModule& module : project->modules)
            if (module.kind == formats::VbaModuleKind::Standard)
                names.push_back(module.name);
    return names;
}

class AuthoredOrder : public ::testing::TestWithParam<LibraryFormat>
{
protected:
    TestFolder folder;
    ScopedAutomationFactory engine{Office().factory()};
};

// Names the office orders differently from the order given (newer offices write modules by their names' hashes).
TEST_P(AuthoredOrder, ModulesComeBackInTheOrderGivenAlsoAfterASave)
{
    // Neither ascending nor descending by name, so sorting either way would show.
    const std::vector<std::string> given = {"Zeta", "Alpha", "Module1"};
    const std::string library = folder.path(libraryName(GetParam()));
    std::vector<VbaModuleSource> modules;
    for (const std::string& name : given)
        modules.push_back(stampModule(name));
    Office().createLibrary(library, modules, GetParam());
    EXPECT_EQ(standardModulesOf(library), given);

    // The office loads every module of the rewritten file: each runs by its qualified name.
    const std::string source = folder.path("source.xlsx");
    CreateWorkbook(Office(), source, {{"Data", "A1", Variant("original")}});
    const std::string target = folder.path("target.xlsx");
    // Zeta comes first in the project, so the plain name must reach it.
    RunMacroOnWorkbook(source, target, library, "Stamp", "");
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "stamped by Zeta");
    for (const std::string& name : given) {
        RunMacroOnWorkbook(source, target, library, name + ".Stamp", "");
        EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "stamped by " + name);
    }

    // Saved again through the engine, the library keeps its order.
    const std::string copy = folder.path("Copy " + libraryName(GetParam()));
    auto app = NewApplication();
    OpenWorkbook(*app, library);
    // SaveAs takes its arguments by position: only the first, the file name, is given and the
    // other ten are omitted. As no format is passed, the copy keeps the library's extension.
    std::vector<Variant> args(11, Variant::omitted());
    args[0] = Variant(copy);
    // Collections of the office count from 1, and the library is the one workbook this test opened
    // in the application.
    Object(*app, "Workbooks", {Variant(1)})->call("SaveAs", args);
    // Ends the application before the copy is read from disk.
    app->call("Quit");
    EXPECT_EQ(standardModulesOf(copy), given);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AuthoredOrder, ::testing::Values(LibraryFormat::Xlsm, LibraryFormat::Xls),
                         [](const auto& info) { return formatName(info.param); });

class ProjectText : public ::testing::TestWithParam<LibraryFormat>
{
protected:
    TestFolder folder;
    ScopedAutomationFactory engine{Office().factory()};
};

TEST_P(ProjectText, TheVbeGivesTheModulesInTheProjectsOrderWithTheirOwnText)
{
    const std::string library = folder.path(libraryName(GetParam()));
    const std::vector<VbaModuleSource> modules = {EngineModule("Module2.bas"), EngineModule("Module1.bas"),
                                                  EngineModule("Counter.cls")};
    Office().createLibrary(library, modules, GetParam());
    auto app = NewApplication();
    OpenWorkbook(*app, library);
    // Walks down from the application anew at each use, so no reference to the collection is kept
    // between the steps.
    auto components = [&] { return Object(*Object(*Object(*app, "VBE"), "ActiveVBProject"), "VBComponents"); };
    std::vector<std::string> names;
    // Component i is compared with modules[i - 1], so a wrong order already fails on the text. The
    // last check expects just the three modules given, with no components for the workbook or its
    // sheets.
    for (std::int32_t i = 1; i <= components()->get("Count").toInt(); ++i) {
        auto component = components()->call("Item", {Variant(i)}).toObject();
        const std::string name = component->get("Name").toString();
        names.push_back(name);
        auto code = Object(*component, "CodeModule");
        // Lines gives the text without its last line break, as the VBA editor does.
        EXPECT_EQ(code->get("Lines", {Variant(1), code->get("CountOfLines")}).toString() + "\r\n",
                  WithCrLf(modules[static_cast<std::size_t>(i) - 1].code))
            << name;
        // The office's component types: 2 is a class module, 1 a standard module.
        EXPECT_EQ(component->get("Type").toInt(), name == "Counter" ? 2 : 1) << name;
    }
    app->call("Quit");
    EXPECT_THAT(names, ElementsAre("Module2", "Module1", "Counter"));
}

TEST_P(ProjectText, MacrosOnOneLineAndAfterAStaticSubAreListed)
{
    const std::string library = folder.path(libraryName(GetParam()));
    Office().createLibrary(library,
                           {{"Lines", "Sub A(): End Sub\n"
                                      "Public Static Sub X()\n"
                                      "    Dim n As Long\n"
                                      "End Sub\n"
                                      "Sub Y()\n"
                                      "End Sub\n"}},
                           GetParam());
    MacroEntryList list;
    ListLibraryMacros(library, list);
    std::vector<std::string> names;
    for (const auto& entry : list)
        names.push_back(entry.text);
    // Three macros must come out of one module, each with its own lines only. A ends on the line
    // it starts on, so its code must not run on into X, and the words Public Static before Sub
    // must stay part of X's code.
    ASSERT_THAT(names, ElementsAre("A", "X", "Y"));
    EXPECT_EQ(list[0].item->MacroCode, "Sub A(): End Sub\r\n");
    EXPECT_EQ(list[1].item->MacroCode, "Public Static Sub X()\r\n    Dim n As Long\r\nEnd Sub\r\n");
    EXPECT_EQ(list[2].item->MacroCode, "Sub Y()\r\nEnd Sub\r\n");
}

// The office drops a one-line macro when it loads the project (it keeps the line as a comment); the loaded copy
// gets its code back, so it runs like the macros after it.
TEST_P(ProjectText, AOneLineMacroTheOfficeDropsRunsAsTheNextOnes)
{
    const std::string library = folder.path(libraryName(GetParam()));
    Office().createLibrary(library,
                           {{"Lines", "Sub A(): ActiveSheet.Range(\"A2\").Value = \"a ran\": End Sub\n"
                                      "Sub Y()\n"
                                      "    ActiveSheet.Range(\"A3\").Value = \"y ran\"\n"
                                      "End Sub\n"}},
                           GetParam());
    const std::string source = folder.path("source.xlsx");
    CreateWorkbook(Office(), source, {{"Data", "A1", Variant("original")}});
    const std::string target = folder.path("target.xlsx");
    // Has to come first, as it produces the target that the second run opens.
    RunMacroOnWorkbook(source, target, library, "A", "");
    EXPECT_EQ(CellText(Office(), target, "Data", "A2"), "a ran");
    // Target is input and output here, so Y runs on the workbook A has already changed.
    RunMacroOnWorkbook(target, target, library, "Y", "");
    EXPECT_EQ(CellText(Office(), target, "Data", "A3"), "y ran");
}

INSTANTIATE_TEST_SUITE_P(Libraries, ProjectText, ::testing::Values(LibraryFormat::Xlsm, LibraryFormat::Xls),
                         [](const auto& info) { return formatName(info.param); });

} // namespace
} // namespace zarododi::test
