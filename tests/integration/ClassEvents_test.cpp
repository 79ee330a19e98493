// The events of a project's class modules (Event, RaiseEvent, WithEvents), run in the real office: each handler runs
// when Excel runs it, in Excel's order, and a ByRef argument it changes reaches the next handler and the raiser.
#include "integration/SharedOffice.h"
#include "integration/SourceAndTarget.h"

#include "automation/RunMacroOnWorkbook.h"
#include "core/Error.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;
using Kind = VbaModuleSource::Kind;

// Raises Changed with the new total, which a handler may lower (ByRef), and Reset.
const char* const CounterClass = "Option Explicit\n"
                                 "Public Event Changed(ByRef n As Long, ByVal why As String)\n"
                                 "Public Event Reset()\n"
                                 "Public Event Linked(other As Counter)\n"
                                 "Public Total As Long\n"
                                 "Public Sub Add(ByVal k As Long)\n"
                                 "    Dim n As Long\n"
                                 "    n = Total + k\n"
                                 "    RaiseEvent Changed(n, \"add\")\n"
                                 "    Total = n\n"
                                 "End Sub\n"
                                 "Public Sub Clear()\n"
                                 "    Total = 0\n"
                                 "    If Total = 0 Then RaiseEvent Reset\n"
                                 "End Sub\n"
                                 "Public Sub Link(ByVal other As Counter)\n"
                                 "    RaiseEvent Linked(other)\n"
                                 "End Sub\n";

// One WithEvents variable (with the Attribute line the VBA editor keeps after it), handling both events; a Cap above 0
// lowers the total a Changed passes.
const char* const WatcherClass = "Option Explicit\n"
                                 "Private WithEvents source As Counter\n"
                                 "Attribute source.VB_VarHelpID = -1\n"
                                 "Public Trail As String\n"
                                 "Public Label As String\n"
                                 "Public Cap As Long\n"
                                 "Public Sub Watch(ByVal c As Counter)\n"
                                 "    Set source = c\n"
                                 "End Sub\n"
                                 "Public Sub Leave()\n"
                                 "    Set Me.source = Nothing\n"
                                 "End Sub\n"
                                 "Private Sub source_Changed(n As Long, ByVal why As String)\n"
                                 "    Trail = Trail & \"[\" & Label & \" \" & why & \" \" & n & \"]\"\n"
                                 "    If Cap > 0 And n > Cap Then n = Cap\n"
                                 "End Sub\n"
                                 "Private Sub source_Reset()\n"
                                 "    Trail = Trail & \"[\" & Label & \" reset]\"\n"
                                 "End Sub\n";

// Two WithEvents variables of one class, without a Reset handler.
const char* const PairClass = "Option Explicit\n"
                              "Private WithEvents lower As Counter\n"
                              "Private WithEvents upper As Counter\n"
                              "Public Trail As String\n"
                              "Public Sub Hold(ByVal l As Counter, ByVal u As Counter)\n"
                              "    Set lower = l: Set upper = u\n"
                              "End Sub\n"
                              "Private Sub lower_Changed(n As Long, ByVal why As String)\n"
                              "    Trail = Trail & \"[lower \" & n & \"]\"\n"
                              "    n = n * 2\n"
                              "End Sub\n"
                              "Private Sub upper_Changed(n As Long, ByVal why As String)\n"
                              "    Trail = Trail & \"[upper \" & n & \"]\"\n"
                              "End Sub\n";

// A Public WithEvents variable that a standard module assigns.
const char* const FeederClass = "Option Explicit\n"
                                "Public WithEvents Feed As Counter\n"
                                "Public Seen As Long\n"
                                "Private Sub Feed_Changed(n As Long, ByVal why As String)\n"
                                "    Seen = Seen + n\n"
                                "End Sub\n";

// A WithEvents variable set to a new object when its class is made, handling an event that passes an object.
const char* const OwnerClass = "Option Explicit\n"
                               "Private WithEvents mine As Counter\n"
                               "Public Seen As String\n"
                               "Private Sub Class_Initialize()\n"
                               "    Set mine = New Counter\n"
                               "End Sub\n"
                               "Public Sub Bump()\n"
                               "    Dim x As New Counter\n"
                               "    mine.Add 2: mine.Clear\n"
                               "    x.Add 5\n"
                               "    mine.Link x\n"
                               "End Sub\n"
                               "Private Sub mine_Reset()\n"
                               "    Seen = Seen & \"reset \" & mine.Total\n"
                               "End Sub\n"
                               "Private Sub mine_Linked(other As Counter)\n"
                               "    Seen = Seen & \" linked \" & other.Total\n"
                               "End Sub\n";

