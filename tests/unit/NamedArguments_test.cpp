/*
 * Checks the pass that turns named arguments of VBA calls into positional ones, and the reading of
 * procedure declarations that it relies on. Each snippet is put after a fixed set of declarations,
 * run through the pass together with a small project, and compared with the text expected. Calls
 * that must stay as they are sit in the same table, with expected text equal to the code. A second
 * test reads declarations directly and looks at the names, parameters and flags found.
 */
#include "vba/NamedArguments.h"
#include "vba/ProcedureParameters.h"
#include "vba/VbaLexer.h"

#include <gtest/gtest.h>

using namespace zarododi;
using namespace zarododi::vba;

namespace {

// The module declares these itself; the project's standard modules declare Sorting.SearchArray and two Twice.
const char* const Declarations = "Sub SortArray(arr, Optional idx As Variant, Optional asc As Boolean = True)\n"
                                 "End Sub\n"
                                 "Function Find(ByRef arr As Variant, Optional idx, Optional ByVal start = 0)\n"
                                 "End Function\n"
                                 "Sub Log(ParamArray items() As Variant)\n"
                                 "End Sub\n";

// The procedures come from ProceduresDeclaredIn, the reader that the second test checks, so a
// change there reaches the call cases too. Twice stands in both Sorting and Other, which makes it
// ambiguous unless the call names the module.
ProjectConstants project()
{
    ProjectConstants constants;
    constants.modules = {"Sorting", "Other", "Third"};
    for (const auto& [module, text] : std::vector<std::pair<std::string, std::string>>{
             {"Sorting", "Public Function SearchArray(arr, value, _\n"
                         "    Optional idx, Optional start)\nEnd Function\n"
                         "Private Sub Hidden(a, Optional b)\nEnd Sub\n"
                         "Sub Twice(a, Optional b)\nEnd Sub\n"},
             {"Other", "Sub Twice(a, Optional b)\nEnd Sub\n"}}) {
        const std::vector<ProcedureParameters> declared = ProceduresDeclaredIn(SplitLines(text), module);
        constants.procedures.insert(constants.procedures.end(), declared.begin(), declared.end());
    }
    return constants;
}

// Gives back the snippet without the declarations put before it, each line ended by a line feed.
// The notes of the pass are dropped.
std::string rewritten(const std::string& code)
{
    std::vector<std::string> lines = SplitLines(std::string(Declarations) + code);
    std::vector<AdaptationNote> notes;
    WriteNamedArgumentsInPlace(lines, notes, project());
    std::string text;
    // The number of declaration lines is the index of the snippet's first line. This holds as long
    // as the pass keeps the line count, so a call continued over two lines must stay on two.
    for (std::size_t n = SplitLines(Declarations).size(); n < lines.size(); ++n)
        text += lines[n] + "\n";
    return text;
}

// A call is rewritten as a whole or left alone: an unknown name, a name given twice or a
// positional argument after a named one keeps its text unchanged.
TEST(NamedArguments, CallsOfTheProjectsProceduresGetTheirArgumentsInPlace)
{
    struct Case
    {
        const char* code;
        const char* expected;
    };
    // asc is the third parameter of SortArray, so "SortArray a, asc:=False" leaves the second
    // place empty and becomes "SortArray a, , False". In "Find(start:=-1, arr:=b)" arr goes first,
    // idx stays empty and start comes third. Check(a) and Find(a) are calls, whose values may
    // depend on when they run, so those arguments are not reordered.
    const Case cases[] = {
        {"SortArray a, asc:=False", "SortArray a, , False"},
        {"SortArray arr:=a, asc:=False", "SortArray a, , False"},
        {"SortArray a, idx:=i, asc:=False", "SortArray a, i, False"},
        {"Call SortArray(a, asc:=False)", "Call SortArray(a, , False)"},
        {"x = Find(a, start:=2) + 1", "x = Find(a, , 2) + 1"},
        {"x = Find(Find(a, start:=1), start:=2)", "x = Find(Find(a, , 1), , 2)"},
        {"x = Find(a, start := n)", "x = Find(a, , n)"},
        {"SortArray a, , asc:=False", "SortArray a, , False"},
        {"If d Then SortArray a, asc:=False Else SortArray a, ASC:=True",
         "If d Then SortArray a, , False Else SortArray a, , True"},
        {"SortArray a, _\n    asc:=False ' sorted", "SortArray a, _\n    , False ' sorted"},
        {"p = Sorting.SearchArray(a, 2, start:=p)", "p = Sorting.SearchArray(a, 2, , p)"},
        {"p = SearchArray(a, 2, start:=p)", "p = SearchArray(a, 2, , p)"},
        {"Me.SortArray a, asc:=False", "Me.SortArray a, , False"},
        // out of the parameters' order: moved only when each value evaluates alike wherever it stands
        {"SortArray a, asc:=False, idx:=i", "SortArray a, i, False"},
        {"x = Find(start:=-1, arr:=b)", "x = Find(b,, -1)"},
        {"SortArray a, asc:=Check(a), idx:=i", "SortArray a, asc:=Check(a), idx:=i"},
        {"SortArray a, asc:=False, idx:=Find(a)", "SortArray a, asc:=False, idx:=Find(a)"},
        // not a call of the project's procedure, or one Excel would not compile
        {"SortArray a, desc:=False", "SortArray a, desc:=False"},
        {"SortArray a, asc:=False, asc:=True", "SortArray a, asc:=False, asc:=True"},
        {"SortArray a, asc:=False, i", "SortArray a, asc:=False, i"},
        {"x = Find(a, start:=1, arr:=b)", "x = Find(a, start:=1, arr:=b)"},
        {"obj.SortArray a, asc:=False", "obj.SortArray a, asc:=False"},
        {"Err.Raise 5, Description:=\"d\"", "Err.Raise 5, Description:=\"d\""},
        {"MsgBox Prompt:=\"SortArray a, asc:=False\" ' SortArray a, asc:=False",
         "MsgBox Prompt:=\"SortArray a, asc:=False\" ' SortArray a, asc:=False"},
        {"Log 1, items:=2", "Log 1, items:=2"},
        {"Hidden 1, b:=2", "Hidden 1, b:=2"},
        {"Twice 1, b:=2", "Twice 1, b:=2"},
        {"Other.Twice 1, b:=2", "Other.Twice 1, 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rewritten(std::string(c.code) + "\n"), std::string(c.expected) + "\n") << c.code;
}

// F continues over two lines and the default Array(1, 2) holds a comma inside brackets, yet three
// parameters must come out. The Property Get is not among the results, hence two procedures.
TEST(NamedArguments, ProceduresAreReadWithTheirParametersInOrder)
{
    const std::vector<ProcedureParameters> procedures =
        ProceduresDeclaredIn(SplitLines("Private Function F(ByVal a As Long, Optional b() As String, _\n"
                                        "    Optional ByRef c As Variant = Array(1, 2)) As Long\nEnd Function\n"
                                        "Public Sub G(ParamArray rest())\nEnd Sub\n"
                                        "Property Get P(i)\nEnd Property\n"),
                             "M");
    // ASSERT ends the test on a wrong count, because the lines below index into the vector.
    ASSERT_EQ(procedures.size(), 2u);
    EXPECT_EQ(procedures[0].name, "F");
    EXPECT_EQ(procedures[0].module, "M");
    EXPECT_TRUE(procedures[0].isPrivate);
    EXPECT_EQ(procedures[0].parameters, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(procedures[0].paramArray);
    EXPECT_EQ(procedures[1].parameters, std::vector<std::string>{"rest"});
    EXPECT_TRUE(procedures[1].paramArray);
    EXPECT_FALSE(procedures[1].isPrivate);
}

} // namespace
