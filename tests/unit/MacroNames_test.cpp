#include "automation/MacroNames.h"

#include <gtest/gtest.h>

using namespace zarododi;

TEST(MacroNames, ProcedureNamesAreIdentifiersOptionallyQualifiedByTheirModule)
{
    for (const char* name : {"M", "Macro1", "Fix_Dates", "Module1.Macro1", "x9_",
                             "\xD0\x9C\xD0\xB0\xD0\xBA\xD1\x80"
                             "\xD0\xBE\xD1\x81\x31" /* Макрос1 */,
                             "Mod\xC3\xBC"
                             "l.\xC3\x84nderung" /* Modül.Änderung */})
        EXPECT_TRUE(IsValidMacroName(name)) << name;

    for (const char* name : {"",
                             "1Macro",
                             "_Macro",
                             "Macro 1",
                             " M",
                             "M ",
                             "M()",
                             "M(",
                             "Mod.",
                             ".M",
                             "A..B",
                             "A.B.C",
                             "M-1",
                             "M'x",
                             "M\"",
                             "M:N",
                             "M!N",
                             "M\r\n",
                             "[M]",
                             "M\xC3\x97" /* M× */,
                             "M\xE2\x80\xA8" /* line separator */,
                             "M\xC3" /* cut sequence */,
                             "M\xC0\x80" /* overlong NUL */,
                             "M\x80"})
        EXPECT_FALSE(IsValidMacroName(name)) << name;
}

TEST(MacroNames, MissingMacroTextNamesTheReference)
{
    EXPECT_EQ(MacroNotFoundMessage("Lib 1.xlsm!Macro1"),
              "Cannot run the macro 'Lib 1.xlsm!Macro1'. The macro may not be available in this workbook or all "
              "macros may be disabled");
}
