#include "automation/libreoffice/WindowsObjectsAdaptation.h"

#include <gtest/gtest.h>

using namespace zarododi::lo;

namespace {

const std::string Test = "HasUnoInterfaces(%s, \"com.sun.star.bridge.oleautomation.XAutomationObject\")";

std::string test(const std::string& object)
{
    std::string text = Test;
    text.replace(text.find("%s"), 2, object);
    return text;
}

struct RewriteCase
{
    const char* what;
    std::string source; // one module; its last line is the one looked at
    std::string expected;
};

TEST(WindowsObjectsAdaptation, AssignmentsWithAKeyAreHandedToTheObject)
{
    const std::string declared = "Dim d As Scripting.Dictionary\n";
    const RewriteCase cases[] = {
        {"Item of any object, on a line of its own, keeping indent and comment", "    x.y.Item(k & \"a\") = v + 1 ' c",
         "    If " + test("x.y") + " Then Call x.y.Let_Item(k & \"a\", v + 1) Else x.y.Item(k & \"a\") = v + 1 ' c"},
        {"Set of an object item", "Set o.Item(\"k\") = New Collection",
         "If " + test("o") + " Then Call o.Let_Item(\"k\", New Collection) Else Set o.Item(\"k\") = New Collection"},
        {"Key", "d.Key(\"a\") = \"b\"",
         "If " + test("d") + " Then Call d.Let_Key(\"a\", \"b\") Else d.Key(\"a\") = \"b\""},
        {"the default member of a declared dictionary", declared + "d(f(1, 2)) = 3",
         declared + "If " + test("d") + " Then Call d.Let_Item(f(1, 2), 3) Else d(f(1, 2)) = 3"},
        {"a dictionary the module creates, among other statements and in a single-line If",
         "Set cache = CreateObject(\"Scripting.Dictionary\")\nIf a Then cache(k) = 1 Else cache(k) = cache(k) + 1: n = "
         "2",
         "Set cache = CreateObject(\"Scripting.Dictionary\")\nIf a Then Call cache.Let_Item(k, 1) Else Call "
         "cache.Let_Item(k, cache(k) + 1) : n = 2"},
        {"an array or a function of another name stays", declared + "a(1) = 2", declared + "a(1) = 2"},
        {"Item with two arguments (a cell) stays", "r.Item(1, 2) = 5", "r.Item(1, 2) = 5"},
        {"a comparison in an If stays", declared + "If d(k) = 1 Then x = 2", declared + "If d(k) = 1 Then x = 2"},
        {"a string holding the construct stays", "s = \"d.Item(1) = 2\"", "s = \"d.Item(1) = 2\""},
        {"a continued line stays", "d.Item(1) = _\n    2", "d.Item(1) = _\n    2"},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AdaptWindowsObjects("Module1", c.source).text, c.expected + "\n");
    }
}

TEST(WindowsObjectsAdaptation, AClassTheEngineDoesNotProvideIsNamedWithModuleAndLine)
{
    EXPECT_EQ(AdaptWindowsObjects("Tools", "x = 1\nSet s = VBA.CreateObject(\"WScript.Shell\"): Set d = "
                                           "CreateObject(\"Scripting.Dictionary\") ' CreateObject(\"A.B\")")
                  .text,
              "x = 1\nSet s = VBA.CreateObject(\"zarododi-refused|WScript.Shell|Tools|2\"): Set d = "
              "CreateObject(\"Scripting.Dictionary\") ' CreateObject(\"A.B\")\n");
}

} // namespace
