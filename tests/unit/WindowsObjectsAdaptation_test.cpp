/*
 * Feeds small Basic modules to AdaptWindowsObjects and compares the text that comes back. A keyed
 * assignment on a line of its own becomes a choice made at run time: an object with the automation
 * interface gets a Let_Item or Let_Key call with the value as last argument, and otherwise the
 * assignment runs in its old form. Where a known dictionary is assigned among other statements,
 * the bare Call is written instead. Reads of nested items and TypeName calls go to functions added
 * after the module's text, so the tests of those compare the start of the result and look for the
 * function separately.
 */
#include "engines/libreoffice/WindowsObjectsAdaptation.h"

#include <gtest/gtest.h>

using namespace zarododi::lo;

namespace {

// The condition the adapter writes, to the character; %s marks where the object's expression goes.
const std::string Test = "HasUnoInterfaces(%s, \"com.sun.star.bridge.oleautomation.XAutomationObject\")";

// Gives the condition for one object. It works on a copy, since the cases share the template:
// test("x.y") puts x.y in place of the two characters %s.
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
    // Given without the final line break, and without any function the adapter adds after the
    // text.
    std::string expected;
};

// Item and Key qualify on any object expression, but only with a single argument: d(f(1, 2)) = 3
// has one, as its comma lies inside the inner call, while r.Item(1, 2) has two and stays. The
// short form name(key) also needs a name that may hold an object.
TEST(WindowsObjectsAdaptation, AssignmentsWithAKeyAreHandedToTheObject)
{
    const std::string declared = "Dim d As Scripting.Dictionary\n";
    // In the cache case the CreateObject line settles what the name holds, so each branch of the
    // single-line If gets a Call without a test, which would bring an If and Else of its own.
    // Types are judged name by name: in Dim x As Long, y, z As Variant, only y and z are
    // rewritten.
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
        {"an array of objects stays", "Dim arr(3) As Object\narr(1) = 2", "Dim arr(3) As Object\narr(1) = 2"},
        {"a name declared As Variant or without a type",
         "Sub F(v, Optional ByVal w As Variant = 1)\nDim x As Long, y, z As Variant\nv(1) = 2\nw(1) = 2\ny(1) = "
         "2\nz(1) "
         "= 2\nx(1) = 2",
         "Sub F(v, Optional ByVal w As Variant = 1)\nDim x As Long, y, z As Variant\nIf " + test("v") +
             " Then Call v.Let_Item(1, 2) Else v(1) = 2\nIf " + test("w") +
             " Then Call w.Let_Item(1, 2) Else w(1) = 2\nIf " + test("y") +
             " Then Call y.Let_Item(1, 2) Else y(1) = 2\nIf " + test("z") +
             " Then Call z.Let_Item(1, 2) Else z(1) = 2\nx(1) = 2"},
        {"Item with two arguments (a cell) stays", "r.Item(1, 2) = 5", "r.Item(1, 2) = 5"},
        {"a comparison in an If stays", declared + "If d(k) = 1 Then x = 2", declared + "If d(k) = 1 Then x = 2"},
        {"a string holding the construct stays", "s = \"d.Item(1) = 2\"", "s = \"d.Item(1) = 2\""},
        {"a continued line stays", "d.Item(1) = _\n    2", "d.Item(1) = _\n    2"},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The result ends in a line break even though the source has none. The whole text is
        // compared, so a function added without need would fail the case.
        EXPECT_EQ(AdaptWindowsObjects("Module1", c.source).text, c.expected + "\n");
    }
}

