#include "automation/libreoffice/ModuleText.h"
#include "automation/libreoffice/SourceAdaptation.h"

#include <gtest/gtest.h>

using namespace zarododi::lo;

namespace {

struct RewriteCase
{
    const char* line;
    const char* expected;
};

TEST(SourceAdaptation, TheColonThatStartsASingleLineIfsStatementsGoes)
{
    const RewriteCase cases[] = {
        {"If x Then: y = 1", "If x Then  y = 1"},
        {"    if x = 1 then: a: b Else c", "    if x = 1 then  a: b Else c"},
        {"If x Then : y = 1", "If x Then   y = 1"},
        {"a = 1: If b Then: c", "a = 1: If b Then  c"},
        {"If a Then: If b Then: c", "If a Then  If b Then  c"},
        {"If a Then b Else If c Then: d", "If a Then b Else If c Then  d"},
        {"If s = \"Then: x\" Then: y", "If s = \"Then: x\" Then  y"},
        // nothing to adapt
        {"If x Then", "If x Then"},
        {"If x Then y: z", "If x Then y: z"},
        {"If x Then: ' only a comment", "If x Then: ' only a comment"},
        {"If x Then: Rem only a comment", "If x Then: Rem only a comment"},
        {"If x Then:", "If x Then:"},
        {"ElseIf x Then: y", "ElseIf x Then: y"},
        {"' If x Then: y", "' If x Then: y"},
        {"Rem If x Then: y", "Rem If x Then: y"},
        {"s = \"If x Then: y\"", "s = \"If x Then: y\""},
        {"Call Then1: If2 = 3", "Call Then1: If2 = 3"},
        {"Debug.Print x: If y Then: z", "Debug.Print x: If y Then  z"},
    };
    for (const RewriteCase& c : cases) {
        const AdaptedSource adapted = AdaptToOfficeParser(std::string(c.line) + "\n");
        EXPECT_EQ(adapted.text, std::string(c.expected) + "\n") << c.line;
        EXPECT_EQ(adapted.notes.size(), std::string(c.line) == c.expected ? 0u : 1u) << c.line;
    }
}

TEST(SourceAdaptation, LinesOfAContinuedStatementAndLineNumbersStay)
{
    const AdaptedSource adapted = AdaptToOfficeParser("If x _\n   Then: y\nSub A()\r\nIf x Then: y\r\nEnd Sub");
    EXPECT_EQ(adapted.text, "If x _\n   Then: y\nSub A()\nIf x Then  y\nEnd Sub\n");
    ASSERT_EQ(adapted.notes.size(), 1u);
    EXPECT_EQ(adapted.notes[0].line, 4);
}

TEST(SourceAdaptation, LinesTheImportCommentedOutGetTheirCodeBack)
{
    EXPECT_EQ(RestoreImportCommentedLines("Rem Attribute VBA_ModuleType=VBAModule\n"
                                          "Option VBASupport 1\n"
                                          "Rem removed unmatched Sub/End: Sub A(): End Sub\n"
                                          "Public Static Sub B()\n"
                                          "Rem removed unmatched Sub/End:     End Sub\n"
                                          "' Rem removed unmatched Sub/End: a comment about it\n"
                                          "Rem removed unmatched Sub/End:Sub C()"),
              "Rem Attribute VBA_ModuleType=VBAModule\n"
              "Option VBASupport 1\n"
              "Sub A(): End Sub\n"
              "Public Static Sub B()\n"
              "    End Sub\n"
              "' Rem removed unmatched Sub/End: a comment about it\n"
              "Rem removed unmatched Sub/End:Sub C()\n");
}

} // namespace
