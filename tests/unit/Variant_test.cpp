/*
 * Checks how Variant converts its values to text, numbers and objects, and how it compares them.
 * The conversions follow automation's rules and throw an Error where a value cannot be given in
 * the wanted form.
 */
#include "automation/Variant.h"
#include "core/Error.h"

#include <gtest/gtest.h>

using namespace zarododi;

TEST(Variant, ConvertsToTextAsAutomationDoes)
{
    struct Case
    {
        Variant value;
        const char* text;
    };
    // A whole number held as a double prints without a decimal point, and one beyond the 32-bit
    // range without an exponent. Text keeps its trailing blank.
    const Case cases[] = {
        {Variant(), ""},
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant(std::int32_t{-7}), "-7"},
        {Variant(2.5), "2.5"},
        {Variant(1000.0), "1000"},
        {Variant(2147483648.0), "2147483648"},
        {Variant("as is "), "as is "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.toString(), c.text) << c.text;
    // An omitted argument has no text, unlike an empty Variant, which gives an empty string.
    EXPECT_THROW(Variant::omitted().toString(), Error);
}

TEST(Variant, NumbersRoundAndRefuseWhatDoesNotFit)
{
    EXPECT_EQ(Variant(2.5).toInt(), 2) << "to even, as automation rounds";
    // Together with 2.5 giving 2, this rules out both rounding halves up, which would give 3 and
    // 4, and cutting off, which would give 2 and 3.
    EXPECT_EQ(Variant(3.5).toInt(), 4);
    EXPECT_EQ(Variant(" 42").toInt(), 42);
    // True is -1 in automation, not 1 as in C++.
    EXPECT_EQ(Variant(true).toInt(), -1);
    EXPECT_DOUBLE_EQ(Variant("1e3").toDouble(), 1000);
    // One more than the largest 32-bit integer, 2147483647.
    EXPECT_THROW(Variant(2147483648.0).toInt(), Error);
    // Text must be a number as a whole; a leading blank is accepted above, but a number followed
    // by letters is not.
    EXPECT_THROW(Variant("12abc").toDouble(), Error);
    EXPECT_THROW(Variant(DispatchPtr()).toObject(), Error);
}

TEST(Variant, OmittedIsNeitherEmptyNorEqualToIt)
{
    EXPECT_TRUE(Variant::omitted().isOmitted());
    EXPECT_FALSE(Variant::omitted().isEmpty());
    EXPECT_FALSE(Variant::omitted() == Variant());
    EXPECT_TRUE(Variant(std::int32_t{5}) == Variant(std::int32_t{5}));
    EXPECT_FALSE(Variant(std::int32_t{5}) == Variant(5.0)) << "kinds differ";
}
