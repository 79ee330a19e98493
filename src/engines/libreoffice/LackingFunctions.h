#pragma once

// Functions of VBA the office's Basic does not have on this platform, or has with another result, called through
// functions of the prepared copy's own that give Excel's result or raise an error naming the function, the module and
// the line, so that the run's failure says what Excel would have done differently and where. CDec (no Decimal type):
// the office stops at it with "Not implemented" and no place. The byte functions on text (MidB, LeftB, RightB, LenB,
// AscB), which the office lacks or counts in characters (its LenB("abc") is 3, Excel's 6): a character is two bytes,
// and a part that would split one, ChrB and InStrB are refused. Workbooks(i) and For Each over Workbooks: the office
// counts the open workbooks from the last opened, Excel from the first. Format: the office reads some of VBA's date
// codes as its own ("nn", minutes in VBA, gives the day's name), so the codes are written as the office's or refused.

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
// "CDec is not available in LibreOffice, which has no Decimal type (module Module1, line 12)". "MidB$(s, 3, 2)"
// becomes "ZzLackingMidB("Module1", 12, s, 3, 2)", and so on for the other byte functions. "Workbooks(1)" (also
// ".Item(1)" and on Application) becomes "ZzLackingWorkbook(1)", "For Each w In Workbooks" goes over
// "ZzLackingWorkbooks()".
RoutedLackingCalls RouteLackingFunctionCalls(const std::string& module, const std::string& moduleText);

// The text of the module of the functions the calls are routed to.
std::string LackingFunctionsModule();

} // namespace zarododi::lo
