#pragma once

// "(Not Not arr) = 0" is VBA's test of an array that holds no elements: Not Not gives the address of the array's
// descriptor, 0 when it has none. The office's Basic stops at Not of an array with "Object variable not set". The same
// program calls a function the prepared copy adds: 0 for an array without elements, 1 for one with elements (only
// Windows DLLs, which the engine cannot call, could use the address itself), Not Not of any other value. No office
// types here; AdaptToOfficeParser (SourceAdaptation.h) applies it with the other rewrites.

#include "vba/AdaptationNote.h"

#include <string>
#include <vector>

namespace zarododi::vba {

// "Not Not name" of a name the module declares as an array ("Dim a() As Long", "ByRef a() As Long",
// "Static a(1 To 3)") becomes "ZzNotNot(name)"; the function goes after the module's last line.
void TestArraysForElements(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes);

} // namespace zarododi::vba
