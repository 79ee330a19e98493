#pragma once

// kernel32's time zone functions, which macros declare to convert between UTC and local time
// (GetTimeZoneInformation, SystemTimeToTzSpecificLocalTime, TzSpecificLocalTimeToSystemTime). The office's Basic
// calls no DLL here; the prepared copy declares a Basic function of the same name in their place, which fills the
// same TIME_ZONE_INFORMATION and SYSTEMTIME structures from this machine's time zone through the office's calendar
// (functions of ZzLackingFunctions). Lines keep their numbers.

#include <string>
#include <vector>

namespace zarododi::lo {

struct RewrittenTimeZoneCalls
{
    std::string text;       // as many lines as the module's text
    std::vector<int> lines; // the lines (from 1) of the Declares rewritten
};

// Each Declare of the three functions in kernel32 whose parameters are structures the module declares as Types
// ("Private Declare PtrSafe Function GetTzi Lib "kernel32" Alias "GetTimeZoneInformation" (tzi As TZI) As Long")
// becomes a Function of the same name and parameters on the Declare's first line (its other lines left empty). The
// time zone structure a call passes is not read: the conversions use this machine's time zone, as the macros that
// pass the one GetTimeZoneInformation gave do.
RewrittenTimeZoneCalls RewriteTimeZoneCalls(const std::string& moduleText);

// The functions of ZzLackingFunctions the rewritten functions call.
std::string TimeZoneFunctions();

} // namespace zarododi::lo
