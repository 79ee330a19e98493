/*
 * Checks that parentheses are put around a power that follows a sign, so that the sign applies to
 * the result: -2 ^ 2 means -(2 ^ 2), which is -4, and not (-2) ^ 2, which is 4.
 */
#include "vba/ExponentSign.h"
#include "vba/VbaLexer.h"

#include "unit/ModuleRewrite.h"

#include <gtest/gtest.h>

using namespace zarododi;
using namespace zarododi::vba;

namespace {

TEST(ExponentSign, ASignBeforeAPowerIsTakenAfterThePower)
{
    struct Case
    {
        const char* source;
        const char* expected;
    };
    // The parentheses enclose a whole chain such as a ^ n ^ 2, with member calls and arguments,
    // and signs inside the arguments are handled too. A minus after an operand is a subtraction,
    // and a sign within the exponent stays as it is.
    const Case cases[] = {
        {"x = -2 ^ 2", "x = -(2 ^ 2)"},
        {"x = -a.b(1, -c ^ 2).d ^ n ^ 2 + 1", "x = -(a.b(1, -(c ^ 2)).d ^ n ^ 2) + 1"},
        {"x = 3 * -(a + b) ^ -2", "x = 3 * -((a + b) ^ -2)"},
        {"If -x ^ 2 < y Then y = -x ^ 2 Else y = 0", "If -(x ^ 2) < y Then y = -(x ^ 2) Else y = 0"},
        {"Const Minus As Double = -10 ^ 2 ' -10 ^ 2", "Const Minus As Double = -(10 ^ 2) ' -10 ^ 2"},
        {"F(-2 ^ 2, Not -a ^ 2)", "F(-(2 ^ 2), Not -(a ^ 2))"},
        {"x = -2 _\n    ^ 2", "x = -(2 _\n    ^ 2)"},
        // no sign before a power
        {"x = a - 2 ^ 2", "x = a - 2 ^ 2"},
        {"x = (a) - b ^ 2", "x = (a) - b ^ 2"},
        {"x = -2 * 2 ^ 2", "x = -2 * 2 ^ 2"},
        {"x = 2 ^ -2", "x = 2 ^ -2"},
        {"s = \"-2 ^ 2\"", "s = \"-2 ^ 2\""},
    };
    for (const Case& c : cases) {
        const std::string text = test::RewrittenText(
            std::string(c.source) + "\n", [](auto& lines, auto& notes) { BindPowersBeforeSigns(lines, notes); });
        EXPECT_EQ(text, std::string(c.expected) + "\n") << c.source;
    }
}

} // namespace
