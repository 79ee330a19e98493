#pragma once

// WorksheetFunction calls that fail as in Excel. The office's WorksheetFunction gives no value (Empty) for a result
// of #N/A (VLookup or Match without a match) and raises an office exception for any other error value; Excel raises
// run-time error 1004 "Unable to get the VLookup property of the WorksheetFunction class" for both. Calls written
// WorksheetFunction.Name, Application.WorksheetFunction.Name, Excel.WorksheetFunction.Name or
// Excel.Application.WorksheetFunction.Name, or .Name inside a With block on one of those objects, go, in the loaded
// copy of a library, through a function of an added module that calls the office's function and raises Excel's
// error. Lines keep their numbers. No office types here.

#include <set>
#include <string>

namespace zarododi::lo {

// The module the routed calls go through, added to a library whose code makes such calls.
inline constexpr const char* WorksheetFunctionModuleName = "ZzWorksheetFunctions";

struct RoutedCalls
{
    std::string text;
    std::set<std::string> functions; // the names called, as the source writes them
};

// The module source with each WorksheetFunction call outside strings and comments routed through the function of
// WorksheetFunctionModule of the same name; the source unchanged when it makes no such call.
RoutedCalls RouteWorksheetFunctionCalls(const std::string& source);

// The Basic source of the module for the functions called (one function per name, letter case ignored).
std::string WorksheetFunctionModule(const std::set<std::string>& functions);

} // namespace zarododi::lo
