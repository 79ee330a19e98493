/*
 * Checks that parentheses are added to VBA expressions so that the grouping VBA implies is spelled
 * out. From tightest to loosest the operators bind as Not, And, Or, Xor, Eqv, Imp. Each case sends
 * source text through the rewrite and compares the whole result, so text that needs no change must
 * come back exactly as it was.
 */
#include "vba/LogicalOperatorPrecedence.h"

#include "unit/ModuleRewrite.h"

#include <gtest/gtest.h>

#include "vba/VbaLexer.h"

using namespace zarododi;
using namespace zarododi::vba;

namespace {

std::string rewritten(const std::string& source)
{
    return test::RewrittenText(source, [](auto& lines, auto& notes) { ParenthesizeLogicalOperators(lines, notes); });
}

TEST(LogicalOperatorPrecedence, WritesTheParenthesesVbaImplies)
{
    // Only a tighter operator to the right of a looser one needs wrapping; "a And b Or c" already
    // groups correctly from the left. A run of one operator shares a single pair, as in (b And c
    // And d). Arguments and For bounds are handled as separate expressions, and And after a dot is
    // a member name.
    const struct
    {
        const char* source;
        const char* expected;
    } cases[] = {
        {"x = REOP_CHAR Or modifiers And MODIFIER_I_ACTIVE\n", "x = REOP_CHAR Or (modifiers And MODIFIER_I_ACTIVE)\n"},
        {"If a = 1 Or b = 2 And c = 3 Then d = e Or f And g Else d = 0\n",
         "If a = 1 Or (b = 2 And c = 3) Then d = e Or (f And g) Else d = 0\n"},
        {"x = a Xor b Or c And d\n", "x = a Xor (b Or (c And d))\n"},
        {"x = a Imp b Eqv c Xor d\n", "x = a Imp (b Eqv (c Xor d))\n"},
        {"x = a Or b And c And d Or e\n", "x = a Or (b And c And d) Or e\n"},
        {"x = f(a Or b And c, d Xor e Or f) Or (g Or h And i)\n",
         "x = f(a Or (b And c), d Xor (e Or f)) Or (g Or (h And i))\n"},
        {"x = a Or Not b And c\n", "x = a Or (Not b And c)\n"},
        {"Do While a Or _\n    b And c\n", "Do While a Or _\n    (b And c)\n"},
        {"For i = a Or b And c To d Or e And f Step 1\n", "For i = a Or (b And c) To d Or (e And f) Step 1\n"},
        {"Call g(v:=a Or b And c): y = 1 ' a Or b And c\n", "Call g(v:=a Or (b And c)): y = 1 ' a Or b And c\n"},
        // the office already takes these as VBA does
        {"x = a And b Or c\n", "x = a And b Or c\n"},
        {"x = a Or b Or c And\n", "x = a Or b Or c And\n"},
        {"x = a And b And c\n", "x = a And b And c\n"},
        {"x = (a Or b) And c\n", "x = (a Or b) And c\n"},
        {"s = \"a Or b And c\" & t.And\n", "s = \"a Or b And c\" & t.And\n"},
        {"x = a Or t.And And c\n", "x = a Or (t.And And c)\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rewritten(c.source), c.expected) << c.source;
}

} // namespace
