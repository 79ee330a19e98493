// When the real office runs a class's Class_Terminate: at Excel's moment where the office ends the object when Excel
// does, and a refusal naming module and line before anything runs where it would end it later.
#include "integration/SharedOffice.h"
#include "integration/SourceAndTarget.h"

#include "automation/RunMacroOnWorkbook.h"
#include "core/Error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;
using Kind = VbaModuleSource::Kind;

// Its Class_Terminate writes to a module variable: it runs where the program can see it.
const char* const ItemClass = "Option Explicit\n"
                              "Public Name As String\n"
                              "Private Sub Class_Terminate()\n"
                              "    Trail = Trail & \"~\" & Name\n"
                              "End Sub\n";

// Its Class_Terminate only releases its members: returned by a function, it is taken.
const char* const BoxClass = "Option Explicit\n"
                             "Public Items As Collection\n"
                             "Private Sub Class_Initialize()\n"
                             "    Set Items = New Collection\n"
                             "End Sub\n"
                             "Private Sub Class_Terminate()\n"
                             "    If Not Items Is Nothing Then Set Items = Nothing\n"
                             "End Sub\n";

// Its Class_Terminate calls its owner, which a standard module assigns.
const char* const EntryClass = "Option Explicit\n"
                               "Public Name As String\n"
                               "Public Owner As Registry\n"
                               "Private Sub Class_Terminate()\n"
                               "    Owner.Completed Name\n"
                               "End Sub\n";

// Completed appends instead of replacing, so Done shows both which entries ended and in what
// order. The class holds no reference back to an Entry, so no cycle keeps either object alive.
const char* const RegistryClass = "Option Explicit\n"
                                  "Public Done As String\n"
                                  "Public Sub Completed(ByVal n As String)\n"
                                  "    Done = Done & n\n"
                                  "End Sub\n";

// Trail is a log of the order of events: Class_Terminate adds "~" and the object's name, "+" marks
// a point where one reference has gone but another must still keep the object alive, and "|"
// closes a step. A terminate that ran early or late would thus land on the wrong side of a mark.
// The last Entry gets its Owner before it is let go, because its Class_Terminate calls Owner and
// would fail on Nothing.
const char* const TimingModule = "Option Explicit\n"
                                 "Public Trail As String\n"
                                 "Private Sub Scoped()\n"
                                 "    Dim s As New Item\n"
                                 "    s.Name = \"b\"\n"
                                 "End Sub\n"
                                 "Private Function NewBox(ByVal n As Long) As Box\n"
                                 "    Dim b As New Box\n"
                                 "    b.Items.Add n\n"
                                 "    Set NewBox = b\n"
                                 "End Function\n"
                                 "Sub Timing()\n"
                                 "    Dim x As Item, y As Item, c As New Collection, v As Variant\n"
                                 "    Trail = \"\"\n"
                                 "    Set x = New Item: x.Name = \"a\": Set x = Nothing: Trail = Trail & \"|\"\n"
                                 "    Call Scoped: Trail = Trail & \"|\"\n"
                                 "    Set x = New Item: x.Name = \"c\": c.Add x: Set x = Nothing\n"
                                 "    Trail = Trail & \"+\": c.Remove 1: Trail = Trail & \"|\"\n"
                                 "    Set x = New Item: x.Name = \"d\": Set x = New Item: x.Name = \"e\"\n"
                                 "    Trail = Trail & \"|\"\n"
                                 "    Set v = New Item: v.Name = \"f\": v = Empty: Trail = Trail & \"|\"\n"
                                 "    Set x = New Item: x.Name = \"g\": Set y = x: Set x = Nothing\n"
                                 "    Trail = Trail & \"+\": Set y = Nothing: Trail = Trail & \"|\"\n"
                                 "    Set x = Nothing\n"
                                 "    ActiveSheet.Range(\"A1\").Value = Trail\n"
                                 "    ActiveSheet.Range(\"A2\").Value = NewBox(3).Items.Item(1)\n"
                                 "    Dim r As New Registry, e As Entry\n"
                                 "    Set e = New Entry: e.Name = \"p\": Set e.Owner = r: Set e = Nothing\n"
                                 "    Trail = r.Done & \"|\"\n"
                                 "    Set e = New Entry: e.Name = \"q\": Set e.Owner = r: Set e = New Entry\n"
                                 "    Trail = Trail & r.Done & \"|\"\n"
                                 "    ActiveSheet.Range(\"A3\").Value = Trail\n"
                                 "    Set e.Owner = r: Set e = Nothing\n"
                                 "End Sub\n";

