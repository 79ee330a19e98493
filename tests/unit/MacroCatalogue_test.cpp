/*
 * Checks how macros are found in the text of a VBA module. ModuleMacros goes through the lines,
 * collects each Sub with its body up to the closing line, and returns name and source in text
 * order with CR LF line breaks. ExtractMacroName reads the name from a Sub line, and FindMacro
 * searches a list that may have been joined from several modules. Malformed code is not reported
 * as an error; the cases fix what is listed for it instead.
 */
#include "libraries/MacroCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace zarododi;

namespace {

// Name and source text of each entry, in list order.
using Catalogue = std::vector<std::pair<std::string, std::string>>;

// Entries keep their order and their duplicates, so comparing two catalogues checks the order of
// the list as well.
Catalogue Parse(const std::string& moduleText)
{
    Catalogue result;
    for (const auto& entry : ModuleMacros(moduleText))
        result.emplace_back(entry.name, entry.code);
    return result;
}

// PrintToString escapes line breaks, so a CR LF that differs from a lone LF can be seen in the
// failure message.
std::string Describe(const Catalogue& catalogue)
{
    std::string text;
    for (const auto& [name, code] : catalogue)
        text += "[" + name + "] " + ::testing::PrintToString(code) + "\n";
    return text;
}

struct Case
{
    const char* title;
    // A std::string rather than a char pointer, because one case has a NUL in the middle.
    std::string moduleText;
    Catalogue expected;
};

} // namespace

// Outside a macro the scan looks for a Sub line, and inside one only for the end. With the lines
// Sub A, Sub B, End Sub, End Sub, Sub C, macro A therefore takes in the first three, the second
// End Sub is passed over, and C is the next entry.
TEST(MacroCatalogue, ModuleTexts)
{
    // End Sub closes a macro only as code and as two whole words: "End   Sub:" and "end\tsub'x"
    // do, "EndSub", "End Subroutine" and quoted or commented ones do not. It may also follow a
    // colon on the Sub line itself, which makes a complete macro of one line. A Sub that is never
    // closed gives no entry. One without a parenthesis is still listed, but under an empty name.
    const Case cases[] = {
        {"empty text", "", {}},
        {"no procedures", "Option Explicit\r\nDim x As Long\r\n", {}},
        {"one macro",
         "Option Explicit\r\n\r\nSub Macro1()\r\n    x = 1\r\nEnd Sub\r\n",
         {{"Macro1", "Sub Macro1()\r\n    x = 1\r\nEnd Sub\r\n"}}},
        {"LF and lone CR line breaks give CR LF",
         "Sub A()\nx = 1\rEnd Sub",
         {{"A", "Sub A()\r\nx = 1\r\nEnd Sub\r\n"}}},
        {"a NUL ends the text",
         std::string("Sub A()\nEnd Sub\n") + '\0' + "Sub B()\nEnd Sub\n",
         {{"A", "Sub A()\r\nEnd Sub\r\n"}}},
        {"modifiers in any case and number",
         "Public Sub A(x)\r\nEnd Sub\r\nprivate sub B()\r\nend sub\r\n  Static Sub C()\r\nEnd Sub\r\n"
         "Friend  Static\tSub D()\r\nEnd Sub\r\n",
         {{"A", "Public Sub A(x)\r\nEnd Sub\r\n"},
          {"B", "private sub B()\r\nend sub\r\n"},
          {"C", "  Static Sub C()\r\nEnd Sub\r\n"},
          {"D", "Friend  Static\tSub D()\r\nEnd Sub\r\n"}}},
        {"functions and properties are not listed",
         "Function F()\r\nEnd Function\r\nProperty Get P()\r\nEnd Property\r\nSub S()\r\nEnd Sub\r\n",
         {{"S", "Sub S()\r\nEnd Sub\r\n"}}},
        {"comment mentioning sub before a real macro",
         "' sub foo(\r\nRem Sub x()\r\n    ' Sub Hidden()\r\nSub Real()\r\nEnd Sub\r\n",
         {{"Real", "Sub Real()\r\nEnd Sub\r\n"}}},
        {"string mentioning sub",
         "Function F()\r\n    F = \"Sub x(\"\r\nEnd Function\r\nSub G()\r\n    MsgBox \"End Sub\"\r\nEnd Sub\r\n",
         {{"G", "Sub G()\r\n    MsgBox \"End Sub\"\r\nEnd Sub\r\n"}}},
        {"end line in capitals, with a comment or a statement after it",
         "Sub A()\r\nEND SUB ' done\r\nSub B()\r\n  End   Sub:\r\nSub C()\r\nend\tsub'x\r\n",
         {{"A", "Sub A()\r\nEND SUB ' done\r\n"},
          {"B", "Sub B()\r\n  End   Sub:\r\n"},
          {"C", "Sub C()\r\nend\tsub'x\r\n"}}},
        {"only a code line ends a macro",
         "Sub A()\r\n    ' End Sub\r\n    x = \"End Sub\"\r\n    EndSub\r\n    End Subroutine\r\nEnd Sub\r\n",
         {{"A", "Sub A()\r\n    ' End Sub\r\n    x = \"End Sub\"\r\n    EndSub\r\n    End Subroutine\r\nEnd Sub\r\n"}}},
        {"a sub line without an end line ends the scan",
         "Sub A()\r\nEnd Sub\r\nSub B()\r\nx = 1\r\n",
         {{"A", "Sub A()\r\nEnd Sub\r\n"}}},
        {"lines inside a macro are not tested for a sub line",
         "Sub A()\r\nSub B()\r\nEnd Sub\r\nEnd Sub\r\nSub C()\r\nEnd Sub\r\n",
         {{"A", "Sub A()\r\nSub B()\r\nEnd Sub\r\n"}, {"C", "Sub C()\r\nEnd Sub\r\n"}}},
        {"a macro on one line",
         "Sub A(): End Sub\r\nSub B()\r\nEnd Sub\r\n",
         {{"A", "Sub A(): End Sub\r\n"}, {"B", "Sub B()\r\nEnd Sub\r\n"}}},
        {"End Sub after a comment or in a string does not close the sub line",
         "Sub A() ' End Sub\r\nSub B(x): x = \": End Sub\"\r\nSub C(): Rem : End Sub\r\nEnd Sub\r\n",
         {{"A", "Sub A() ' End Sub\r\nSub B(x): x = \": End Sub\"\r\nSub C(): Rem : End Sub\r\nEnd Sub\r\n"}}},
        {"names: blanks, no parenthesis, tab after the keyword",
         "Sub   Spaced   (a)\r\nEnd Sub\r\nSub NoParens\r\nEnd Sub\r\nSub\tTabbed()\r\nEnd Sub\r\nSub\r\nEnd Sub\r\n",
         {{"Spaced", "Sub   Spaced   (a)\r\nEnd Sub\r\n"},
          {"", "Sub NoParens\r\nEnd Sub\r\n"},
          {"Tabbed", "Sub\tTabbed()\r\nEnd Sub\r\n"},
          {"", "Sub\r\nEnd Sub\r\n"}}},
        {"words that only begin like a keyword",
         "Subtotal = 1\r\nPublic subject As String\r\nSub_x = 2\r\nSub Real()\r\nEnd Sub\r\n",
         {{"Real", "Sub Real()\r\nEnd Sub\r\n"}}},
    };
    for (const auto& c : cases) {
        auto got = Parse(c.moduleText);
        EXPECT_EQ(got, c.expected) << c.title << "\n  got:\n"
                                   << Describe(got) << "  expected:\n"
                                   << Describe(c.expected);
    }
}

