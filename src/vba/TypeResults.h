#pragma once

// Functions whose result is a user-defined type and that set its members through their own name
// ("Function ToTime(d As Date) As SYSTEMTIME: ToTime.wYear = Year(d)"): the office's Basic stops at such a member
// with "Object variable not set". No office types here.

#include "vba/AdaptationNote.h"
#include "vba/ProjectConstants.h"

#include <string>
#include <vector>

namespace zarododi::vba {

// The function keeps its result in a local of the type, ZzToTime, declared where its declaration ends; its members
// and assignments of the whole result go to the local, and the result is given the local before each Exit Function
// and at End Function. Only a Type the module or the project (`project.types`) declares is such a result.
void KeepTypeResultsInALocal(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes,
                             const ProjectConstants& project);

} // namespace zarododi::vba
