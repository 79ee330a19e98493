/*
 * Checks the pass that gives a VBA module its own private copies of the Types it uses from other
 * modules. Three small modules supply the Types of a project, a snippet is rewritten against it,
 * and the whole resulting text is compared. Much of what is checked is order: a Type used for a
 * plain member comes before the Type that holds it, and one used only for arrays comes after. A
 * separate test covers which Types count as public and how their lines are stored.
 */
#include "vba/ProjectTypes.h"

#include "vba/VbaLexer.h"

#include "unit/ModuleRewrite.h"

#include <gtest/gtest.h>

using namespace zarododi;
using namespace zarododi::vba;

namespace {

// Tree uses Pair in both ways, as the array nodes() and as the plain member root, which is what
// leads to two copies. Hidden is private, so other modules must not get it.
const char* const SupportModule = "Option Explicit\n"
                                  "Public Type Pair ' a comment\n"
                                  "    start As Long\n"
                                  "    length As Long\n"
                                  "End Type\n"
                                  "Private Type Hidden\n"
                                  "    x As Long\n"
                                  "End Type\n"
                                  "Type Tree\n"
                                  "    count As Long\n"
                                  "    nodes() As Pair\n"
                                  "    root As Pair\n"
                                  "End Type\n";

// Its Type shares its name with one that a case below declares itself.
const char* const BufferModule = "Public Type Ty\n"
                                 "    items() As Long\n"
                                 "End Type\n";

// A public Type whose members are of the module's private Types, as a matcher keeps its stack.
const char* const MatcherModule = "Private Type Frame\n"
                                  "    pc As Long\n"
                                  "End Type\n"
                                  "Private Type Stack\n"
                                  "    frames() As Frame\n"
                                  "    top As Frame\n"
                                  "End Type\n"
                                  "Public Type Context\n"
                                  "    stack As Stack\n"
                                  "End Type\n";

// Collects private Types along with public ones, since a public Type may need them, as Context
// needs Stack and Frame. Lexer is listed as a module without Types.
ProjectConstants project()
{
    ProjectConstants project;
    project.modules = {"Support", "Buffer", "Matcher", "Lexer"};
    for (const auto& [module, source] : {std::pair<const char*, const char*>{"Support", SupportModule},
                                         {"Buffer", BufferModule},
                                         {"Matcher", MatcherModule}})
        for (ProjectType& type : TypesOf(module, source))
            project.types.push_back(type);
    return project;
}

// Runs a snippet through the pass with a freshly built project, so the cases do not affect each
// other.
std::string rewritten(const std::string& source)
{
    return test::RewrittenText(source,
                               [&](auto& lines, auto& notes) { CopyTypesOfOtherModules(lines, notes, project()); });
}

// Type without a keyword counts as public, so Tree is found next to Pair, and Hidden is not.
TEST(ProjectTypes, PublicTypesAreThoseNotPrivate)
{
    const std::vector<ProjectType> types = PublicTypesOf("Support", SupportModule);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].name, "Pair");
    EXPECT_EQ(types[0].module, "Support");
    EXPECT_EQ(types[1].name, "Tree");
    // The first line is stored as "Private Type" already, ready to be put into another module. The
    // member lines stay as they were.
    EXPECT_EQ(types[1].lines, (std::vector<std::string>{"Private Type Tree", "    count As Long", "    nodes() As Pair",
                                                        "    root As Pair", "End Type"}));
}

