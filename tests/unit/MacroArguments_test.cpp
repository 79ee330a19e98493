/*
 * Pins down how one comma-separated parameter text becomes the list of values passed to a macro.
 * ParseMacroArguments cuts it into tokens, with quotes protecting commas, and makes each an
 * omitted value, a 32-bit integer, a double or a string. IsNumberToken, NumericArgument and
 * StringArgument are tested on single tokens for the same rules. Parsing stops quietly after ten
 * values, so the count has its own functions, which look at the whole text and can refuse it.
 */
#include "automation/MacroArguments.h"
#include "core/ValidationError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

using namespace zarododi;

namespace {

Variant Int(std::int32_t value)
{
    return Variant(value);
}

Variant Dbl(double value)
{
    return Variant(value);
}

Variant Str(const char* value)
{
    return Variant(std::string(value));
}

// Marks a position with nothing between its commas, which is not the same as an empty string.
const Variant Omitted = Variant::omitted();

// The kind is printed before the text, because the number 5 and the string "5" would otherwise
// look alike in a failure message.
std::string Describe(const Variant& v)
{
    if (v.isEmpty() || v.isOmitted())
        return KindName(v.kind());
    return std::string(KindName(v.kind())) + " [" + v.toString() + "]";
}

std::string Describe(const std::vector<Variant>& values)
{
    std::string text;
    for (const auto& v : values)
        text += Describe(v) + "; ";
    return text;
}

struct ParseCase
{
    const char* parameters;
    std::vector<Variant> expected;
};

void ExpectParses(const ParseCase& c)
{
    const MacroArguments parsed = ParseMacroArguments(c.parameters);
    EXPECT_EQ(parsed, c.expected) << "parameters: [" << c.parameters << "]\n  got:      " << Describe(parsed)
                                  << "\n  expected: " << Describe(c.expected);
}

} // namespace

TEST(MacroArguments, ReferenceTable)
{
    // A doubled quote stands for one quote, so two quotes before a comma give the one-character
    // text ", and an empty string takes four. Quoting also keeps "007" a string, where the bare
    // token is the integer 7. A blank before a number is accepted, but one after it makes the
    // token text. A comma at the end opens one more, omitted position, and even an empty text
    // yields one omitted value.
    const ParseCase cases[] = {
        {"", {Omitted}},
        {"5", {Int(5)}},
        {"1,2.5,abc", {Int(1), Dbl(2.5), Str("abc")}},
        {"1,5", {Int(1), Int(5)}},
        {"\"a,b\",7", {Str("a,b"), Int(7)}},
        {"\"He said \"\"hi\"\"\",2", {Str("He said \"hi\""), Int(2)}},
        {"\"\",5", {Str("\""), Int(5)}},
        {"\"007\"", {Str("007")}},
        {"007", {Int(7)}},
        {" 12", {Int(12)}},
        {"12 ", {Str("12 ")}},
        {"2147483648", {Dbl(2147483648.0)}},
        {"1e3", {Dbl(1000.0)}},
        {"1,2,", {Int(1), Int(2), Omitted}},
        {",,", {Omitted, Omitted, Omitted}},
        {"\"abc", {Omitted, Str("abc")}},
        {"1,2,3,4,5,6,7,8,9,10,11,12",
         {Int(1), Int(2), Int(3), Int(4), Int(5), Int(6), Int(7), Int(8), Int(9), Int(10)}},
    };
    for (const auto& c : cases)
        ExpectParses(c);
}

TEST(MacroArguments, QuotingAndTokenBoundaries)
{
    // A tab is not skipped the way a leading space is, so the last case stays text.
    const ParseCase cases[] = {
        // A quoted token keeps its inner blanks and is never read as a number.
        {"\" 1 \",\"-2\"", {Str(" 1 "), Str("-2")}},
        // An inner quote that is not followed by a comma does not end the token.
        {"\"a\"b\",1", {Str("a\"b"), Int(1)}},
        // Three quotes become two, four become two (here a quoted empty string).
        {"\"\"\"x\"", {Str("\"x")}},
        {"\"\"\"\"", {Str("")}},
        // A quote inside an unquoted token is an ordinary character.
        {"a\"b,c", {Str("a\"b"), Str("c")}},
        // An unmatched opening quote consumes only itself.
        {"\"1,2", {Omitted, Int(1), Int(2)}},
        // The tenth token is the last one, whatever follows it.
        {",,,,,,,,,x,y", {Omitted, Omitted, Omitted, Omitted, Omitted, Omitted, Omitted, Omitted, Omitted, Str("x")}},
        // Thousands separators split the number.
        {"1,000", {Int(1), Int(0)}},
        {"\t1", {Str("\t1")}},
    };
    for (const auto& c : cases)
        ExpectParses(c);
}

