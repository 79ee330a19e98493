/*
 * Checks that RewriteTimeZoneCalls turns Declare statements for two kernel32 time zone functions
 * into VBA functions with bodies. The input puts two declares to be rewritten before two that must
 * stay, all behind the same structure types. The test compares the whole resulting text and the
 * list of line numbers that the rewrite reports.
 */
#include "engines/libreoffice/TimeZoneCalls.h"

#include <gtest/gtest.h>

using namespace zarododi::lo;

namespace {

const std::string Types =
    "Private Type SYSTEMTIME\n    wYear As Integer\n    wMonth As Integer\n"
    "    wDayOfWeek As Integer\n    wDay As Integer\n    wHour As Integer\n    wMinute As Integer\n"
    "    wSecond As Integer\n    wMilliseconds As Integer\nEnd Type\n"
    "Private Type TZI\n    Bias As Long\n    StandardName(0 To 31) As Integer\n"
    "    StandardDate As SYSTEMTIME\n    StandardBias As Long\n    DaylightName(0 To 31) As Integer\n"
    "    DaylightDate As SYSTEMTIME\n    DaylightBias As Long\nEnd Type\n";

TEST(TimeZoneCalls, Kernel32sTimeZoneDeclaresBecomeFunctionsOfTheirStructures)
{
    // GetZone is recognised by its Alias, and the second declare by its own name, with the library
    // spelled "Kernel32.dll". Both parameter lists use the structure types, whereas the last
    // declare has the right name but takes a Long.
    const RewrittenTimeZoneCalls rewritten =
        RewriteTimeZoneCalls(Types + "Private Declare PtrSafe Function GetZone Lib \"kernel32\" Alias "
                                     "\"GetTimeZoneInformation\" _\n    (zone As TZI) As Long\n"
                                     "Public Declare Function SystemTimeToTzSpecificLocalTime Lib \"Kernel32.dll\" "
                                     "(zone As TZI, universal As SYSTEMTIME, local As SYSTEMTIME) As Long\n"
                                     "Private Declare Function GetTickCount Lib \"kernel32\" () As Long\n"
                                     "Private Declare Function GetTimeZoneInformation Lib \"kernel32\" (zone As Long) "
                                     "As Long\n");
    // Each function is written on a single line, and the first is followed by an empty one because
    // its declare took two lines; later code thus keeps its line numbers. Weekday counts from 1
    // for Sunday while wDayOfWeek counts from 0, hence the subtraction: Saturday gives 7 - 1 = 6.
    // Milliseconds are copied across separately, as TimeSerial takes just hours, minutes and
    // seconds.
    const std::string expected =
        Types +
        "Private Function GetZone(zzZone As TZI) As Long: zzZone.Bias = ZzLackingZoneBias(): zzZone.StandardBias = 0: "
        "zzZone.DaylightBias = ZzLackingDaylightBias(): GetZone = ZzLackingTimeZoneId(): End Function\n\n"
        "Public Function SystemTimeToTzSpecificLocalTime(zzZone As TZI, zzFrom As SYSTEMTIME, zzTo As SYSTEMTIME) As "
        "Long: Dim zzTime As Date: zzTime = ZzLackingLocalTime(DateSerial(zzFrom.wYear, zzFrom.wMonth, "
        "zzFrom.wDay) + TimeSerial(zzFrom.wHour, zzFrom.wMinute, zzFrom.wSecond)): zzTo.wYear = "
        "Year(zzTime): zzTo.wMonth = Month(zzTime): zzTo.wDayOfWeek = Weekday(zzTime) - 1: zzTo.wDay = "
        "Day(zzTime): zzTo.wHour = Hour(zzTime): zzTo.wMinute = Minute(zzTime): zzTo.wSecond = Second(zzTime): "
        "zzTo.wMilliseconds = zzFrom.wMilliseconds: SystemTimeToTzSpecificLocalTime = 1: End Function\n"
        // not the time zone functions, or not with the structures
        "Private Declare Function GetTickCount Lib \"kernel32\" () As Long\n"
        "Private Declare Function GetTimeZoneInformation Lib \"kernel32\" (zone As Long) As Long\n";
    EXPECT_EQ(rewritten.text, expected);
    EXPECT_EQ(rewritten.lines, (std::vector<int>{20, 22}));
}

} // namespace
