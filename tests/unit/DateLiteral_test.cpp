/*
 * Checks the conversion of VBA date literal texts to day numbers, with a flag for a written time,
 * and the texts that must give no value. A value counts days from 12/30/1899, with the time of day
 * as the fraction.
 */
#include "vba/DateLiteral.h"

#include <gtest/gtest.h>

using namespace zarododi::vba;

namespace {

TEST(DateLiteral, GivesTheValueVbaGivesTheLiteral)
{
    // Before day zero the time is counted away from zero: 12/29/1899 is -1, and 6:00 AM adds a
    // quarter in size, giving -1.25. The two-digit year 03 is 2003, while 30 is 1930.
    const struct
    {
        const char* text;
        double value;
        bool hasTime;
    } cases[] = {
        {"12:00:00 AM", 0.0, true},
        {"12:00:00 PM", 0.5, true},
        {"6 PM", 0.75, true},
        {"11:59:59 PM", 86399.0 / 86400.0, true},
        {"2:24:00 AM", 0.1, true},
        {"13:30", 13.5 / 24.0, true},
        {"12:00:00AM", 0.0, true},
        {"12/30/1899", 0.0, false},
        {"1/1/1900", 2.0, false},
        {"2/29/2024", 45351.0, false},
        {"2024-02-29", 45351.0, false},
        {"1/2/03 6:00 AM", 37623.25, true},
        {"1/1/30", 10959.0, false},
        {"12/29/1899 6:00 AM", -1.25, true},
        {"12/31/9999", 2958465.0, false},
    };
    for (const auto& c : cases) {
        const auto value = ValueOfDateLiteral(c.text);
        // Ends the test here on an empty result, since the next lines dereference it.
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(value->value, c.value) << c.text;
        EXPECT_EQ(value->hasTime, c.hasTime) << c.text;
    }
}

TEST(DateLiteral, TextsVbaDoesNotReadSoGiveNothing)
{
    for (const char* text : {"", "2/30/2024", "13/1/2024", "25:00", "12:61", "13:00 PM", "0 AM", "January 1, 2024",
                             "1/1/2024 12:00 XM", "1/2", "AM"})
        EXPECT_FALSE(ValueOfDateLiteral(text).has_value()) << text;
}

} // namespace
