/*
 * Checks the source rewriting that replaces VBA class events by plain calls: RaiseEvent becomes a
 * call of an added ZzRaise_ procedure, that one calls a ZzOn_ dispatch in the listeners, and the
 * dispatch calls the handler. project() describes a raising class Counter and a listening class
 * Panel; rewrite() runs one module against that project and parts the module's own lines from the
 * added ones. The tests compare text only and run no Basic, so expected lines must match the
 * generated ones down to the indentation.
 */
#include "core/Error.h"
#include "vba/ClassEvents.h"
#include "vba/VbaLexer.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zarododi;
using namespace zarododi::vba;

namespace {

// A class Counter raising Changed and Reset, and a class Panel whose Public WithEvents variable Feed listens to it.
const char* const CounterClass = "Option Explicit\n"
                                 "Public Event Changed(ByRef n As Long, ByVal why As String) ' count moved\n"
                                 "Event Reset()\n"
                                 "Public Total As Long\n";

// Merges the facts of the two classes as a whole project would have them. Counter gives the one
// event source; Panel declares no event and so adds only a public listener, Feed.
ProjectEvents project()
{
    ProjectEvents events = EventsDeclaredBy("Counter", CounterClass);
    AddEvents(events, EventsDeclaredBy("Panel", "Public WithEvents Feed As Counter\n"));
    return events;
}

struct Rewritten
{
    std::vector<std::string> module; // the module's own lines, rewritten
    std::vector<std::string> added;  // the lines added after them
};

Rewritten rewrite(const std::string& module, const std::string& source)
{
    // The vector is both input and output: ConnectClassEvents rewrites the lines in place and
    // appends its procedures. The count taken before the call is therefore the border between the
    // two halves of the result. A module missing from project(), such as Grid, still has its
    // events rewritten, because they are found in its own lines.
    std::vector<std::string> lines = SplitLines(source);
    const std::size_t count = lines.size();
    std::vector<AdaptationNote> notes;
    ConnectClassEvents(lines, notes, module, project());
    EXPECT_GE(lines.size(), count);
    return {{lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count)},
            {lines.begin() + static_cast<std::ptrdiff_t>(count), lines.end()}};
}

