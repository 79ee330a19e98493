/*
 * Runs two tables of cases about VBA classes whose Class_Terminate could run later in LibreOffice
 * than in Excel. The first asks VisibleTerminateLine whether a module's Class_Terminate does
 * anything beyond releasing members, and on which line it stands. The second gives
 * RefuseLateTerminates a module, its name and a fixed list of such classes, and compares the text
 * of the Error it throws. A line number links the two: the first finds where a Class_Terminate
 * stands, and the second quotes such a line in its message.
 */
#include "core/Error.h"
#include "vba/TerminateTiming.h"
#include "vba/VbaLexer.h"

#include <gtest/gtest.h>

#include <optional>

using namespace zarododi;
using namespace zarododi::vba;

namespace {

// One row of the first table: a class module and the answer expected for it.
struct TerminateCase
{
    const char* what;
    std::string module;
    std::optional<int> visible;
};

// Holds no state; GoogleTest uses its name to pair the test body with the table of cases below.
class TerminateEffects : public ::testing::TestWithParam<TerminateCase>
{
};

TEST_P(TerminateEffects, FindsATerminateThatDoesMoreThanRelease)
{
    // SplitLines returns a vector indexed from 0 while the answer counts from 1, so a heading at
    // index 0 is expected as 1.
    EXPECT_EQ(VisibleTerminateLine(SplitLines(GetParam().module)), GetParam().visible) << GetParam().what;
}

// The cases with an empty answer show what still counts as releasing: On Error Resume Next, Set to
// Nothing on a member with or without Me, Erase, Exit Sub, and an If around these. Code after End
// Sub does not count. One further statement makes the terminate visible, even behind a single-line
// If. Set Me.Context = Nothing releases the object's own member, but Set Parent.Child = Nothing
// changes another object and is reported. In the last case the Log call decides, and the releasing
// words in its string do not excuse it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TerminateEffects,
    ::testing::Values(
        TerminateCase{"no Class_Terminate", "Private m As Collection\nSub Work()\n    Log \"x\"\nEnd Sub\n", {}},
        TerminateCase{"releasing members, also through Me, under If, with Erase and Exit Sub",
                      "Private m As Collection, a() As Long, b() As Long\n"
                      "Private Sub Class_Terminate()\n"
                      "    On Error Resume Next ' quiet\n"
                      "    Set m = Nothing: Set Me.Context = Nothing\n"
                      "    If Not m Is Nothing Then Set m = Nothing\n"
                      "    If IsArray(a) Then\n        Erase a, b\n    Else\n        Exit Sub\n    End If\n"
                      "End Sub\n"
                      "Sub Other()\n    Log \"after the terminate\"\nEnd Sub\n",
                      {}},
        TerminateCase{"an empty Class_Terminate", "Private Sub Class_Terminate()\nEnd Sub\n", {}},
        TerminateCase{"calling another object, passing Me",
                      "Public Suite As Object\n\nPrivate Sub Class_Terminate()\n"
                      "    Me.Suite.TestComplete Me\n    Set Me.Context = Nothing\nEnd Sub\n",
                      3},
        TerminateCase{"calling its own procedure", "Sub Mark()\nEnd Sub\nSub Class_Terminate()\n    Mark\nEnd Sub\n",
                      3},
        TerminateCase{"writing a cell after releasing",
                      "Private Sub Class_Terminate()\n    Set m = Nothing\n"
                      "    ActiveSheet.Range(\"A1\").Value = 1\nEnd Sub\n",
                      1},
        TerminateCase{"an assignment to a module variable",
                      "Private Sub Class_Terminate()\n    Trail = Trail & \"~\"\nEnd Sub\n", 1},
        TerminateCase{"a single-line If that does more",
                      "Private Sub Class_Terminate()\n    If Not m Is Nothing Then m.Close\nEnd Sub\n", 1},
        TerminateCase{"setting another object's member to Nothing",
                      "Private Sub Class_Terminate()\n    Set Parent.Child = Nothing\nEnd Sub\n", 1},
        TerminateCase{"the releasing words only in a comment and a string",
                      "Private Sub Class_Terminate() ' Set m = Nothing\n    Log \"Set m = Nothing\"\nEnd Sub\n", 1}));

// A class Item whose Class_Terminate (line 7) does more than release its members.
const std::vector<VisibleTerminate> Classes{{"Item", 7}};

// One row of the second table: a module that may use the class Item, and the refusal expected for
// it.
struct UseCase
{
    const char* what;
    // Name of the module that holds the source. It decides the WithEvents cases: the same
    // declaration is refused inside Item, whose own objects it would keep alive, and taken inside
    // Watcher, which is not in the list of classes.
    std::string module;
    // The module's text; the "Line n" that opens a refusal counts its lines from 1.
    std::string source;
    std::string refusal; // empty when the module is taken
};

class LateTerminates : public ::testing::TestWithParam<UseCase>
{
};

// Checks both outcomes in one body: a row without a refusal must run through, and a row with one
// must throw an Error with exactly that text.
TEST_P(LateTerminates, RefusesAUseWhoseTerminateRunsLate)
{
    const UseCase& use = GetParam();
    try {
        // The class list is the same for the whole table, so the module's name and its source
        // alone decide the outcome.
        RefuseLateTerminates(SplitLines(use.source), use.module, Classes);
        // Reached when nothing was thrown. A row that expects a refusal fails here, because its
        // text differs from the empty string.
        EXPECT_EQ(use.refusal, "") << use.what << ": taken";
    } catch (const Error& e) {
        // The whole message is compared, so a change of wording or of line counting shows up here,
        // as does a refusal of a row that should be taken.
        EXPECT_EQ(std::string(e.what()), use.refusal) << use.what;
    }
}