// The test and the Call spell the object out in full, joining nested blocks: With a, then With .b,
// gives a.b. The Else branch keeps the leading dot, which still refers to the open block. A block
// on f(1) is left alone, because spelling it out would call f again. End With or a new procedure
// ends the block's hold on later lines.
TEST(WindowsObjectsAdaptation, AssignmentsInAWithBlockAreHandedToItsObject)
{
    const RewriteCase cases[] = {
        {"Item of the block's object", "With cfg.items\n    .Item(k) = v ' c",
         "With cfg.items\n    If " + test("cfg.items") + " Then Call cfg.items.Let_Item(k, v) Else .Item(k) = v ' c"},
        {"a member of the block's object", "With d\nSet .child.Item(1) = o",
         "With d\nIf " + test("d.child") + " Then Call d.child.Let_Item(1, o) Else Set .child.Item(1) = o"},
        {"a nested block", "With a\nWith .b\n.Key(\"x\") = \"y\"",
         "With a\nWith .b\nIf " + test("a.b") + " Then Call a.b.Let_Key(\"x\", \"y\") Else .Key(\"x\") = \"y\""},
        {"after the block ends", "With d\nEnd With\n.Item(1) = 2", "With d\nEnd With\n.Item(1) = 2"},
        {"a block on an expression it cannot name again", "With f(1)\n.Item(1) = 2", "With f(1)\n.Item(1) = 2"},
        {"a new procedure leaves the block", "With d\nEnd Sub\nSub B()\n.Item(1) = 2",
         "With d\nEnd Sub\nSub B()\n.Item(1) = 2"},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AdaptWindowsObjects("Module1", c.source).text, c.expected + "\n");
    }
}

// The reads of an item's item go through the function the module gets at its end.
TEST(WindowsObjectsAdaptation, AnItemOfADictionarysItemIsReadAndAssigned)
{
    const std::string declared = "Dim d As New Scripting.Dictionary\n";
    const std::string reader = "Private Function ZzItemOf(";
    // Reads are nested from the inside out. In d(1)(d(2)(3))("z") the key d(2)(3) becomes
    // ZzItemOf(d(2), 3), which is then the key read from d(1), and that result is the object for
    // "z". An assignment to d(a)(b) takes d(a) as its object, so only reads of a second level need
    // the function.
    const RewriteCase cases[] = {
        {"a read", declared + "x = d(\"a\")(\"b\") & d(k)(0)",
         declared + "x = ZzItemOf(d(\"a\"), \"b\") & ZzItemOf(d(k), 0)"},
        {"three levels, and a read in a key", declared + "If d(1)(d(2)(3))(\"z\") Then y = 1",
         declared + "If ZzItemOf(ZzItemOf(d(1), ZzItemOf(d(2), 3)), \"z\") Then y = 1"},
        {"an assignment is handed to the item", declared + "d(a)(b) = v",
         declared + "If " + test("d(a)") + " Then Call d(a).Let_Item(b, v) Else d(a)(b) = v"},
        {"reads in an assignment's value", declared + "d(a)(b) = d(a)(b) + 1",
         declared + "If " + test("d(a)") +
             " Then Call d(a).Let_Item(b, ZzItemOf(d(a), b) + 1) Else d(a)(b) = " + "ZzItemOf(d(a), b) + 1"},
        {"a name that is no dictionary, a string, a member stay", declared + "x = a(1)(2) & \"d(1)(2)\" & o.d(1)(2)",
         declared + "x = a(1)(2) & \"d(1)(2)\" & o.d(1)(2)"},
        {"a name declared As Object, and its item's item", "Sub F(ByVal o As Object)\no(k) = 1\no(a)(b) = o(a)(c)",
         "Sub F(ByVal o As Object)\nIf " + test("o") + " Then Call o.Let_Item(k, 1) Else o(k) = 1\nIf " + test("o(a)") +
             " Then Call o(a).Let_Item(b, ZzItemOf(o(a), c)) Else o(a)(b) = ZzItemOf(o(a), c)"},
        {"several indexes stay (an array's cell)", declared + "x = d(1)(2, 3)", declared + "x = d(1)(2, 3)"},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = AdaptWindowsObjects("Module1", c.source).text;
        // The extra character is the line break, so the last expected line must end there and not
        // merely begin alike.
        EXPECT_EQ(text.substr(0, c.expected.size() + 1), c.expected + "\n");
        // Holds in both directions: the function is present when a read was rewritten and absent
        // when none was.
        EXPECT_EQ(text.find(reader) != std::string::npos, c.expected.find("ZzItemOf(") != std::string::npos);
    }
}

