/*
 * Feeds small pieces of Basic source to RouteLackingFunctionCalls and compares the whole rewritten
 * text, together with the flag that tells whether anything was rewritten. Comparing everything
 * also proves that strings, comments and spacing around the calls stay as they were.
 */
#include "engines/libreoffice/LackingFunctions.h"

#include <gtest/gtest.h>

using namespace zarododi::lo;

namespace {

TEST(LackingFunctions, CallsOfFunctionsTheOfficeLacksNameTheirModuleAndLine)
{
    const struct
    {
        const char* source;
        const char* expected;
        bool routed;
    } cases[] = {
        {"x = 1\ny = CDec(a) + VBA_CDec(b) * cdec (c)\n",
         "x = 1\ny = ZzLackingCDec(\"Rounding\", 2, a) + VBA_CDec(b) * ZzLackingCDec (\"Rounding\", 2, c)\n", true},
        {"y = CDec(f(1, 2)) ' CDec(3)\n", "y = ZzLackingCDec(\"Rounding\", 1, f(1, 2)) ' CDec(3)\n", true},
        {"n = LenB(s) + LenB (MidB$(s, 3, 2)): t = LeftB(s, 2) & rightb(s, 2) & x.MidB(s, 1)\n",
         "n = ZzLackingLenB(\"Rounding\", 1, s) + ZzLackingLenB (\"Rounding\", 1, ZzLackingMidB(\"Rounding\", 1, s, 3, "
         "2)): t = ZzLackingLeftB(\"Rounding\", 1, s, 2) & ZzLackingRightB(\"Rounding\", 1, s, 2) & x.MidB(s, 1)\n",
         true},
        {"s = Format(t, \"hh:nn\") & Format$(t) & r.Format(1) ' Format(2)\n",
         "s = ZzLackingFormat(\"Rounding\", 1, t, \"hh:nn\") & ZzLackingFormat(\"Rounding\", 1, t) & r.Format(1) ' "
         "Format(2)\n",
         true},
        {"Public Property Get Format() As Long\n    Format = 1: x = Format(2)\nEnd Property\n",
         "Public Property Get Format() As Long\n    Format = 1: x = Format(2)\nEnd Property\n", false},
        {"Set w = Workbooks(1): n = Application.Workbooks.Item(i).Name & Excel.Application.Workbooks(\"a\").Name\n"
         "For Each w In Workbooks ' all\nc = Workbooks.Count: Set o = x.Workbooks(1)\n",
         "Set w = ZzLackingWorkbook(1): n = ZzLackingWorkbook(i).Name & ZzLackingWorkbook(\"a\").Name\n"
         "For Each w In ZzLackingWorkbooks() ' all\nc = Workbooks.Count: Set o = x.Workbooks(1)\n",
         true},
        {"Private Declare PtrSafe Function GetTZ Lib \"kernel32\" Alias \"GetTimeZoneInformation\" _\n"
         "    (info As TZI) As Long\n"
         "Sub S()\n    GetTZ info: If GetTZ(info) = 0 Then GetTZ info Else x = 1 ' GetTZ\n"
         "    Call GetTZ(info): y = o.GetTZ(1) + GetTZ2(1)\nEnd Sub\n",
         "Private Declare PtrSafe Function GetTZ Lib \"kernel32\" Alias \"GetTimeZoneInformation\" _\n"
         "    (info As TZI) As Long\n"
         "Sub S()\n    Call ZzLackingDeclared(\"GetTimeZoneInformation\", \"kernel32\", \"Rounding\", 1, 4): If "
         "ZzLackingDeclared(\"GetTimeZoneInformation\", \"kernel32\", \"Rounding\", 1, 4) = 0 Then Call "
         "ZzLackingDeclared(\"GetTimeZoneInformation\", \"kernel32\", \"Rounding\", 1, 4) Else x = 1 ' GetTZ\n"
         "    Call ZzLackingDeclared(\"GetTimeZoneInformation\", \"kernel32\", \"Rounding\", 1, 5): y = o.GetTZ(1) + "
         "GetTZ2(1)\nEnd Sub\n",
         true},
        // nothing to route: strings, comments, members and other names
        {"s = \"CDec(1)\": o.CDec(1)\nRem CDec(1)\nCDecimal = 2\n",
         "s = \"CDec(1)\": o.CDec(1)\nRem CDec(1)\nCDecimal = 2\n", false},
    };
    for (const auto& c : cases) {
        const RoutedLackingCalls routed = RouteLackingFunctionCalls("Rounding", c.source);
        EXPECT_EQ(routed.text, c.expected) << c.source;
        // The flag must be false exactly where the expected text equals the source.
        EXPECT_EQ(routed.routed, c.routed) << c.source;
    }
}

} // namespace