const std::string ItsTerminate = ": the Class_Terminate of Item (module Item, line 7) does more than release the "
                                 "object's members, and ";
// The reason that ends the messages about functions and Property Get; arrays and WithEvents
// variables end with reasons of their own.
const std::string HeldResult = "LibreOffice keeps the result of a function or Property Get alive until the procedure "
                               "is called again, so it would run later than in Excel";

INSTANTIATE_TEST_SUITE_P(
    Cases, LateTerminates,
    ::testing::Values(
        UseCase{"variables, New, Set Nothing, collections, a Sub's parameter and a Function of another class", "Main",
                "Sub Run(ByVal given As Item)\n"
                "    Dim x As Item, y As New Item, c As New Collection\n"
                "    Set x = New Item: c.Add x: c.Remove 1\n"
                "    Set x = Nothing\n"
                "End Sub\n"
                "Function Count(ByVal i As Item) As Long\n    Count = 1\nEnd Function\n"
                "Function Other() As Items\n    Set Other = New Items\nEnd Function\n"
                "Property Set Current(ByVal v As Item)\nEnd Property\n",
                ""},
        UseCase{"a Function returning the class", "Main",
                "Option Explicit\n\nPublic Function Make(ByVal n As String) As Item\n"
                "    Set Make = New Item\nEnd Function\n",
                "Line 3: Make returns an object of the class Item" + ItsTerminate + HeldResult},
        UseCase{"a Property Get returning the class, qualified, continued", "Holder",
                "Public Property Get Current( _\n    ) As Project.Item\nEnd Property\n",
                "Line 1: Current returns an object of the class Item" + ItsTerminate + HeldResult},
        UseCase{"a Function As Object setting its result to a New object of the class", "Main",
                "Function Make() As Object\n    Dim s As String: s = \"As Item\"\n"
                "    Set Make = New Item\nEnd Function\n",
                "Line 3: Make returns an object of the class Item" + ItsTerminate + HeldResult},
        UseCase{"a Function As Variant setting its result to a local variable of the class", "Main",
                "Function Make() As Variant\n    Dim made As New Item, other As Collection\n"
                "    Set Make = other\n    Set Make = made\nEnd Function\n",
                "Line 4: Make returns an object of the class Item" + ItsTerminate + HeldResult},
        UseCase{"a Property Get As Object returning its parameter of the class", "Main",
                "Property Get Passed(Optional ByVal given As Item) As Object\n    Set Passed = given\nEnd Property\n",
                "Line 2: Passed returns an object of the class Item" + ItsTerminate + HeldResult},
        UseCase{"a local variable of the class in one procedure, a Function returning a namesake in the next", "Main",
                "Sub Run()\n    Dim made As Item\nEnd Sub\n"
                "Function Make(made As Collection) As Object\n    Set Make = made\nEnd Function\n",
                ""},
        UseCase{"a Function As Object setting another function's result", "Main",
                "Function Make() As Object\nEnd Function\nFunction Other() As Object\n"
                "    Set Make = New Item\nEnd Function\n",
                ""},
        UseCase{"an array of the class among other variables", "Main",
                "Sub Run()\n    Dim n As Long, list(1 To 3) As Item ' As Item\nEnd Sub\n",
                "Line 2: the array list holds Item objects" + ItsTerminate +
                    "LibreOffice ends an element set to Nothing only with the array (ending there an object Excel "
                    "never made), so it would run later than in Excel"},
        UseCase{"a module's array of the class, and an array of another class", "Main",
                "Private others(2) As Collection\nPrivate items() As New Item\n",
                "Line 2: the array items holds Item objects" + ItsTerminate +
                    "LibreOffice ends an element set to Nothing only with the array (ending there an object Excel "
                    "never made), so it would run later than in Excel"},
        UseCase{"a WithEvents variable in the class itself", "Item",
                "Private WithEvents source As Counter\nAttribute source.VB_VarHelpID = -1\n",
                "Line 1: a WithEvents variable of Item" + ItsTerminate +
                    "LibreOffice keeps the object alive while the variable is connected to a living object, so it "
                    "would run later than in Excel"},
        UseCase{"a WithEvents variable in another class", "Watcher", "Private WithEvents source As Counter\n", ""},
        UseCase{"its own Class_Terminate passing Me, besides members of Me and Me in a comment and a string", "Item",
                "Public Parent As Object\n\n\n\n\n"
                "Private Sub Class_Terminate() ' Me\n    Set Me.Parent = Nothing\n"
                "    If Not Parent Is Nothing Then Parent.Completed Me: Log \"Me\"\nEnd Sub\n",
                "Line 8: the Class_Terminate of Item passes the object itself (Me) on, which LibreOffice does not "
                "survive: the office ends unexpectedly when a second such Class_Terminate runs"},
        UseCase{"Me passed outside its Class_Terminate", "Item",
                "Sub Register()\n    Registry.Add Me\nEnd Sub\nPrivate Sub Class_Terminate()\n"
                "    Trail = Trail & \"~\"\nEnd Sub\n",
                ""},
        UseCase{"the class named only in comments and strings", "Main",
                "Function Make() As Long ' As Item\n    Make = Len(\"Set Make = New Item\")\nEnd Function\n", ""}));

} // namespace
