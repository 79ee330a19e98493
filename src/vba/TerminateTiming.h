#pragma once

// When a class's Class_Terminate runs. Excel runs it when the last reference to the object goes: Set x = Nothing, a
// variable going out of scope, a function's result used only in an expression or a With block, an element removed.
// The office's Basic runs it at those moments too, except for two:
// - a Function's or Property Get's result stays referenced by the procedure until it is called again (so the object
//   of "With Suite.Test("x") ... End With" or "n = Make().Count" ends at the next call of Test or Make, or never);
// - an element of an array declared of the class is not released by "Set a(i) = Nothing" (it ends with the array),
//   and that statement ends an object of the class Excel never made;
// and a WithEvents variable connected to a living object keeps its object alive.
// A Class_Terminate that only releases the object's own members (Set m = Nothing, Erase a) shows nothing when it runs
// late; one that does more (calls a procedure or another object, writes a cell, raises an event) would show the
// difference, so the module using such a class in one of those ways is refused. No office types here.

#include <optional>
#include <string>
#include <vector>

namespace zarododi::vba {

// A class module whose Class_Terminate does more than release the object's own members.
struct VisibleTerminate
{
    std::string className;
    int line = 0; // of the "Sub Class_Terminate" line, from 1
};

// The line (from 1) of the module's Class_Terminate when it does more than release the object's own members
// (Set m = Nothing, Set Me.m = Nothing, Erase a, Exit Sub, On Error Resume Next, also under a single-line or block If);
// nothing when the module has no Class_Terminate or one that only releases.
std::optional<int> VisibleTerminateLine(const std::vector<std::string>& lines);

// The line (from 1) of the first statement of the module's Class_Terminate that passes or assigns the object itself
// ("Parent.Completed Me", "Set last = Me"), none when no statement does. The office ends unexpectedly when a second
// such Class_Terminate runs, whatever the moment.
std::optional<int> TerminatePassingMeLine(const std::vector<std::string>& lines);

// Raises Error naming the line when the module uses a class of `classes` where the office ends its objects at
// another moment than Excel: a Function or Property Get returning it (declared "As Class", "Set F = New Class", or
// "Set F = x" of a variable or parameter declared of it), an array declared of it, or, in that class itself, a
// WithEvents variable; and in the class itself, a Class_Terminate passing Me on.
void RefuseLateTerminates(const std::vector<std::string>& lines, const std::string& module,
                          const std::vector<VisibleTerminate>& classes);

} // namespace zarododi::vba
