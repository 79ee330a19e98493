#pragma once

// A procedure's Static array keeps its elements between calls. The office's Basic compiles no ReDim of a Static
// array, and a Static array with bounds fails its procedure's second call with "Index out of defined range". The
// same program declares the array in the module, under a name of its own that only the procedure uses. No office
// types here; AdaptToOfficeParser (SourceAdaptation.h) applies it with the other rewrites.

#include "vba/AdaptationNote.h"
#include "vba/ProjectConstants.h"

#include <string>
#include <vector>

namespace zarododi::vba {

// "Static a() As Long" (also "Static a(1 To 5) As Boolean, n As Long") in a procedure starting at line 12: the
// array's declaration goes from the Static statement (which keeps the other variables) to the module's Option line
// ("Option Explicit: Private ZzStatic12_a() As Long") or an empty line before the first procedure, and the procedure
// names it ZzStatic12_a; an Enum's member in a bound is written without the Enum's name. Bounds that name a constant of
// the procedure, or a module with no such line: Error naming the line.
void DeclareStaticArraysInTheModule(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes,
                                    const ProjectConstants& project);

} // namespace zarododi::vba
