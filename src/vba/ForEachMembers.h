#pragma once

// "For Each k In v.Keys" where v is a Variant (or Object) that holds no object when the procedure starts: LibreOffice
// 7.4 stops the call of the procedure with "Object variable not set" before its first statement, even when the loop
// is never reached (a function that takes numbers and dictionaries alike). No office types here.

#include "vba/AdaptationNote.h"

#include <string>
#include <vector>

namespace zarododi::vba {

// "For Each X In NAME.Member..." of a name declared As Variant, As Object or without a type becomes
// "For Each X In IIf(True, NAME, Nothing).Member...": the same object, reached through a function at the time the
// loop starts, which the office takes.
void ReachForEachMembersThroughAFunction(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes);

} // namespace zarododi::vba
