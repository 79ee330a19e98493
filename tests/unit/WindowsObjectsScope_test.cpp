/*
 * Adapts modules of several procedures in which one name means different things, and checks that
 * each use is judged by the declaration in force there. A keyed assignment is rewritten where the
 * name is untyped, a Variant or an Object, and stays where it is an array, even if the module has
 * a variable of that name that would qualify. A dictionary set into a module variable by one
 * procedure counts in the others, while a local one counts in its own procedure only.
 */
#include "engines/libreoffice/WindowsObjectsAdaptation.h"

#include <gtest/gtest.h>

using namespace zarododi::lo;

namespace {

// Builds the guarded form of object(key) = value, for names whose content is not known for
// certain.
std::string handed(const std::string& object, const std::string& key, const std::string& value)
{
    // The object is written three times, in the test, the Call and the Else branch: handed("arr",
    // "0", "1") ends in Else arr(0) = 1.
    return "If HasUnoInterfaces(" + object + ", \"com.sun.star.bridge.oleautomation.XAutomationObject\") Then Call " +
           object + ".Let_Item(" + key + ", " + value + ") Else " + object + "(" + key + ") = " + value;
}

struct ScopeCase
{
    const char* what;
    std::string source;
    std::string expected; // the adapted module's first lines
};

// What a name may hold is decided in the procedure that uses it: its own variables and parameters hide the
// module's of the same name.
TEST(WindowsObjectsScope, AProceduresOwnNamesHideTheModulesOfTheSameName)
{
    // Inside a single-line If, a bare Call marks a name known to hold a dictionary: d in Count is
    // one, while the same statement in Other stays because d there is the module's Long array. A
    // Call that ends its line is followed by a blank, so the blanks before some line breaks in the
    // expected text are part of it. Dim arr(2) As Variant is an array of Variants, so arr(1)(2) is
    // not sent to the reader, unlike the same read of a plain Variant parameter.
    const ScopeCase cases[] = {
        {"an array in one procedure, a Variant parameter in another",
         "Function Dims(ByRef arr As Variant) As Long\narr(0) = 1\nEnd Function\nSub Fill()\n"
         "Dim arr() As String: ReDim arr(0 To 1)\narr(j) = \"x\"\nEnd Sub",
         "Function Dims(ByRef arr As Variant) As Long\n" + handed("arr", "0", "1") + "\nEnd Function\nSub Fill()\n" +
             "Dim arr() As String: ReDim arr(0 To 1)\narr(j) = \"x\"\nEnd Sub"},
        {"the parameter's procedure after the array's",
         "Sub Fill()\nDim arr(3) As Long\narr(1) = 2\nEnd Sub\nSub Show(arr)\narr(1) = 2\nEnd Sub",
         "Sub Fill()\nDim arr(3) As Long\narr(1) = 2\nEnd Sub\nSub Show(arr)\n" + handed("arr", "1", "2") +
             "\nEnd Sub"},
        {"a module Variant hidden by a local array, seen by the procedures that do not declare it",
         "Private cache\nSub Local()\nDim cache(3) As Long\ncache(1) = 2\nEnd Sub\nSub Shared()\ncache(1) = 2\nEnd Sub",
         "Private cache\nSub Local()\nDim cache(3) As Long\ncache(1) = 2\nEnd Sub\nSub Shared()\n" +
             handed("cache", "1", "2") + "\nEnd Sub"},
        {"a module Variant hidden by a typed parameter", "Dim v As Variant\nSub Take(v() As Long)\nv(1) = 2\nEnd Sub",
         "Dim v As Variant\nSub Take(v() As Long)\nv(1) = 2\nEnd Sub"},
        {"a local Variant holding a dictionary, among other statements, beside a module array of its name",
         "Dim d() As Long\nSub Count()\nDim d As Object\nSet d = CreateObject(\"Scripting.Dictionary\")\n"
         "If a Then d(k) = 1 Else d(k) = d(k) + 1\nEnd Sub\nSub Other()\nIf a Then d(k) = 1 Else d(k) = 2\nEnd Sub",
         "Dim d() As Long\nSub Count()\nDim d As Object\nSet d = CreateObject(\"Scripting.Dictionary\")\n"
         "If a Then Call d.Let_Item(k, 1) Else Call d.Let_Item(k, d(k) + 1) \nEnd Sub\nSub Other()\n"
         "If a Then d(k) = 1 Else d(k) = 2\nEnd Sub"},
        {"a module variable one procedure sets to a dictionary is one in the others",
         "Private cache As Object\nSub Init()\nSet cache = New Scripting.Dictionary\nEnd Sub\nSub Use()\n"
         "If a Then cache(k) = 1 Else n = 2\nEnd Sub",
         "Private cache As Object\nSub Init()\nSet cache = New Scripting.Dictionary\nEnd Sub\nSub Use()\n"
         "If a Then Call cache.Let_Item(k, 1) Else n = 2\nEnd Sub"},
        {"a local dictionary's name is nobody's elsewhere",
         "Sub A()\nDim seen As New Scripting.Dictionary\nIf a Then seen(k) = 1\nEnd Sub\nSub B()\n"
         "Dim seen(2) As Long\nIf a Then seen(k) = 1\nEnd Sub",
         "Sub A()\nDim seen As New Scripting.Dictionary\nIf a Then Call seen.Let_Item(k, 1) \nEnd Sub\nSub B()\n"
         "Dim seen(2) As Long\nIf a Then seen(k) = 1\nEnd Sub"},
        {"an item's item is read through the reader only where the name may hold an object",
         "Function F(arr As Variant)\nx = arr(1)(2)\nEnd Function\nFunction G()\nDim arr(2) As Variant\n"
         "x = arr(1)(2)\nEnd Function",
         "Function F(arr As Variant)\nx = ZzItemOf(arr(1), 2)\nEnd Function\nFunction G()\nDim arr(2) As Variant\n"
         "x = arr(1)(2)\nEnd Function"},
    };
    for (const ScopeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = AdaptWindowsObjects("Module1", c.source).text;
        // Compares the start only, since the reader function follows the module's text where a
        // read was rewritten; the extra character takes in the line break after the last expected
        // line.
        EXPECT_EQ(text.substr(0, c.expected.size() + 1), c.expected + "\n");
    }
}

} // namespace
