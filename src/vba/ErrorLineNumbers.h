#pragma once

// Erl, the number of the last numbered line a procedure passed before its error. The office's Basic has no line
// numbers (the prepared copy makes them labels) and its Erl gives the line's place in the module instead. No office
// types here.

#include "vba/AdaptationNote.h"

#include <string>
#include <vector>

namespace zarododi::vba {

// In a module that numbers its lines, a procedure that reads Erl keeps the number itself: its declaration's line
// goes on with ": Dim ZzErl As Long", each numbered line sets it ("10 x = 1" becomes "10 ZzErl = 10: x = 1"; after
// the statement on a line that goes on with a block, "20 Case 2: ZzErl = 20"), and Erl is read as ZzErl. In such a
// procedure without numbered lines Erl is 0, as in Excel. A module without line numbers is left as it is.
void KeepErrorLineNumbers(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes);

} // namespace zarododi::vba