// Adds nothing to the fixture, but gives these tests a suite name of their own, as TEST_F takes it
// from the class.
class TerminateTiming : public SourceAndTarget<>
{
};

// Excel's moments: Set x = Nothing, a local at the end of its procedure, an element removed from a collection, a
// variable assigned another object, a Variant assigned Empty, the last of two references let go; a Class_Terminate
// that calls another object.
TEST_F(TerminateTiming, RunsAtExcelsMomentWhereTheOfficeEndsTheObjectAsExcelDoes)
{
    // The classes go in with the kind Class, while Moments keeps the default of a standard module.
    // Trail has to be public there, because the Class_Terminate of Item writes to it from another
    // module.
    const std::string library = folder.path("timing.xlsm");
    Office().createLibrary(library,
                           {{"Item", ItemClass, Kind::Class},
                            {"Box", BoxClass, Kind::Class},
                            {"Entry", EntryClass, Kind::Class},
                            {"Registry", RegistryClass, Kind::Class},
                            {"Moments", TimingModule}},
                           LibraryFormat::Xlsm);
    RunMacroOnWorkbook(source, target, library, "Timing", "");
    // Read step by step: "~a" at Set x = Nothing; "~b" when Scoped returns; "+~c" only once the
    // collection lets go too; "~d" when x takes the object named e; "~f" when v becomes Empty.
    // "~e" comes in the last step, since x held that object until it was assigned g, and "~g"
    // follows the "+" because y still referred to it.
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "~a|~b|+~c|~d|~f|~e+~g|");
    // NewBox(3) returns a Box whose Class_Terminate merely releases its collection. The run must
    // accept that function, and the element must still be readable through the returned object.
    EXPECT_EQ(CellText(Office(), target, "Data", "A2"), "3");
    // Done is "p" after the first Entry ends, which gives "p|". Assigning a new Entry to e ends
    // the second at once, so Done is "pq" and the cell holds "p|pq|". The third Entry ends after
    // the cell is written and does not show.
    EXPECT_EQ(CellText(Office(), target, "Data", "A3"), "p|pq|");
}

// One refused library with the complete message expected for it. The message is compared as a
// whole, so a change to its wording, its module name or its line number has to be repeated here.
struct RefusedUse
{
    const char* what;
    std::vector<VbaModuleSource> modules; // besides Item and the module of the macro
    std::string refusal;
};

