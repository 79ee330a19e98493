/*
 * Fixes what counts as a macro name and how it is written into the reference that names a macro in
 * a library. A name is a procedure, optionally with a module and one dot in front.
 * IsValidMacroName judges it, ParseMacroName splits it and text() joins it again, while
 * MacroReference puts the library's file name and "!" before it.
 */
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

    // Nothing is trimmed, so a blank or line break at either end is refused. Broken UTF-8 fails
    // just as valid characters that are no letters do, such as the multiplication sign.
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

TEST(MacroNames, AValidNameIsTakenApartIntoModuleAndProcedure)
{
    // Without a module the first part is empty, and text() then writes no dot. A refused name
    // gives an empty result, so test it before reading the parts.
    EXPECT_EQ(ParseMacroName("Macro1"), (MacroName{"", "Macro1"}));
    EXPECT_EQ(ParseMacroName("Module1.Fix"), (MacroName{"Module1", "Fix"}));
    // The literal is split before "e" because a hex escape takes in every hex digit that follows
    // it.
    EXPECT_EQ(ParseMacroName("Modul\xC3\xA9.Gr\xC3\xB6\xC3\x9F"
                             "e")
                  ->procedure,
              "Gr\xC3\xB6\xC3\x9F"
              "e");
    for (const std::string name : {"", "Module1.", ".Fix", "A.B.C", "M N"})
        EXPECT_FALSE(ParseMacroName(name)) << name;
    EXPECT_EQ(ParseMacroName("Module1.Fix")->text(), "Module1.Fix");
    EXPECT_EQ(ParseMacroName("Fix")->text(), "Fix");
}

TEST(MacroNames, ReferenceNamesTheLibraryFileAloneAndUnquoted)
{
    // Only the folder is cut off; the blank and the apostrophe in "My Lib's.xlsm" pass through
    // unchanged.
    EXPECT_EQ(MacroReference("/home/u/.local/share/Vovarev/lib/RozirUzez.izi", "Macro1"), "RozirUzez.izi!Macro1");
    EXPECT_EQ(MacroReference("RozirUzez.izi", "Macro1"), "RozirUzez.izi!Macro1");
    EXPECT_EQ(MacroReference("/my.libs/My Lib's.xlsm", "Module1.Fix"), "My Lib's.xlsm!Module1.Fix");
}