// A module name in front of a Type is dropped in code, so "Support.Tree" becomes "Tree", but stays
// in a comment. The copies go to the end of the module.
TEST(ProjectTypes, AModuleGetsCopiesOfTheTypesOfOtherModulesItNames)
{
    // In the first case Tree needs Pair before it for root and after it for nodes(). One name
    // cannot stand twice, so the earlier copy is called ZzMember_Support_Pair and root is changed
    // to it, while nodes() keeps Pair. Frame is treated alike in the Matcher case, where Context
    // brings in Stack, and Stack brings in Frame.
    const struct
    {
        const char* name;
        // A Type of the module itself that moves to the end leaves an empty line for each of its
        // lines: four for Ctx, three for Stack. The code below it therefore keeps its line
        // numbers.
        const char* source;
        // When the module has a Ty of its own, the one from Buffer becomes ZzBuffer_Ty, and just
        // the parameter written as Buffer.Ty changes. Hidden gets no copy and stays as written,
        // because it is private to Support.
        const char* expected;
    } cases[] = {
        {"a qualified Type; a Type members are of before them, one arrays are of after them, and both twice",
         "Sub A(ByRef t As Support.Tree)\n"
         "    Dim p As Support.Pair, s As String ' As Support.Pair\n"
         "End Sub\n",
         "Sub A(ByRef t As Tree)\n"
         "    Dim p As Pair, s As String ' As Support.Pair\n"
         "End Sub\n"
         "Private Type ZzMember_Support_Pair\n"
         "    start As Long\n"
         "    length As Long\n"
         "End Type\n"
         "Private Type Tree\n"
         "    count As Long\n"
         "    nodes() As Pair\n"
         "    root As ZzMember_Support_Pair\n"
         "End Type\n"
         "Private Type Pair\n"
         "    start As Long\n"
         "    length As Long\n"
         "End Type\n"},
        {"the module's own Types move after the copies their members are of, their lines left empty",
         "Public Type Ctx\n"
         "    text As String\n"
         "    tree As Tree\n"
         "End Type\n"
         "Sub A()\n"
         "End Sub\n",
         "\n\n\n\n"
         "Sub A()\n"
         "End Sub\n"
         "Private Type ZzMember_Support_Pair\n"
         "    start As Long\n"
         "    length As Long\n"
         "End Type\n"
         "Private Type Tree\n"
         "    count As Long\n"
         "    nodes() As Pair\n"
         "    root As ZzMember_Support_Pair\n"
         "End Type\n"
         "Public Type Ctx\n"
         "    text As String\n"
         "    tree As Tree\n"
         "End Type\n"
         "Private Type Pair\n"
         "    start As Long\n"
         "    length As Long\n"
         "End Type\n"},
        {"the private Types of another module's Type are copied with it; named from outside they are not",
         "Sub A(ByRef c As Matcher.Context, ByRef h As Hidden)\n"
         "End Sub\n",
         "Sub A(ByRef c As Context, ByRef h As Hidden)\n"
         "End Sub\n"
         "Private Type ZzMember_Matcher_Frame\n"
         "    pc As Long\n"
         "End Type\n"
         "Private Type Stack\n"
         "    frames() As Frame\n"
         "    top As ZzMember_Matcher_Frame\n"
         "End Type\n"
         "Private Type Context\n"
         "    stack As Stack\n"
         "End Type\n"
         "Private Type Frame\n"
         "    pc As Long\n"
         "End Type\n"},
        {"a Type only arrays are of goes after the Types that hold them",
         "Private Type Stack\n"
         "    pairs() As Pair\n"
         "End Type\n",
         "\n\n\n"
         "Private Type Stack\n"
         "    pairs() As Pair\n"
         "End Type\n"
         "Private Type Pair\n"
         "    start As Long\n"
         "    length As Long\n"
         "End Type\n"},
        {"a Type of the module's own name stays its own; another module's of that name is copied under another name",
         "Private Type Ty\n"
         "    n As Long\n"
         "End Type\n"
         "Sub A(ByRef a As Ty, ByRef b As Buffer.Ty)\n"
         "End Sub\n",
         "\n\n\n"
         "Sub A(ByRef a As Ty, ByRef b As ZzBuffer_Ty)\n"
         "End Sub\n"
         "Private Type ZzBuffer_Ty\n"
         "    items() As Long\n"
         "End Type\n"
         "Private Type Ty\n"
         "    n As Long\n"
         "End Type\n"},
        // nothing to copy: a private Type of another module, a class, names in strings and comments
        {"nothing of another module", "Dim h As Hidden, c As Collection\ns = \"As Pair\" ' As Tree\n",
         "Dim h As Hidden, c As Collection\ns = \"As Pair\" ' As Tree\n"},
    };
    // The name of the case is printed on a mismatch, as the texts alone are long and much alike.
    for (const auto& c : cases)
        EXPECT_EQ(rewritten(c.source), c.expected) << c.name;
}

} // namespace
