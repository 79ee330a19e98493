#include "vba/SourceAdaptation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace zarododi::vba;

namespace {

struct RewriteCase
{
    const char* source;
    const char* expected;
};

void expectRewrites(const RewriteCase* begin, const RewriteCase* end)
{
    for (const RewriteCase* c = begin; c != end; ++c) {
        const AdaptedSource adapted = AdaptToOfficeParser(c->source);
        EXPECT_EQ(adapted.text, c->expected) << c->source;
        // a rewrite keeps every line where it was
        EXPECT_EQ(std::count(adapted.text.begin(), adapted.text.end(), '\n'),
                  std::count(c->expected, c->expected + std::strlen(c->expected), '\n'))
            << c->source;
    }
}

TEST(StatementRewrites, DebugPrintSeparatorsBecomeCommas)
{
    const RewriteCase cases[] = {
        {"For i = 1 To 3: Debug.Print a(i);: Next\n", "For i = 1 To 3: Debug.Print a(i),: Next\n"},
        {"Debug.Print \"a;b\"; x; ' c; d\n", "Debug.Print \"a;b\", x, ' c; d\n"},
        {"debug . print a; _\n    b;\n", "debug . print a, _\n    b,\n"},
        {"If x Then Debug.Print a; Else Print #1, b;\n", "If x Then Debug.Print a, Else Print #1, b;\n"},
        // nothing to rewrite: file output keeps its separators, as do strings and comments
        {"Print #1, a; b;: Close #1\n", "Print #1, a; b;: Close #1\n"},
        {"s = \"Debug.Print a;\" ' Debug.Print a;\n", "s = \"Debug.Print a;\" ' Debug.Print a;\n"},
        {"Rem Debug.Print a;\n", "Rem Debug.Print a;\n"},
        {"obj.Debug.Print a\n", "obj.Debug.Print a\n"},
    };
    expectRewrites(std::begin(cases), std::end(cases));
}

TEST(StatementRewrites, CallsWhoseArgumentsStartWithNewGetCallAndParentheses)
{
    const RewriteCase cases[] = {
        {"    c.Add New Collection\n", "    Call c.Add(New Collection)\n"},
        {"json(\"e\").Add New Dictionary, \"k\" ' note\n", "Call json(\"e\").Add(New Dictionary, \"k\") ' note\n"},
        {"With x: .Items(1).Add New Collection: End With\n", "With x: Call .Items(1).Add(New Collection): End With\n"},
        {"c.Add _\n    New Collection, _\n    \"k\"\n", "Call c.Add( _\n    New Collection, _\n    \"k\")\n"},
        {"If a Then c.Add New Collection Else d.Add New Dictionary\n",
         "If a Then Call c.Add(New Collection) Else Call d.Add(New Dictionary)\n"},
        {"Register New Handler\n", "Call Register(New Handler)\n"},
        // nothing to rewrite
        {"Set c = New Collection\n", "Set c = New Collection\n"},
        {"Dim c As New Collection, d As New Dictionary\n", "Dim c As New Collection, d As New Dictionary\n"},
        {"ReDim a(3) As New Collection\n", "ReDim a(3) As New Collection\n"},
        {"Private m As New Collection\n", "Private m As New Collection\n"},
        {"c.Add \"k\", New Collection\n", "c.Add \"k\", New Collection\n"},
        {"Call c.Add(New Collection)\n", "Call c.Add(New Collection)\n"},
        {"x = f(New Collection)\n", "x = f(New Collection)\n"},
        {"s = \"c.Add New Collection\" ' c.Add New Collection\n",
         "s = \"c.Add New Collection\" ' c.Add New Collection\n"},
    };
    expectRewrites(std::begin(cases), std::end(cases));
}

} // namespace
