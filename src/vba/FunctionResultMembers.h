#pragma once

// A function's result used as an object inside the function: "Set F = New Collection" then "F.Add x". VBA calls the
// member of the result; the office's Basic takes "F.Add" for a call of the function F itself (a recursion, or "Argument
// is not optional" when F has parameters). No office types here.

#include "vba/AdaptationNote.h"

#include <string>
#include <vector>

namespace zarododi::vba {

// A statement of its own "F.Member arguments" inside the Function or Property Get F becomes
// "With F: .Member arguments: End With" on the same line: the office takes F inside With for the result. Left as
// written: such a call in a single-line If, an assignment, and a statement that names members of an outer With.
// In an expression ("With F.It(x)", "y = F.Items(1)") F becomes "IIf(True, F, Nothing)", the same object.
void CallMembersOfFunctionResultsThroughWith(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes);

} // namespace zarododi::vba
