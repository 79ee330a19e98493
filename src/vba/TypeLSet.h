#pragma once

// "LSet target = source" of two variables of user-defined types copies the bytes of the source's memory image into
// the target's in Excel; the office's Basic does not compile it. The same program assigns the target's members:
// member by member for Types of the same layout, through the image (two bytes a character) for Types of Integer,
// Boolean, Long and fixed-length String members of the same size. No office types here; AdaptToOfficeParser
// (SourceAdaptation.h) applies it with the other rewrites.

#include "vba/AdaptationNote.h"

#include <string>
#include <vector>

namespace zarododi::vba {

// Rewrites each "LSet a = b" whose names the module declares as variables of its Types; the functions that make and
// read an image go after the module's last line. Other Types (arrays, objects, Variants, nested Types, different
// sizes): Error naming the line.
void AssignMembersForTypeLSet(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes);

} // namespace zarododi::vba
