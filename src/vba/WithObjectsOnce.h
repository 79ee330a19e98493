#pragma once

// "With Suite.It(""parses"")", "With CreateObject(""Scripting.Dictionary"")", "With New Collection": VBA evaluates the
// With statement's expression once and applies every ".Member" of the block to that one object. The office's Basic
// evaluates the expression again for each member, so each ".Member" gets a new object (a spec added per expectation,
// a dictionary per ".Add"). No office types here.

#include "vba/AdaptationNote.h"

#include <string>
#include <vector>

namespace zarododi::vba {

// A With statement on one line whose object is made by a call (the expression ends with a member called with
// parentheses, or holds New or CreateObject) becomes "Dim ZzWith12 As Object: Set ZzWith12 = EXPRESSION: With
// ZzWith12" (12: its line), and its End With "End With: Set ZzWith12 = Nothing", which lets the object go where
// VBA lets it go. A With on a name, a chain of names or an array's element stays as written.
void EvaluateWithObjectsOnce(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes);

} // namespace zarododi::vba
