#include "vba/ExponentSign.h"
#include "vba/VbaLexer.h"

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
        std::vector<std::string> lines = SplitLines(std::string(c.source) + "\n");
        std::vector<AdaptationNote> notes;
        BindPowersBeforeSigns(lines, notes);
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        EXPECT_EQ(text, std::string(c.expected) + "\n") << c.source;
    }
}

} // namespace
