// The catalogue and Application.Run follow the library's own VBA project: its module order and its text, not
// the order and the rewritten lines of the office's loaded copy.
#include "integration/SharedOffice.h"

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

std::string libraryName(LibraryFormat format)
{
    return format == LibraryFormat::Xls ? "Order Lib.xls" : "Order Lib.xlsm";
}

std::string formatName(LibraryFormat format)
{
    return format == LibraryFormat::Xls ? "xls" : "xlsm";
}

VbaModuleSource stampModule(const std::string& name)
{
    return {name, "Sub Stamp()\n    ActiveSheet.Range(\"A1\").Value = \"stamped by " + name + "\"\nEnd Sub\n"};
}

// Two modules that both declare Stamp, written in the order given.
using TwoModules = std::tuple<LibraryFormat, std::string, std::string>;

class TwoModulesDeclaringStamp : public ::testing::TestWithParam<TwoModules>
{
protected:
    void SetUp() override
    {
        const auto& [format, first, second] = GetParam();
        library = folder.path(libraryName(format));
        Office().createLibrary(library, {stampModule(first), stampModule(second)}, format);
        source = folder.path("source.xlsx");
        CreateWorkbook(Office(), source, {{"Data", "A1", Variant("original")}});
    }

    TestFolder folder;
    std::string library;
    std::string source;
};

TEST_P(TwoModulesDeclaringStamp, TheFirstModuleOfTheProjectIsListedFirstAndRuns)
{
    const auto& [format, first, second] = GetParam();
    MacroEntryList list;
    ListLibraryMacros(Office().office(), library, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Stamp");
    EXPECT_EQ(list[0].code, WithCrLf(stampModule(first).code));
    EXPECT_EQ(list[1].code, WithCrLf(stampModule(second).code));

    const std::string target = folder.path("target.xlsx");
    RunMacroOnWorkbook(source, target, library, "Stamp", "");
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "stamped by " + first);
    // A qualified name still reaches the other module.
    RunMacroOnWorkbook(source, target, library, second + ".Stamp", "");
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "stamped by " + second);
}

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
};

// Names the office orders differently from the order given (newer offices write modules by their names' hashes).
TEST_P(AuthoredOrder, ModulesComeBackInTheOrderGivenAlsoAfterASave)
{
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
    RunMacroOnWorkbook(source, target, library, "Stamp", "");
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "stamped by Zeta");
    for (const std::string& name : given) {
        RunMacroOnWorkbook(source, target, library, name + ".Stamp", "");
        EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "stamped by " + name);
    }

    // Saved again through the engine, the library keeps its order.
    const std::string copy = folder.path("Copy " + libraryName(GetParam()));
    auto session = NewSession();
    session->saveAs(session->openHidden(library), copy);
    session->quit();
    EXPECT_EQ(standardModulesOf(copy), given);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AuthoredOrder, ::testing::Values(LibraryFormat::Xlsm, LibraryFormat::Xls),
                         [](const auto& info) { return formatName(info.param); });

class ProjectText : public ::testing::TestWithParam<LibraryFormat>
{
protected:
    TestFolder folder;
};

TEST_P(ProjectText, TheVbeGivesTheModulesInTheProjectsOrderWithTheirOwnText)
{
    const std::string library = folder.path(libraryName(GetParam()));
    const std::vector<VbaModuleSource> modules = {EngineModule("Module2.bas"), EngineModule("Module1.bas"),
                                                  EngineModule("Counter.cls")};
    Office().createLibrary(library, modules, GetParam());
    auto session = NewSession();
    const std::vector<LibraryModule> project = session->modules(session->openHidden(library));
    session->quit();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < project.size(); ++i) {
        const std::string& name = project[i].name;
        names.push_back(name);
        // The text without its last line break, as the VBA editor gives it.
        EXPECT_EQ(project[i].text + "\r\n", WithCrLf(modules[i].code)) << name;
        EXPECT_EQ(project[i].type, name == "Counter" ? 2 : 1) << name;
    }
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
    ListLibraryMacros(Office().office(), library, list);
    std::vector<std::string> names;
    for (const auto& entry : list)
        names.push_back(entry.name);
    ASSERT_THAT(names, ElementsAre("A", "X", "Y"));
    EXPECT_EQ(list[0].code, "Sub A(): End Sub\r\n");
    EXPECT_EQ(list[1].code, "Public Static Sub X()\r\n    Dim n As Long\r\nEnd Sub\r\n");
    EXPECT_EQ(list[2].code, "Sub Y()\r\nEnd Sub\r\n");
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
    RunMacroOnWorkbook(source, target, library, "A", "");
    EXPECT_EQ(CellText(Office(), target, "Data", "A2"), "a ran");
    RunMacroOnWorkbook(target, target, library, "Y", "");
    EXPECT_EQ(CellText(Office(), target, "Data", "A3"), "y ran");
}

INSTANTIATE_TEST_SUITE_P(Libraries, ProjectText, ::testing::Values(LibraryFormat::Xlsm, LibraryFormat::Xls),
                         [](const auto& info) { return formatName(info.param); });

} // namespace
} // namespace zarododi::test