// A use whose terminate the office would run later than Excel fails the run before the macro starts: no cell written,
// no target saved.
TEST_F(TerminateTiming, AUseWhoseTerminateWouldRunLateFailsTheRunNamingModuleAndLine)
{
    const std::string why = ": the Class_Terminate of Item (module Item, line 3) does more than release the object's "
                            "members, and ";
    const std::string listener = "Option Explicit\nPublic Name As String\nPrivate WithEvents source As Counter\n"
                                 "Private Sub Class_Terminate()\n    Trail = Trail & \"~\" & Name\nEnd Sub\n"
                                 "Private Sub source_Changed()\nEnd Sub\n";
    const RefusedUse uses[] = {
        {"a function's result",
         {{"Uses",
           "Option Explicit\nPublic Trail As String\n"
           "Function Make(ByVal n As String) As Item\n    Set Make = New Item\n    Make.Name = n\nEnd Function\n"}},
         "Module 'Uses' cannot run in LibreOffice as it runs in Excel. Line 3: Make returns an object of the class "
         "Item" +
             why +
             "LibreOffice keeps the result of a function or Property Get alive until the procedure is called again, "
             "so it would run later than in Excel"},
        {"an array",
         {{"Uses", "Option Explicit\nPublic Trail As String\nPrivate Cache(3) As Item\n"}},
         "Module 'Uses' cannot run in LibreOffice as it runs in Excel. Line 3: the array Cache holds Item objects" +
             why +
             "LibreOffice ends an element set to Nothing only with the array (ending there an object Excel never "
             "made), so it would run later than in Excel"},
        {"a WithEvents variable of the class",
         {{"Uses", "Option Explicit\nPublic Trail As String\n"},
          {"Counter", "Public Event Changed()\nSub Bump()\n    RaiseEvent Changed\nEnd Sub\n", Kind::Class},
          {"Listener", listener, Kind::Class}},
         "Module 'Listener' cannot run in LibreOffice as it runs in Excel. Line 3: a WithEvents variable of Listener: "
         "the Class_Terminate of Listener (module Listener, line 4) does more than release the object's members, and "
         "LibreOffice keeps the object alive while the variable is connected to a living object, so it would run "
         "later than in Excel"},
    };
    for (const RefusedUse& use : uses) {
        const std::string library = folder.path("refused.xlsm");
        // The cases share one path, so the library of the case before is removed first.
        fs::remove(library);
        // Fine uses none of the other modules, so the refusal must come from examining the
        // library's code and not from running it. Item is present in the Listener case as well
        // without being named in its message: a class with such a Class_Terminate is not refused
        // for merely being there.
        std::vector<VbaModuleSource> modules{{"Item", ItemClass, Kind::Class},
                                             {"Run", "Sub Fine()\n    ActiveSheet.Range(\"A1\").Value = 1\nEnd Sub\n"}};
        modules.insert(modules.end(), use.modules.begin(), use.modules.end());
        Office().createLibrary(library, modules, LibraryFormat::Xlsm);
        try {
            RunMacroOnWorkbook(source, target, library, "Fine", "");
            ADD_FAILURE() << use.what << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), use.refusal) << use.what;
        }
        // The target's path is shared too; as no case may save it, a file found here is reported
        // with the label of the case.
        EXPECT_FALSE(fs::exists(target)) << use.what;
    }
}

// The office ends unexpectedly when a second Class_Terminate passing Me on runs, at whatever moment: the class is
// refused before the macro starts.
TEST_F(TerminateTiming, AClassTerminatePassingItselfOnFailsTheRunNamingModuleAndLine)
{
    // Unlike EntryClass above, which passes only its Name and is accepted, this class hands over
    // Me. Fine never creates an Entry, so the code of the class alone has to be enough for the
    // refusal.
    const std::string library = folder.path("passing.xlsm");
    Office().createLibrary(library,
                           {{"Entry",
                             "Option Explicit\nPublic Name As String\nPublic Owner As Object\n"
                             "Private Sub Class_Terminate()\n    Owner.Completed Me\nEnd Sub\n",
                             Kind::Class},
                            {"Uses", "Sub Fine()\n    ActiveSheet.Range(\"A1\").Value = 1\nEnd Sub\n"}},
                           LibraryFormat::Xlsm);
    try {
        RunMacroOnWorkbook(source, target, library, "Fine", "");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Module 'Entry' cannot run in LibreOffice as it runs in Excel. Line 5: the Class_Terminate of Entry "
                  "passes the object itself (Me) on, which LibreOffice does not survive: the office ends unexpectedly "
                  "when a second such Class_Terminate runs");
    }
    EXPECT_FALSE(fs::exists(target));
}

} // namespace
} // namespace zarododi::test