TEST(MacroArguments, CountsEveryArgumentAndRefusesMoreThanACallPasses)
{
    struct Case
    {
        const char* parameters;
        std::size_t count;
    };
    // The count goes on past the ten values that parsing returns: nine commas followed by "x,y"
    // make 11. An unmatched opening quote takes up a position of its own, hence 3 for "1,2 with a
    // quote in front.
    const Case cases[] = {
        {"", 1},
        {"a,b", 2},
        {"\"a,b\",c", 2},
        {"\"1,2", 3},
        {",,,,,,,,,", 10},
        {",,,,,,,,,x,y", 11},
        {"1,2,3,4,5,6,7,8,9,10,11,12", 12},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountMacroArguments(c.parameters), c.count) << c.parameters;
        // The limit itself is still allowed; only a count above it throws.
        if (c.count <= MaxMacroArguments)
            EXPECT_NO_THROW(CheckMacroArgumentCount(c.parameters)) << c.parameters;
        else
            EXPECT_THROW(CheckMacroArgumentCount(c.parameters), ValidationError) << c.parameters;
    }
}

TEST(MacroArguments, NumberSyntax)
{
    struct Case
    {
        const char* token;
        bool number;
    };
    // Leading spaces and one sign may come first. The digits before an exponent may be missing
    // altogether, so "." and "e5" are numbers, but a sign or blanks alone are not. Once an
    // exponent is begun it needs a digit, which rules out "1e" and "1e+". Only ASCII digits count.
    const Case cases[] = {
        {"0", true},      {"-0", true},   {"+17", true},  {"   -4", true}, {".", true},      {"5.", true},
        {".5", true},     {"e5", true},   {"E-5", true},  {"-.e+7", true}, {"1.5E10", true}, {"", false},
        {"+", false},     {"-", false},   {" ", false},   {"  +", false},  {"1 ", false},    {"1\t", false},
        {"\t1", false},   {"$1", false},  {"0x1", false}, {"1e", false},   {"1e+", false},   {"1.2.3", false},
        {"1e5.0", false}, {"--1", false}, {"+-1", false}, {"- 1", false},  {"1_000", false}, {"Inf", false},
        {"nan", false},   {"１", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNumberToken(c.token), c.number) << "[" << c.token << "]";
}

TEST(MacroArguments, NumericValues)
{
    struct Case
    {
        const char* token;
        Variant expected;
    };
    // A dot or an exponent makes the value a double even when it is whole, as with "1.0" and "
    // 1E2". Plain digits give an integer as long as they fit 32 bits: -2147483648 still does, and
    // one less becomes a double. Missing digits read as zero, so "e5" is 0.0.
    const Case cases[] = {
        {".", Dbl(0.0)},
        {"5.", Dbl(5.0)},
        {".5", Dbl(0.5)},
        {"e5", Dbl(0.0)},
        {"  -3", Int(-3)},
        {"+0012", Int(12)},
        {"2147483647", Int(2147483647)},
        {"-2147483648", Int(std::numeric_limits<std::int32_t>::min())},
        {"-2147483649", Dbl(-2147483649.0)},
        {"99999999999999999999", Dbl(1e20)},
        {"1.0", Dbl(1.0)},
        {"-2.5e-3", Dbl(-0.0025)},
        {"0.1", Dbl(0.1)},
        {" 1E2", Dbl(100.0)},
        {"1e-400", Dbl(0.0)},
    };
    for (const auto& c : cases) {
        const Variant result = NumericArgument(c.token);
        EXPECT_EQ(result, c.expected) << "[" << c.token << "] gave " << Describe(result);
    }
}

TEST(MacroArguments, ValuesBeyondTheRangeOfADoubleDoNotFail)
{
    // Too large a value becomes infinity with its sign, and too small a one becomes zero. The
    // exponent may itself have more digits than an integer type can hold, as in the last line.
    EXPECT_EQ(NumericArgument("1e400"), Dbl(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(NumericArgument("-1e400"), Dbl(-std::numeric_limits<double>::infinity()));
    EXPECT_EQ(NumericArgument("0.000001e-400"), Dbl(0.0));
    EXPECT_EQ(NumericArgument("1e99999999999999999999999"), Dbl(std::numeric_limits<double>::infinity()));
}

TEST(MacroArguments, AStringArgumentIsAQuotedTokensInnerTextOrAnyTokenThatIsNoNumber)
{
    // No result means that the token is a number. A lone quote cannot be both the opening and the
    // closing one, so it stands for itself.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"\"x y\"", "x y"}, {"\"\"", ""}, {"\"", "\""}, {" 12", std::nullopt}, {"12 ", "12 "},
    };
    for (const auto& [token, expected] : cases)
        EXPECT_EQ(StringArgument(token), expected) << "[" << token << "]";
}
