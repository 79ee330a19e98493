// Keyed assignments to Windows objects held by implicit variables, and to items of items of items.
#include "engines/libreoffice/WindowsObjectsAdaptation.h"

#include <gtest/gtest.h>

using namespace zarododi::lo;

namespace {

std::string test(const std::string& object)
{
    return "HasUnoInterfaces(" + object + ", \"com.sun.star.bridge.oleautomation.XAutomationObject\")";
}

struct RewriteCase
{
    const char* what;
    std::string source;
    std::string expected; // the source's last line as rewritten
};

TEST(WindowsObjectsNesting, ImplicitVariablesAndDeepItemsAreHandedToTheObject)
{
    const RewriteCase cases[] = {
        {"a name the module sets without declaring it", "Sub A()\n    Set v = GetTable()\n    v(\"k\") = 1",
         "    If " + test("v") + " Then Call v.Let_Item(\"k\", 1) Else v(\"k\") = 1"},
        {"the item of an item of an item", "Sub A()\n    Dim d As Object\n    d(\"a\")(\"b\")(\"c\") = 5",
         "    If " + test("ZzItemOf(d(\"a\"), \"b\")") +
             " Then Call ZzItemOf(d(\"a\"), \"b\").Let_Item(\"c\", 5) Else "
             "d(\"a\")(\"b\")(\"c\") = 5"},
        // left as written: a function's name set to its result, a declared array
        {"a function's result", "Function GetTable()\n    Set GetTable = Nothing\n    GetTable(1) = 2",
         "    GetTable(1) = 2"},
        {"a declared array", "Sub A()\n    Dim a(3) As Object\n    Set a = Nothing\n    a(1) = 2", "    a(1) = 2"},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = AdaptWindowsObjects("Module1", c.source).text;
        EXPECT_NE(text.find(c.expected + "\n"), std::string::npos) << text;
    }
    // the reader the deep assignment uses is added to the module
    EXPECT_NE(AdaptWindowsObjects("Module1", "Sub A()\n    Dim d As Object\n    d(1)(2)(3) = 4\nEnd Sub\n")
                  .text.find("Private Function ZzItemOf("),
              std::string::npos);
}

} // namespace
