// A library that does not compile: the run's error names the module and the line, and the engine tells which
// modules compile.
#include "integration/SharedOffice.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;

// Builds macro libraries from VBA source text in which one module has a syntax error, and checks
// how that error is reported. The parameterized test sends each case down the same path: the
// library and a small source workbook are made in a test folder, the run is attempted, and its
// error text is compared whole, after which no target file may exist. The second test skips the
// run and asks a session of its own for the compile result of each module. Both use GoodModule,
// which compiles and holds the macro Ok.
const char* const GoodModule = "Sub Ok()\n"
                               "    ActiveSheet.Range(\"A1\").Value = \"ran\"\n"
                               "End Sub\n";

struct BrokenLibraryCase
{
    const char* what;
    std::vector<VbaModuleSource> modules;
    // Passed to the run and repeated in the expected message as given, so a name qualified by its
    // module, Good.Ok, is expected as 'lib.xlsm!Good.Ok'.
    const char* macro;
    const char* expectedWhere; // what follows "does not compile: "
};

class BrokenLibrary : public ::testing::TestWithParam<BrokenLibraryCase>
{
};

TEST_P(BrokenLibrary, TheRunNamesTheModuleAndTheLineAndWritesNoTarget)
{
    const BrokenLibraryCase& c = GetParam();
    TestFolder folder;
    const std::string library = folder.path("lib.xlsm");
    Office().createLibrary(library, c.modules, LibraryFormat::Xlsm);
    const std::string source = folder.path("source.xlsx");
    CreateWorkbook(Office(), source, {{"", "A1", Variant("original")}});
    const std::string target = folder.path("target.xlsx");

    // In each case the macro sits in a module that compiles, so the error comes from another
    // module of the same library.
    const std::string error = ErrorText([&] { RunMacroOnWorkbook(source, target, library, c.macro, ""); });
    EXPECT_EQ(error, std::string("The macro 'lib.xlsm!") + c.macro +
                         "' cannot be run because the VBA code of its library does not compile: " + c.expectedWhere)
        << c.what;
    EXPECT_FALSE(fs::exists(target));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenLibrary,
    ::testing::Values(
        BrokenLibraryCase{
            "a bad statement in the second module",
            {{"Good", GoodModule},
             {"Bad", "Option Explicit\n\nSub Fine()\nEnd Sub\n\nSub Broken()\n    If Then Else\nEnd Sub\n"}},
            "Ok",
            "module Bad, line 7"},
        BrokenLibraryCase{
            "a block left open in the first module, the macro in a later one",
            {{"Open", "Sub Unclosed()\n    Dim i As Long\n    For i = 1 To 3\n    \nEnd Sub\n"}, {"Good", GoodModule}},
            "Ok",
            "module Open, line 3"},
        BrokenLibraryCase{
            "a bad declaration above the procedures",
            {{"Good", GoodModule}, {"Decl", "Option Explicit\nPublic Dim As Long\n\nSub Fine()\nEnd Sub\n"}},
            "Good.Ok",
            "module Decl, line 2"},
        BrokenLibraryCase{"a class module that does not compile",
                          {{"Good", GoodModule},
                           {"Shape",
                            "Private mSide As Double\n\nPublic Property Get Side() As Double\n    Side = = mSide\n"
                            "End Property\n",
                            VbaModuleSource::Kind::Class}},
                          "Ok",
                          "module Shape, line 4"},
        BrokenLibraryCase{"two broken procedures: the first is named",
                          {{"Good", GoodModule},
                           {"Twice", "Sub A()\n    x = 1\nEnd Sub\nSub B()\n    If Then Else\nEnd Sub\n"
                                     "Sub C()\n    y = (\nEnd Sub\n"}},
                          "Ok",
                          "module Twice, line 5"},
        BrokenLibraryCase{"two bad lines in one procedure: the first is named",
                          {{"Good", GoodModule},
                           {"TwoLines", "Sub A()\n    x = 1\n    If x = 1 Then\n        y = (\n    End If\n"
                                        "    z = = 2\nEnd Sub\n"}},
                          "Ok",
                          "module TwoLines, line 4"},
        BrokenLibraryCase{"two bad declarations, one inside a Type: the first is named",
                          {{"Good", GoodModule},
                           {"TwoDeclarations", "Option Explicit\nPrivate Type Job\n    Size As Long\n"
                                               "    Count As As Long\nEnd Type\nPublic Const = 3\n"}},
                          "Ok",
                          "module TwoDeclarations, line 4"},
        BrokenLibraryCase{
            "a module of declarations only",
            {{"Good", GoodModule}, {"Constants", "Option Explicit\nPublic Count As Long\nPublic Const = 3\n"}},
            "Ok",
            "module Constants, line 3"},
        BrokenLibraryCase{
            "modules that need each other compile; only the bad one is named",
            {{"Uses", "Option Explicit\nSub Ok()\n    Total = 2\n    ActiveSheet.Range(\"A1\").Value = Total\n"
                      "End Sub\n"},
             {"Bad", "Sub Broken()\n    x = (1 + \nEnd Sub\n"},
             {"Holds", "Option Explicit\nPublic Total As Long\n"}},
            "Ok",
            "module Bad, line 2"}));

TEST(CompileCheck, TheSessionTellsWhichModulesCompile)
{
    TestFolder folder;
    const std::string library = folder.path("lib.xls");
    // Good and Also have the same text, so Ok is declared twice in this library; both modules must
    // still count as compiling.
    Office().createLibrary(
        library, {{"Good", GoodModule}, {"Bad", "Sub Broken()\n    If Then Else\nEnd Sub\n"}, {"Also", GoodModule}},
        LibraryFormat::Xls);
    auto session = NewSession();
    std::vector<std::string> seen;
    for (const ModuleCompilation& module : session->compileCheck(session->openHidden(library)))
        seen.push_back(module.module + (module.compiles ? " ok" : " fails") + " " + std::to_string(module.line));
    session->quit();
    // The order in which the modules are reported is left open.
    EXPECT_THAT(seen, ::testing::UnorderedElementsAre("Good ok 0", "Bad fails 2", "Also ok 0"));
}

} // namespace
} // namespace zarododi::test