TEST(MacroCatalogue, FindMacroGivesTheFirstEntryOfExactlyThatNameAcrossModules)
{
    MacroEntryList list = ModuleMacros("Sub Report()\r\n    ' first\r\nEnd Sub\r\nSub Other()\r\nEnd Sub\r\n");
    const MacroEntryList second = ModuleMacros("Sub Report()\r\n    ' second\r\nEnd Sub\r\n");
    list.insert(list.end(), second.begin(), second.end());
    // Stops the test here if the count is wrong, since list[2] and list[0] are read below.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2], (MacroEntry{"Report", "Sub Report()\r\n    ' second\r\nEnd Sub\r\n"}));

    const MacroEntry* found = FindMacro(list, "Report");
    ASSERT_NE(found, nullptr);
    // Compares addresses, because two entries share the name and the name alone could not tell
    // which was found. The pointer leads into the list, so changing the list may invalidate it.
    EXPECT_EQ(found, &list[0]);
    // Letter case must match here, although VBA itself ignores it in names.
    EXPECT_EQ(FindMacro(list, "report"), nullptr);
    EXPECT_EQ(FindMacro(list, ""), nullptr);
}

TEST(MacroCatalogue, ExtractMacroName)
{
    // The name runs from the keyword to the first parenthesis, with the blanks before that
    // parenthesis cut off; with no parenthesis it is empty. A tab directly after Sub serves as the
    // keyword's blank, as in the module texts above, but a tab after a space becomes part of the
    // name.
    const std::pair<const char*, const char*> cases[] = {
        {"Sub Macro1()", "Macro1"},
        {"  Private Sub   MyMacro  (ByVal a As Long)", "MyMacro"},
        {"sub lower()", "lower"},
        {"SUB Upper()", "Upper"},
        {"Sub NoParens", ""},
        {"Sub ", ""},
        {"Sub", ""},
        {"Sub \tTabbed()", "\tTabbed"}, // only spaces are skipped after the keyword's blank
        {"Sub A(b As String) ' Sub Z()", "A"},
        {"Sub ()", ""},
    };
    for (const auto& [line, name] : cases)
        EXPECT_EQ(ExtractMacroName(line), name) << "[" << line << "]";
}
