#pragma once

// Whether VBA code may reach what only a shown view of a workbook gives: the active cell, the selection, the active
// sheet and window, Range.End, Activate and Select, window settings, the clipboard, and the sheet that becomes
// active when sheets are added, moved, deleted or hidden. The office gives a workbook's view to a macro only when
// the view is shown, which costs time, so it is shown before a macro only when the code of an open workbook may
// reach one. Calls whose target is a name in a string (Application.Run, CallByName, Evaluate) may reach anything
// and count as reaching a view. No office types here.

#include <map>
#include <string>

namespace zarododi::lo {

// True when a module of the texts (module name -> its text as the office holds it) may reach a workbook's view.
bool CodeMayReachView(const std::map<std::string, std::string>& modules);

} // namespace zarododi::lo