// Looks for one whole line, case and indentation included. It does not test where the line stands
// or how often it occurs.
bool holds(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(ClassEvents, TheDeclaredEventsAndTheirParametersAreKnownToTheProject)
{
    const ProjectEvents events = project();
    ASSERT_EQ(events.sources.size(), 1u);
    EXPECT_EQ(events.sources[0].className, "Counter");
    ASSERT_EQ(events.sources[0].events.size(), 2u);
    EXPECT_EQ(events.sources[0].events[0].name, "Changed");
    EXPECT_EQ(events.sources[0].events[0].parameters, "ByRef n As Long, ByVal why As String");
    EXPECT_EQ(events.sources[0].events[0].parameterNames, (std::vector<std::string>{"n", "why"}));
    EXPECT_EQ(events.sources[0].events[1].name, "Reset");
    EXPECT_TRUE(events.sources[0].events[1].parameterNames.empty());
    ASSERT_EQ(events.publicListeners.size(), 1u);
    EXPECT_EQ(events.publicListeners[0].className, "Panel");
    EXPECT_EQ(events.publicListeners[0].name, "Feed");
    // no Event statements
    EXPECT_TRUE(EventsDeclaredBy("Notes", "Type Entry\n    Event As String\nEnd Type\n' Public Event Gone()\n"
                                          "s = \"Event E()\"\n")
                    .sources.empty());
    // continued over lines, array parameters
    const ProjectEvents continued =
        EventsDeclaredBy("Grid", "Public Event Filled(cells() As Variant, _\n    ByVal count As Long)\n");
    // The joined declaration has one space where the line continuation and the indentation were,
    // and the parameter name drops the array brackets: "cells() As Variant" gives "cells".
    ASSERT_EQ(continued.sources.size(), 1u);
    EXPECT_EQ(continued.sources[0].events[0].parameters, "cells() As Variant, ByVal count As Long");
    EXPECT_EQ(continued.sources[0].events[0].parameterNames, (std::vector<std::string>{"cells", "count"}));
}

// One input with the text it must lead to: the rewritten last line in two of the tests, the
// message of the Error in the refusal test.
struct LineCase
{
    const char* source;
    const char* expected;
};

TEST(ClassEvents, TheRaisingClassLosesItsEventLinesAndCallsItsRaiseProcedures)
{
    // The first case declares Changed a second time. The event line inside CounterClass has
    // already taken the declaration of the connections, so this later one keeps only its comment.
    // The call keeps the spelling of the statement, as in ZzRaise_reset, which works because Basic
    // ignores case in names.
    const LineCase cases[] = {
        {"Public Event Changed(ByRef n As Long, ByVal why As String) ' count moved", " ' count moved"},
        {"Event Reset()", ""},
        {"    RaiseEvent Changed(Total, \"add\")", "    Call ZzRaise_Changed(Total, \"add\")"},
        {"    If Total > 3 Then RaiseEvent Reset Else RaiseEvent Changed(Total, \"x\")",
         "    If Total > 3 Then Call ZzRaise_Reset Else Call ZzRaise_Changed(Total, \"x\")"},
        {"    Total = 0: raiseevent reset()", "    Total = 0: Call ZzRaise_reset()"},
        // strings, comments and events the class does not declare stay
        {"    s = \"RaiseEvent Changed(1)\" ' RaiseEvent Reset",
         "    s = \"RaiseEvent Changed(1)\" ' RaiseEvent Reset"},
        {"    RaiseEvent Other(1)", "    RaiseEvent Other(1)"},
        {"    Events = 1", "    Events = 1"},
    };
    for (const LineCase& c : cases) {
        const Rewritten rewritten = rewrite("Counter", std::string(CounterClass) + c.source + "\n");
        // The line break that ends the source gives no empty last line, so back() is the line of
        // the case.
        EXPECT_EQ(rewritten.module.back(), c.expected) << c.source;
    }
}

TEST(ClassEvents, AnEventDeclaredOverSeveralLinesLeavesThemBlank)
{
    // Three source lines must stay three. The two lines of the declaration become the connections
    // and the bare comment, so Dim x keeps its place at index 2.
    const Rewritten rewritten = rewrite("Grid", "Public Event Filled(cells() As Variant, _\n"
                                                "    ByVal count As Long) ' filled\n"
                                                "Dim x As Long\n");
    EXPECT_EQ(rewritten.module,
              (std::vector<std::string>{"Private ZzEventListeners As Collection, ZzEventVariables As Collection",
                                        " ' filled", "Dim x As Long"}));
    EXPECT_TRUE(holds(rewritten.added, "Private Sub ZzRaise_Filled(cells() As Variant, ByVal count As Long)"));
    // The arguments passed on are the bare parameter names, so cells() in the signature becomes
    // cells in the call.
    EXPECT_TRUE(holds(rewritten.added, "        zzListener.ZzOn_Grid_Filled Me, zzVariable, cells, count"));
}

TEST(ClassEvents, TheRaisingClassCallsEveryConnectionsDispatchWithItsArguments)
{
    const Rewritten rewritten = rewrite("Counter", CounterClass);
    // the connections are declared where the first event was, before the procedures
    EXPECT_EQ(rewritten.module[1],
              "Private ZzEventListeners As Collection, ZzEventVariables As Collection ' count moved");
    // Event Reset() is the second event, so its line is left blank and the connections are not
    // declared twice.
    EXPECT_EQ(rewritten.module[2], "");
    EXPECT_TRUE(holds(rewritten.added, "Private Sub ZzRaise_Changed(ByRef n As Long, ByVal why As String)"));
    // The raising object and the number of the listener's variable come before the event's own
    // arguments, so that the dispatch can tell which variable is meant.
    EXPECT_TRUE(holds(rewritten.added, "        zzListener.ZzOn_Counter_Changed Me, zzVariable, n, why"));
    EXPECT_TRUE(holds(rewritten.added, "Private Sub ZzRaise_Reset()"));
    EXPECT_TRUE(holds(rewritten.added, "        zzListener.ZzOn_Counter_Reset Me, zzVariable"));
    EXPECT_TRUE(
        holds(rewritten.added, "Public Sub ZzEventsConnect(ByVal zzListener As Object, ByVal zzVariable As Long)"));
    // a class without events gets nothing
    EXPECT_TRUE(rewrite("Plain", "Public Total As Long\n").added.empty());
}

// Only the WithEvents variables are numbered, so second is number 2 although it stands third in
// the statement.
const char* const Listener = "Private WithEvents first As Counter, other As Long, WithEvents second As Counter\n";

TEST(ClassEvents, AssigningAWithEventsVariableCallsItsConnectingProcedure)
{
    const LineCase cases[] = {
        {"    Set first = c", "    Call ZzSet_first(c)"},
        {"    Set Me.second = New Counter ' made", "    Call ZzSet_second(New Counter) ' made"},
        {"    If c Is Nothing Then Set first = Nothing Else Set first = c",
         "    If c Is Nothing Then Call ZzSet_first(Nothing) Else Call ZzSet_first(c)"},
        {"    Set first = Pick(a, b): n = 1", "    Call ZzSet_first(Pick(a, b)): n = 1"},
        {"    set FIRST = c", "    Call ZzSet_FIRST(c)"},
        // a Public WithEvents variable of another class, through a variable of that class
        {"    Set p.Feed = c", "    Call p.ZzSet_Feed(c)"},
        {"    Set q.feed = c", "    Call q.ZzSet_feed(c)"},
        // other assignments, strings and comments stay; so does a member Feed of what is not known for a Panel
        {"    Set other = c", "    Set other = c"},
        {"    Set p.first = c", "    Set p.first = c"},
        {"    Set r.Feed = c", "    Set r.Feed = c"},
        {"    Set Panels(1).Feed = c", "    Set Panels(1).Feed = c"},
        {"    Set twice.Feed = c", "    Set twice.Feed = c"},
        {"    Set Feed = c", "    Set Feed = c"},
        {"    s = \"Set first = c\" ' Set first = c", "    s = \"Set first = c\" ' Set first = c"},
        {"    first.Total = 1", "    first.Total = 1"},
    };
    // These declarations decide the cases with a dot: p and q are known to be Panels, r could be
    // anything, and twice has a different type in each of two procedures, so its type is not
    // settled. Set p.first stays because first is Private and so is no public listener of Panel.
    const std::string declarations = "Dim p As Panel, q As New Panel, r As Object\n"
                                     "Sub A(twice As Panel)\nEnd Sub\nSub B(twice As Counter)\nEnd Sub\n";
    for (const LineCase& c : cases) {
        const Rewritten rewritten = rewrite("Panel", std::string(Listener) + declarations + c.source + "\n");
        EXPECT_EQ(rewritten.module.back(), c.expected) << c.source;
    }
    const Rewritten continued = rewrite("Panel", std::string(Listener) + "    Set first = _\n        c\n");
    // The opening bracket goes before the continuation mark and the closing one after the value on
    // the next line, so the statement still spans two lines.
    EXPECT_EQ(continued.module[1], "    Call ZzSet_first( _");
    EXPECT_EQ(continued.module[2], "        c)");
}

TEST(ClassEvents, TheListeningClassConnectsItsVariablesAndCallsTheHandlersItHas)
{
    const Rewritten rewritten =
        rewrite("Panel", std::string(Listener) + "Private Sub first_Changed(n As Long, ByVal why As String)\n"
                                                 "End Sub\n"
                                                 "Private Sub SECOND_reset()\n"
                                                 "End Sub\n");
    EXPECT_EQ(rewritten.module[0], "Private first As Counter, other As Long, second As Counter");
    const std::vector<std::string>& added = rewritten.added;
    EXPECT_TRUE(holds(added, "Private Sub ZzSet_first(ByVal zzSource As Object)"));
    // The old source is released under the same number it was connected with; first is 1 here and
    // second is 2.
    EXPECT_TRUE(holds(added, "    If Not first Is Nothing Then Call first.ZzEventsDisconnect(Me, 1)"));
    EXPECT_TRUE(holds(added, "    If Not second Is Nothing Then Call second.ZzEventsConnect(Me, 2)"));
    EXPECT_TRUE(holds(added, "Public Sub ZzOn_Counter_Changed(ByVal zzSource As Object, ByVal zzVariable As Long, "
                             "ByRef n As Long, ByVal why As String)"));
    // The test of the number is needed beside that of the source: where first and second hold the
    // same Counter, only 1 or 2 tells their handlers apart.
    EXPECT_TRUE(holds(added, "    If zzVariable = 1 And zzSource Is first Then Call first_Changed(n, why)"));
    // The handler is written SECOND_reset in the module. It is found regardless of case, and the
    // call takes the spelling of the declarations.
    EXPECT_TRUE(holds(added, "    If zzVariable = 2 And zzSource Is second Then Call second_Reset"));
    // no handler, no call; the dispatch is there all the same
    EXPECT_FALSE(holds(added, "    If zzVariable = 2 And zzSource Is second Then Call second_Changed(n, why)"));
    // The raising class calls this dispatch without knowing which handlers a listener has, so it
    // must exist for each event of Counter.
    EXPECT_TRUE(holds(added, "Public Sub ZzOn_Counter_Reset(ByVal zzSource As Object, ByVal zzVariable As Long)"));
    EXPECT_FALSE(holds(added, "    If zzVariable = 1 And zzSource Is first Then Call first_Reset"));
    // a Public variable's procedure is for other modules too
    EXPECT_TRUE(holds(rewrite("Panel", "Public WithEvents Feed As Counter\n").added,
                      "Public Sub ZzSet_Feed(ByVal zzSource As Object)"));
}

TEST(ClassEvents, AWithEventsVariableOfAClassThatRaisesNoProjectEventIsRefusedNamingTheLine)
{
    const LineCase cases[] = {
        {"Option Explicit\nPrivate WithEvents App As Application\n",
         "Line 2: the events of Application (WithEvents App) are not raised in LibreOffice: only the events the "
         "project's own class modules declare reach a handler there"},
        {"Dim x As Long\n\nDim WithEvents Book As Excel.Workbook\n",
         "Line 3: the events of Excel.Workbook (WithEvents Book) are not raised in LibreOffice: only the events the "
         "project's own class modules declare reach a handler there"},
        {"Private WithEvents Plain As Panel\n",
         "Line 1: the events of Panel (WithEvents Plain) are not raised in LibreOffice: only the events the "
         "project's own class modules declare reach a handler there"},
    };
    for (const LineCase& c : cases) {
        try {
            rewrite("Listener", c.source);
            // This records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "not refused: " << c.source;
        } catch (const Error& e) {
            // Both sides are C strings; EXPECT_EQ would compare the pointers instead of the text.
            EXPECT_STREQ(e.what(), c.expected);
        }
    }
}

} // namespace
