#pragma once

// Members reached on a Variant. LibreOffice 7.4's parser declares a Variant (a parameter, variable or module variable
// declared As Variant or without a type) As Object as soon as the procedure writes one of its members ("v.Count",
// "v!key"): the call of such a procedure with a number, text or array fails with "Object variable not set", even when
// the line with the member never runs. No office types here.

#include "vba/AdaptationNote.h"

#include <string>
#include <vector>

namespace zarododi::vba {

// The function of the prepared copy that gives its argument back, through which the members are reached.
inline constexpr const char* VariantObjectFunction = "ZzLackingObject";

// "v.Count" of a Variant parameter of the procedure becomes "ZzLackingObject(v).Count", which reaches the same member
// without naming the Variant before a dot (a variable keeps its dots: the call of its procedure does not fail, and
// the function would hold its object past the moment Class_Terminate runs in Excel); not where the code also writes
// "v(...)", which reaches an object's
// default member only while the office takes v for an Object. So does "F.Add x" inside Function F (or Property Get
// F) that sets an object to its result ("Set F = New Collection"), a member of the result the function has so far,
// which the office takes for a call of F without its arguments ("Argument is not optional").
void ReachMembersOfVariantsThroughAFunction(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes);

} // namespace zarododi::vba
