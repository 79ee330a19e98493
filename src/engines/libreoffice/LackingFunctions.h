#pragma once

// Functions of VBA the office's Basic does not have on this platform (CDec: no Decimal type), which it stops at with
// "Not implemented" and no place. The prepared copy calls a function of its own instead, which raises the same
// error naming the function, the module and the line, so that the run's failure says what Excel would have done
// differently and where.

#include <string>

namespace zarododi::lo {

// The module that holds the functions the calls are routed to.
inline constexpr const char* LackingFunctionsModuleName = "ZzLackingFunctions";

struct RoutedLackingCalls
{
    std::string text; // as many lines as the module's text
    bool routed = false;
};

// "CDec(x)" in the module's code (not in strings or comments, not ".CDec") becomes
// "ZzLackingCDec("Module1", 12, x)": the argument is still evaluated, then error 73 is raised with
// "CDec is not available in LibreOffice, which has no Decimal type (module Module1, line 12)".
RoutedLackingCalls RouteLackingFunctionCalls(const std::string& module, const std::string& moduleText);

// The text of the module of the functions the calls are routed to.
std::string LackingFunctionsModule();

} // namespace zarododi::lo
