/*
 * Checks the rewrite that lets a function build a result of a user-defined type in a local
 * variable and copy it to the function's name on leaving. A small helper runs
 * KeepTypeResultsInALocal over a source text with one type known from the project. The table then
 * compares whole texts, both for functions that are changed and for ones that must come back as
 * they were.
 */
#include "vba/TypeResults.h"
#include "vba/VbaLexer.h"

#include "unit/ModuleRewrite.h"

#include <gtest/gtest.h>

using namespace zarododi;
using namespace zarododi::vba;

namespace {

// Registers Pair of the module Base as a project type, so the cases can use it without declaring
// it, plainly or as Base.Pair. SYSTEMTIME, in contrast, is found through the Type block in the
// source itself.
std::string rewritten(const std::string& source)
{
    ProjectConstants project;
    project.types.push_back({"Base", "Pair", {}});
    return test::RewrittenText(source,
                               [&](auto& lines, auto& notes) { KeepTypeResultsInALocal(lines, notes, project); });
}

TEST(TypeResults, AResultOfAUserDefinedTypeIsKeptInALocal)
{
    struct Case
    {
        const char* source;
        const char* expected;
    };
    // The local is declared on the line where the heading ends, even a continued one, and the copy
    // back shares a line with End Function, so the number of lines stays the same. Exit Function
    // needs the copy too, or an early return would lose the members set so far; behind a
    // single-line If both statements remain under the condition. An assignment of the whole result
    // also goes to the local, while the name in a comment stays.
    const Case cases[] = {
        {"Private Type SYSTEMTIME\n    wYear As Integer\nEnd Type\nPrivate Function ToTime(d As Date) As SYSTEMTIME\n  "
         "  ToTime.wYear = Year(d) ' ToTime.wYear\n"
         "    If d = 0 Then Exit Function\n    ToTime.wMonth = Month(d)\nEnd Function\n",
         "Private Type SYSTEMTIME\n    wYear As Integer\nEnd Type\n"
         "Private Function ToTime(d As Date) As SYSTEMTIME: Dim ZzToTime As SYSTEMTIME\n"
         "    ZzToTime.wYear = Year(d) ' ToTime.wYear\n"
         "    If d = 0 Then ToTime = ZzToTime: Exit Function\n    ZzToTime.wMonth = Month(d)\n"
         "ToTime = ZzToTime: End Function\n"},
        {"Function Pair(a, _\n    b) As Base.Pair\n    Pair = Empty2()\n    Pair.First = a\nEnd Function\n",
         "Function Pair(a, _\n    b) As Base.Pair: Dim ZzPair As Base.Pair\n    ZzPair = Empty2()\n"
         "    ZzPair.First = a\nPair = ZzPair: End Function\n"},
        // an object result (a class's too), a plain type, no member set through the name
        {"Function D() As Dict\n    D.Item(1) = 2\nEnd Function\n",
         "Function D() As Dict\n    D.Item(1) = 2\nEnd Function\n"},
        {"Function F() As Widget\n    Set F = New Widget\n    F.Name = \"w\"\nEnd Function\n",
         "Function F() As Widget\n    Set F = New Widget\n    F.Name = \"w\"\nEnd Function\n"},
        {"Function G() As String\n    G = x.Name\nEnd Function\nFunction H() As Pair\n    H = Make()\nEnd Function\n",
         "Function G() As String\n    G = x.Name\nEnd Function\nFunction H() As Pair\n    H = Make()\nEnd Function\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rewritten(c.source), c.expected) << c.source;
}

} // namespace
