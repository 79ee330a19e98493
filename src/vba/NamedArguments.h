#pragma once

// Calls of the project's procedures that name their arguments, written with the arguments in their places. The
// office's Basic passes a parameter that such a call leaves out before a named one as Empty (an Optional Variant's
// IsMissing is False) or as its type's empty value, never its default; written in place, with an empty place for
// each one left out, it is missing as in Excel. No office types here.

#include "vba/AdaptationNote.h"
#include "vba/ProjectConstants.h"

#include <string>
#include <vector>

namespace zarododi::vba {

// "SortArray a, asc:=False" becomes "SortArray a, , False"; "x = Find(a, start:=2)" becomes "x = Find(a, , 2)" when
// Find's second parameter is not start. Only calls of the module's own Subs and Functions and of those of the
// project's standard modules (`project.procedures`, also "Module1.Find") are rewritten, and only when every name
// matches a parameter; named arguments written out of the parameters' order change places only when each is a
// literal or a name, which evaluate the same in any order.
void WriteNamedArgumentsInPlace(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes,
                                const ProjectConstants& project);

} // namespace zarododi::vba