// A call counts when TypeName stands alone or after VBA and has parentheses, with or without a
// blank before them. A module that declares its own TypeName keeps all its calls, even one above
// the declaration.
TEST(WindowsObjectsAdaptation, TypeNameIsCalledThroughTheFunctionThatNamesCollectionsAndClasses)
{
    const RewriteCase cases[] = {
        {"TypeName and VBA.TypeName", "If TypeName(x) = \"Collection\" Or VBA.TypeName (y) = \"A\" Then",
         "If ZzTypeName(x) = \"Collection\" Or ZzTypeName (y) = \"A\" Then"},
        {"in an assignment to a dictionary", "Set d = New Scripting.Dictionary\nd(TypeName(o)) = 1",
         "Set d = New Scripting.Dictionary\nIf " + test("d") + " Then Call d.Let_Item(ZzTypeName(o), 1) Else " +
             "d(TypeName(o)) = 1"},
        {"a member, a string, a comment and a name without arguments stay",
         "x = o.TypeName(1) & \"TypeName(2)\" & MyTypeName(3) ' TypeName(4)",
         "x = o.TypeName(1) & \"TypeName(2)\" & MyTypeName(3) ' TypeName(4)"},
        {"a module with a TypeName of its own keeps it", "x = TypeName(1)\nFunction TypeName(v)\nEnd Function",
         "x = TypeName(1)\nFunction TypeName(v)\nEnd Function"},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The third argument lists class names; each must turn up as a TypeOf branch of the added
        // function, as checked below.
        const std::string text = AdaptWindowsObjects("Module1", c.source, {"Counter", "Shape"}).text;
        EXPECT_EQ(text.substr(0, c.expected.size() + 1), c.expected + "\n");
        const bool rewritten = c.expected.find("ZzTypeName") != std::string::npos;
        EXPECT_EQ(text.find("Private Function ZzTypeName(") != std::string::npos, rewritten);
        if (rewritten) {
            EXPECT_NE(text.find("ElseIf TypeOf zzValue Is Counter Then\n        ZzTypeName = \"Counter\""),
                      std::string::npos);
            EXPECT_NE(text.find("ElseIf TypeOf zzValue Is Shape Then"), std::string::npos);
        }
    }
}

// A module prepared again (a library kept between workbooks) comes out as it went in.
TEST(WindowsObjectsAdaptation, PreparingAPreparedModuleChangesNothing)
{
    // The first run leaves keyed assignments in its Else branches, and the second must recognise
    // them as its own output instead of turning them into Calls. The added functions must not be
    // added twice either.
    const std::string source = "Dim d As New Scripting.Dictionary\nSub A()\n    d(1)(2) = d(3)(4) & TypeName(d)\n"
                               "    With d\n        .Item(5) = 6\n    End With\nEnd Sub\n";
    const std::string once = AdaptWindowsObjects("Module1", source, {"Counter"}).text;
    // Without this the comparison below would also hold for an adapter that changes nothing.
    EXPECT_NE(once, source);
    EXPECT_EQ(AdaptWindowsObjects("Module1", once, {"Counter"}).text, once);
}

TEST(WindowsObjectsAdaptation, AClassTheEngineDoesNotProvideIsNamedWithModuleAndLine)
{
    // The class name is replaced by a marker of four parts divided by bars, ending in the module
    // and the line: the Shell object is created on the second line of Tools, hence Tools|2. The
    // dictionary on the same line is provided and stays, as does the text in the comment.
    EXPECT_EQ(AdaptWindowsObjects("Tools", "x = 1\nSet s = VBA.CreateObject(\"WScript.Shell\"): Set d = "
                                           "CreateObject(\"Scripting.Dictionary\") ' CreateObject(\"A.B\")")
                  .text,
              "x = 1\nSet s = VBA.CreateObject(\"zarododi-refused|WScript.Shell|Tools|2\"): Set d = "
              "CreateObject(\"Scripting.Dictionary\") ' CreateObject(\"A.B\")\n");
}

} // namespace
