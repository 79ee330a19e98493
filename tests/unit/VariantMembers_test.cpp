/*
 * Checks the rewrite that puts ZzLackingObject around a name before a dot or a bang when the name
 * is a Variant parameter or the function's result so far. A helper applies
 * ReachMembersOfVariantsThroughAFunction to a source text and returns the new text. The cases
 * compare whole modules, since the same name can be wrapped in one procedure and left alone in
 * another.
 */
#include "vba/VariantMembers.h"
#include "vba/VbaLexer.h"

#include "unit/ModuleRewrite.h"

#include <gtest/gtest.h>

using namespace zarododi;
using namespace zarododi::vba;

namespace {

// The rewrite needs nothing but the module's own lines, so no project is set up; of its two
// outputs the text is what the cases compare.
std::string rewritten(const std::string& source)
{
    return test::RewrittenText(source,
                               [](auto& lines, auto& notes) { ReachMembersOfVariantsThroughAFunction(lines, notes); });
}

TEST(VariantMembers, MembersOfVariantsAreReachedThroughAFunction)
{
    struct Case
    {
        const char* source;
        const char* expected;
    };
    // A parameter without a type, such as w or the optional x, is a Variant and is treated like v.
    // The wrap goes around the first name alone: x.Item(1).Count becomes
    // ZzLackingObject(x).Item(1).Count, with the rest of the chain unchanged. A function's name is
    // wrapped just inside that function and when no argument list follows: F.Add s changes, but
    // F(s).Count is a new call and F.Add 1 in another Sub is not the result. A ParamArray, a
    // member named v as in o.v.Count, and text in a string stay as they are.
    const Case cases[] = {
        {"Function F(ByVal v As Variant, w, Optional x) As Long\n    F = v.Count + w!key + x.Item(1).Count\nEnd "
         "Function\n",
         "Function F(ByVal v As Variant, w, Optional x) As Long\n    F = ZzLackingObject(v).Count + "
         "ZzLackingObject(w)!key + ZzLackingObject(x).Item(1).Count\nEnd Function\n"},
        // variables keep their dots (the function would hold their objects past Excel's Class_Terminate)
        {"Sub S()\n    Dim a, b As Variant, c As Object, d() As Variant, e As New Collection\n"
         "    a.Add b.Name: c.Add d(1).Name: e.Add 1 ' a.Add\nEnd Sub\n",
         "Sub S()\n    Dim a, b As Variant, c As Object, d() As Variant, e As New Collection\n"
         "    a.Add b.Name: c.Add d(1).Name: e.Add 1 ' a.Add\nEnd Sub\n"},
        // a module's variable; a parameter named like it is the procedure's own
        {"Private m As Variant, n As Long\nSub S()\n    m.Add n\nEnd Sub\nSub T(m)\n    m.Add 1\nEnd Sub\n",
         "Private m As Variant, n As Long\nSub S()\n    m.Add n\nEnd Sub\nSub T(m)\n    ZzLackingObject(m).Add 1\n"
         "End Sub\n"},
        // a function's result so far
        {"Function F(s As String) As Collection\n    Set F = New Collection\n    F.Add s: x = F(s).Count\nEnd "
         "Function\n"
         "Property Get P() As Object\n    Set P = o: P!k = 1\nEnd Property\nSub S()\n    F.Add 1\nEnd Sub\n",
         "Function F(s As String) As Collection\n    Set F = New Collection\n    ZzLackingObject(F).Add s: x = "
         "F(s).Count\nEnd Function\nProperty Get P() As Object\n    Set P = o: ZzLackingObject(P)!k = 1\nEnd "
         "Property\nSub S()\n    F.Add 1\nEnd Sub\n"},
        // a Variant whose default member the code reaches, and a result of a user-defined type, keep their dots
        {"Function F(ByVal v As Variant) As String\n    For Each k In v.Keys: F = F & v(k): Next\nEnd Function\n"
         "Function D(x As Date) As SYSTEMTIME\n    D.wYear = Year(x)\nEnd Function\n",
         "Function F(ByVal v As Variant) As String\n    For Each k In v.Keys: F = F & v(k): Next\nEnd Function\n"
         "Function D(x As Date) As SYSTEMTIME\n    D.wYear = Year(x)\nEnd Function\n"},
        // no Variant before the dot
        {"Sub S(s As String, ParamArray p())\n    x = s.Length + o.v.Count + p.Count + \"v.Count\"\n"
         "    With v\n        .Count = 1\n    End With\nEnd Sub\n",
         "Sub S(s As String, ParamArray p())\n    x = s.Length + o.v.Count + p.Count + \"v.Count\"\n"
         "    With v\n        .Count = 1\n    End With\nEnd Sub\n"},
    };
    // Unchanged modules are compared in full too, so a wrap in the wrong place fails just as a
    // lacking one does.
    for (const Case& c : cases)
        EXPECT_EQ(rewritten(c.source), c.expected) << c.source;
}

} // namespace