const char* const EventsModule =
    "Option Explicit\n"
    "Sub Events()\n"
    "    Dim c As New Counter, d As New Counter, a As New Watcher, b As New Watcher\n"
    "    a.Label = \"a\": b.Label = \"b\": b.Cap = 10\n"
    "    a.Watch c\n"
    "    b.Watch c\n"
    "    c.Add 4\n"
    "    c.Add 9\n"
    "    ActiveSheet.Range(\"A1\").Value = a.Trail & \"|\" & b.Trail & \"|\" & c.Total\n"
    "    a.Trail = \"\": b.Trail = \"\"\n"
    "    a.Watch c\n"
    "    c.Add 1\n"
    "    ActiveSheet.Range(\"A2\").Value = a.Trail & \"|\" & b.Trail & \"|\" & c.Total\n"
    "    a.Trail = \"\": b.Trail = \"\"\n"
    "    b.Leave\n"
    "    c.Clear\n"
    "    a.Watch d\n"
    "    c.Add 2\n"
    "    d.Add 5\n"
    "    ActiveSheet.Range(\"A3\").Value = a.Trail & \"|\" & b.Trail & \"|\" & c.Total & \"|\" & d.Total\n"
    "    Dim e As New Counter, f As New Counter, p As New Pair, w As New Feeder\n"
    "    p.Hold e, e\n"
    "    e.Add 3\n"
    "    e.Clear\n"
    "    f.Add 7\n"
    "    f.Clear\n"
    "    Set w.Feed = f\n"
    "    f.Add 5\n"
    "    f.Add 2\n"
    "    ActiveSheet.Range(\"A4\").Value = p.Trail & \"|\" & e.Total & \"|\" & f.Total & \"|\" & w.Seen\n"
    "    Dim o As New Owner\n"
    "    o.Bump\n"
    "    ActiveSheet.Range(\"A5\").Value = o.Seen\n"
    "End Sub\n";

class ClassEvents : public SourceAndTarget<>
{
};

// Excel's results: handlers in the order their variables were assigned (an assignment moves a variable to the end),
// each seeing the ByRef argument as the one before left it; no delivery after Set ... = Nothing or to a variable
// without a handler; a class raising events with nobody listening runs as ever.
TEST_F(ClassEvents, HandlersRunAsInExcel)
{
    const std::string library = folder.path("events.xlsm");
    Office().createLibrary(library,
                           {{"Counter", CounterClass, Kind::Class},
                            {"Watcher", WatcherClass, Kind::Class},
                            {"Pair", PairClass, Kind::Class},
                            {"Feeder", FeederClass, Kind::Class},
                            {"Owner", OwnerClass, Kind::Class},
                            {"Run", EventsModule}},
                           LibraryFormat::Xlsm);
    RunMacroOnWorkbook(source, target, library, "Events", "");
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "[a add 4][a add 13]|[b add 4][b add 13]|10");
    EXPECT_EQ(CellText(Office(), target, "Data", "A2"), "[a add 10]|[b add 11]|10");
    EXPECT_EQ(CellText(Office(), target, "Data", "A3"), "[a reset][a add 5]||2|5");
    EXPECT_EQ(CellText(Office(), target, "Data", "A4"), "[lower 3][upper 6]|0|7|12");
    EXPECT_EQ(CellText(Office(), target, "Data", "A5"), "reset 0 linked 5");
}

TEST_F(ClassEvents, AWithEventsVariableOfExcelsObjectsFailsTheRunNamingModuleAndLine)
{
    const std::string library = folder.path("application.xlsm");
    Office().createLibrary(library,
                           {{"Good", "Sub Fine()\n    ActiveSheet.Range(\"A1\").Value = 1\nEnd Sub\n"},
                            {"Hooks", "Option Explicit\nPrivate WithEvents App As Application\n", Kind::Class}},
                           LibraryFormat::Xlsm);
    try {
        RunMacroOnWorkbook(source, target, library, "Fine", "");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Module 'Hooks' cannot run in LibreOffice as it runs in Excel. Line 2: the events of Application "
                  "(WithEvents App) are not raised in LibreOffice: only the events the project's own class modules "
                  "declare reach a handler there");
    }
    EXPECT_FALSE(fs::exists(target));
}

} // namespace
} // namespace zarododi::test
