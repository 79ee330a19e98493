#pragma once

// The members of a class module's Public Enum used in another module. VBA shows a class's Public Enum to the whole
// project ("Dict.CompareMode = CompareMethod.TextCompare"); the office's Basic shows it only inside the class and
// stops at the name with "Variable not defined". No office types here.

#include "vba/AdaptationNote.h"
#include "vba/ProjectConstants.h"

#include <string>
#include <vector>

namespace zarododi::vba {

// "CompareMethod.TextCompare" is written as the member's value in every module, the class that declares it
// included, where the office does not find it either; a member named alone ("TextCompare") in every other module,
// unless the module declares a name of the member or an Enum of its own with that name.
void WriteClassEnumMembersAsNumbers(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes,
                                    const std::vector<ProjectClass>& classes, const std::string& module);

} // namespace zarododi::vba
