#pragma once

// A parameter's default may follow its "=" on the next line ("Optional c As VbCompareMethod = _" then
// "vbBinaryCompare)"). The rewrites of defaults read a default on the line of its "=", so the "=" moves to the start
// of its value's line: the same declaration, every line kept. No office types here.

#include "vba/AdaptationNote.h"

#include <string>
#include <vector>

namespace zarododi::vba {

void MoveDefaultsEqualsToTheirValues(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes);

} // namespace zarododi::vba
