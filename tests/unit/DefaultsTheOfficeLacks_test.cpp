/*
 * Checks the rewriting of optional parameters whose defaults the office does not take, and the ISO
 * date text used for it. Whole sources go through the rewriting and are compared as text, so
 * spacing, comments and line continuations must survive unchanged.
 */
#include "vba/DefaultsTheOfficeLacks.h"
#include "vba/VbaLexer.h"

#include "unit/ModuleRewrite.h"

#include <gtest/gtest.h>

using namespace zarododi;
using namespace zarododi::vba;

namespace {

std::string rewritten(const std::string& source)
{
    // The helper turns the source into the lines and notes that the rewriting works on, and gives
    // back the resulting text; the notes are not checked here.
    return test::RewrittenText(source, [](auto& lines, auto& notes) { WriteDefaultsTheOfficeLacks(lines, notes); });
}

TEST(ParameterDefaults, DefaultsTheOfficeLacksAreWrittenAsItTakesThem)
{
    struct Case
    {
        const char* source;
        const char* expected;
    };
    // Typed parameters get a constant of their type: ISO text for a Date, and \"\", 0 or False for
    // Empty. A Variant loses its default and is filled at the start of the body instead. That loop
    // ends after one pass, because an assigned parameter is no longer missing, and it stays on the
    // line of the signature, before a trailing comment, so no line is added.
    const Case cases[] = {
        {"Sub S(Optional t As Date = #1/31/2024#)", "Sub S(Optional t As Date = \"2024-01-31\")"},
        {"Function F(Optional ByVal t As Date = #1/31/2024 6:30 PM#) As Date ' due",
         "Function F(Optional ByVal t As Date = \"2024-01-31 18:30:00\") As Date ' due"},
        {"Sub S(Optional v As Variant = Empty)",
         "Sub S(Optional v As Variant): Do While IsMissing(v): v = Empty: Loop"},
        {"Private Sub S(a, Optional v = Null, Optional w As Variant = #1/2/2003#) ' w",
         "Private Sub S(a, Optional v, Optional w As Variant): Do While IsMissing(v): v = Null: Loop: "
         "Do While IsMissing(w): w = CDate(37623): Loop ' w"},
        {"Sub S(a, _\n    Optional v = Empty)", "Sub S(a, _\n    Optional v): Do While IsMissing(v): v = Empty: Loop"},
        {"Property Let P(Optional i As Variant = Empty, ByVal x As Long)",
         "Property Let P(Optional i As Variant, ByVal x As Long): Do While IsMissing(i): i = Empty: Loop"},
        {"Sub S(Optional s As String = Empty, Optional n As Long = Empty, Optional b As Boolean = Empty)",
         "Sub S(Optional s As String = \"\", Optional n As Long = 0, Optional b As Boolean = False)"},
        // defaults the office takes as they are, and what is no default of a parameter
        {"Sub S(Optional n As Long = 5, Optional s As String = \"Empty\", Optional d As Date = 45322)",
         "Sub S(Optional n As Long = 5, Optional s As String = \"Empty\", Optional d As Date = 45322)"},
        {"Function F(a) As Variant: F = Empty\nx = #1/31/2024#",
         "Function F(a) As Variant: F = Empty\nx = #1/31/2024#"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rewritten(std::string(c.source) + "\n"), std::string(c.expected) + "\n") << c.source;
}

TEST(ParameterDefaults, DatesAreWrittenInTheIsoForm)
{
    EXPECT_EQ(IsoTextOfDate(45322, false), "2024-01-31");
    EXPECT_EQ(IsoTextOfDate(45322.75, true), "2024-01-31 18:00:00");
    EXPECT_EQ(IsoTextOfDate(0.5, true), "1899-12-30 12:00:00");
    // The fraction counts forward within the day even for negative values: -1.25 is day -1 at
    // 06:00, not 18:00 of the day before.
    EXPECT_EQ(IsoTextOfDate(-1.25, true), "1899-12-29 06:00:00");
    // The last second of the day must not round up to the next day.
    EXPECT_EQ(IsoTextOfDate(2958465 + 86399.0 / 86400, true), "9999-12-31 23:59:59");
}

} // namespace
