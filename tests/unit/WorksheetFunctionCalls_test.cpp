// Which WorksheetFunction calls of a module's text are routed through the functions that raise Excel's errors.
#include "engines/libreoffice/WorksheetFunctionCalls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zarododi::lo {
namespace {

using ::testing::HasSubstr;

// One line of Basic without its line break, the same line after routing, and the names routed,
// spelled as the line spells them.
struct RoutingCase
{
    const char* line;
    const char* routed;
    std::set<std::string> functions;
};

// Carries no state; it exists to bind the parameter type. The plain TESTs below share its name but
// not the fixture, and the cases run under the prefix Lines.
class WorksheetFunctionRouting : public ::testing::TestWithParam<RoutingCase>
{
};

// The qualifier must be complete: WorksheetFunction alone or behind Application, Excel or both, in
// any letter case. Behind another name, such as xl, it may be someone else's object and stays.
// Transpose is also routed when called on Application directly, whereas Application.Sum is not.
TEST_P(WorksheetFunctionRouting, RoutesTheCallsOfExcelsObjectOnly)
{
    const RoutingCase& c = GetParam();
    const RoutedCalls routed = RouteWorksheetFunctionCalls(std::string(c.line) + "\n");
    EXPECT_EQ(routed.text, std::string(c.routed) + "\n");
    // These names are what WorksheetFunctionModule takes to write the definitions, so one missing
    // here would leave a call to a function nobody defines.
    EXPECT_EQ(routed.functions, c.functions);
}

// The set tells letter case apart, so Transpose and transpose are two entries here; merging them
// is left to WorksheetFunctionModule. Set f = WorksheetFunction names no member, so there is
// nothing to route.
INSTANTIATE_TEST_SUITE_P(
    Lines, WorksheetFunctionRouting,
    ::testing::Values(RoutingCase{"x = WorksheetFunction.VLookup(a, r, 2, False)",
                                  "x = ZzWorksheetFunction_VLookup(a, r, 2, False)",
                                  {"VLookup"}},
                      RoutingCase{"x = Application.WorksheetFunction.Match(a, r, 0) + excel.worksheetfunction.Sum(r)",
                                  "x = ZzWorksheetFunction_Match(a, r, 0) + ZzWorksheetFunction_Sum(r)",
                                  {"Match", "Sum"}},
                      RoutingCase{"y = Excel.Application.WorksheetFunction.Pi", "y = ZzWorksheetFunction_Pi", {"Pi"}},
                      // strings, comments, other objects' members and names that only end alike stay
                      RoutingCase{"s = \"WorksheetFunction.Sum(1)\" ' WorksheetFunction.Max(2)",
                                  "s = \"WorksheetFunction.Sum(1)\" ' WorksheetFunction.Max(2)",
                                  {}},
                      RoutingCase{"v = xl.WorksheetFunction.Sum(r) + MyWorksheetFunction.Sum(r)",
                                  "v = xl.WorksheetFunction.Sum(r) + MyWorksheetFunction.Sum(r)",
                                  {}},
                      RoutingCase{"t = Application.Transpose(a) + excel.application.transpose (b)",
                                  "t = ZzWorksheetFunction_Transpose(a) + ZzWorksheetFunction_transpose (b)",
                                  {"Transpose", "transpose"}},
                      RoutingCase{"x = Application.Sum(r) + Application.TransposeAll(r) + o.Application.Transpose(r)",
                                  "x = Application.Sum(r) + Application.TransposeAll(r) + o.Application.Transpose(r)",
                                  {}},
                      RoutingCase{"Set f = WorksheetFunction", "Set f = WorksheetFunction", {}},
                      RoutingCase{"Rem WorksheetFunction.Sum(1)", "Rem WorksheetFunction.Sum(1)", {}}));

TEST(WorksheetFunctionRouting, KeepsEveryLineInItsPlace)
{
    // The inner call sits on a continued line and must be routed there, with the underscore and
    // the line break kept, so that the result has as many lines as the source.
    const std::string source = "Sub A()\n"
                               "    x = WorksheetFunction.Max(1, _\n"
                               "        WorksheetFunction.Min(2, 3))\n"
                               "End Sub\n";
    const RoutedCalls routed = RouteWorksheetFunctionCalls(source);
    EXPECT_EQ(routed.text, "Sub A()\n"
                           "    x = ZzWorksheetFunction_Max(1, _\n"
                           "        ZzWorksheetFunction_Min(2, 3))\n"
                           "End Sub\n");
}

// A leading dot belongs to the innermost open With. Inside With r, .Value and .Count are members
// of r, and after its End With the dot means the outer object again.
TEST(WorksheetFunctionRouting, RoutesTheMembersOfAWithBlockOnTheObjectOnly)
{
    // The dot of .5 starts a number and the one in ".Sum(" is text, so neither is a member. The
    // last line opens and closes its block between colons: .Median falls inside it and is routed,
    // .Mode comes after End With and is not.
    const std::string source = "With Application.WorksheetFunction\n"
                               "    top = .Max(r) - .Min(r) + x.Sum(r) + 1.5 * .5\n"
                               "    With r\n"
                               "        .Value = .Count\n"
                               "    End With\n"
                               "    Call .Sum(r): s = \".Sum(\"\n"
                               "End With\n"
                               "v = .Max(r)\n"
                               "With WorksheetFunction: m = .Median(r): End With: n = .Mode(r)\n";
    const RoutedCalls routed = RouteWorksheetFunctionCalls(source);
    EXPECT_EQ(routed.text, "With Application.WorksheetFunction\n"
                           "    top = ZzWorksheetFunction_Max(r) - ZzWorksheetFunction_Min(r) + x.Sum(r) + 1.5 * .5\n"
                           "    With r\n"
                           "        .Value = .Count\n"
                           "    End With\n"
                           "    Call ZzWorksheetFunction_Sum(r): s = \".Sum(\"\n"
                           "End With\n"
                           "v = .Max(r)\n"
                           "With WorksheetFunction: m = ZzWorksheetFunction_Median(r): End With: n = .Mode(r)\n");
    // Mode is missing because its only use lies outside a block, as are Value and Count, which
    // belong to r.
    EXPECT_EQ(routed.functions, (std::set<std::string>{"Max", "Min", "Sum", "Median"}));
}

TEST(WorksheetFunctionModuleText, RaisesExcelsErrorWhenTheOfficeGivesNoValueOrFails)
{
    // Two spellings of one name would define the same function twice, as Basic ignores letter
    // case; the spelling VLookup is the one kept.
    const std::string module = WorksheetFunctionModule({"VLookup", "vlookup", "Pi"});
    // one function per name, letter case ignored
    EXPECT_EQ(module.find("Function ZzWorksheetFunction_vlookup("), std::string::npos);
    // A ParamArray lets one function accept calls with different numbers of arguments; the cases
    // checked next pass them on one by one.
    EXPECT_THAT(module, HasSubstr("Public Function ZzWorksheetFunction_VLookup(ParamArray zzArguments())"));
    // The case number is the highest index in the ParamArray, not the count: -1 means no
    // arguments, and 2 means three, at indexes 0 to 2.
    EXPECT_THAT(module, HasSubstr("Case -1: zzResult = WorksheetFunction.Pi()\n"));
    EXPECT_THAT(module, HasSubstr("Case 2: zzResult = WorksheetFunction.VLookup(zzArguments(0), zzArguments(1), "
                                  "zzArguments(2))\n"));
    // A call can return without an error and still give nothing; an Empty result therefore takes
    // the same way out as a failure.
    EXPECT_THAT(module, HasSubstr("If IsEmpty(zzResult) Then GoTo ZzFailed"));
    // The message names the function by its own name, without the Zz prefix, so the macro's error
    // handling sees error 1004 with the name its author wrote.
    EXPECT_THAT(module,
                HasSubstr("Err.Raise 1004, , \"Unable to get the VLookup property of the WorksheetFunction class\""));
}

} // namespace
} // namespace zarododi::lo
