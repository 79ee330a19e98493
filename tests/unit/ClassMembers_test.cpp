// The rewrites that let the office's Basic use the objects of the project's class modules as Excel does: the
// default member, keyed property assignments, and a class's Public Enum outside the class.
#include "vba/ClassDefaultMembers.h"
#include "vba/ClassEnumMembers.h"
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

// A class "Dict" with the default member Item, assigned with a key by Let and Set, and a class "Plain" without
// default member.
ProjectConstants dictionaryProject()
{
    ProjectConstants project;
    ProjectClass dict;
    dict.name = "Dict";
    dict.defaultMember = "Item";
    dict.keyedLets = {"Item", "Key"};
    dict.keyedSets = {"Item"};
    dict.enums = {"CompareMethod"};
    dict.enumMembers = {{"BinaryCompare", 0}, {"TextCompare", 1}, {"Below", -1}};
    ProjectClass plain;
    plain.name = "Plain";
    project.classes = {dict, plain};
    return project;
}

void expectRewrites(const RewriteCase* begin, const RewriteCase* end, const std::string& module = "Caller")
{
    for (const RewriteCase* c = begin; c != end; ++c) {
        const AdaptedSource adapted = AdaptToOfficeParser(c->source, dictionaryProject(), module);
        EXPECT_EQ(adapted.text, c->expected) << c->source;
        EXPECT_EQ(std::count(adapted.text.begin(), adapted.text.end(), '\n'),
                  std::count(c->expected, c->expected + std::strlen(c->expected), '\n'))
            << c->source;
    }
}

TEST(ClassMembers, FactsOfAClassModule)
{
    const ProjectClass facts = ClassFactsOf("Dict", "Option Explicit\n"
                                                    "Public Property Get Item(Key As Variant) As Variant\n"
                                                    "Attribute Item.VB_UserMemId = 0\n"
                                                    "End Property\n"
                                                    "Public Property Let Item(Key As Variant, Value As Variant)\n"
                                                    "End Property\n"
                                                    "Public Property Set Item(Key, ByVal Value As Object)\n"
                                                    "End Property\n"
                                                    "Friend Property Let Key(Previous, _\n    Updated)\n"
                                                    "End Property\n"
                                                    "Public Property Let Mode(Value As Long)\n"
                                                    "End Property\n"
                                                    "' Attribute Other.VB_UserMemId = 0\n");
    EXPECT_EQ(facts.name, "Dict");
    EXPECT_EQ(facts.defaultMember, "Item");
    EXPECT_EQ(facts.keyedLets, (std::vector<std::string>{"Item", "Key"}));
    EXPECT_EQ(facts.keyedSets, (std::vector<std::string>{"Item"}));
    EXPECT_TRUE(ClassFactsOf("Plain", "Public Property Get Item(k)\nEnd Property\n").defaultMember.empty());
}

TEST(ClassMembers, KeyedAssignmentsAreHandedToTheObject)
{
    const RewriteCase cases[] = {
        {"Sub A()\n    Dim d As Dict\n    d(\"k\") = 1 ' one\nEnd Sub\n",
         "Sub A()\n    Dim d As Dict\n    Call d.Let_Item(\"k\", 1) ' one\nEnd Sub\n"},
        {"Sub A(d As Dict)\n    d.Item(k & \"x\") = f(1, 2)\n    Set d(\"o\") = New Dict\nEnd Sub\n",
         "Sub A(d As Dict)\n    Call d.Let_Item(k & \"x\", f(1, 2))\n    Call d.Set_Item(\"o\", New Dict)\nEnd Sub\n"},
        {"Sub A()\n    Dim d As New Dict\n    d.Key(\"a\") = \"b\": d(\"c\") = 2\nEnd Sub\n",
         "Sub A()\n    Dim d As New Dict\n    Call d.Let_Key(\"a\", \"b\"): Call d.Let_Item(\"c\", 2)\nEnd Sub\n"},
        {"Private d As Project.Dict\nSub A()\n    If d.Count Then d(1) = 2 Else d(1) = 3\nEnd Sub\n",
         "Private d As Project.Dict\nSub A()\n    If d.Count Then Call d.Let_Item(1, 2) Else Call d.Let_Item(1, "
         "3)\nEnd "
         "Sub\n"},
        {"Sub A()\n    Dim d As Dict\n    d(\"k\") = _\n        1\nEnd Sub\n",
         "Sub A()\n    Dim d As Dict\n    Call d.Let_Item(\"k\", _\n        1)\nEnd Sub\n"},
        // the value read through the default member
        {"Sub A(d As Dict)\n    d(\"a\") = d(\"b\") + 1\nEnd Sub\n",
         "Sub A(d As Dict)\n    Call d.Let_Item(\"a\", d.Item(\"b\") + 1)\nEnd Sub\n"},
        // not a class with a keyed Let, an array of the class, a name another procedure declares, strings, comments
        {"Sub A()\n    Dim p As Plain, e As Variant\n    p(1) = 2: e(1) = 2\nEnd Sub\n",
         "Sub A()\n    Dim p As Plain, e As Variant\n    p(1) = 2: e(1) = 2\nEnd Sub\n"},
        {"Sub A()\n    Dim d(3) As Dict\n    d(1) = 2\nEnd Sub\n",
         "Sub A()\n    Dim d(3) As Dict\n    d(1) = 2\nEnd Sub\n"},
        {"Dim d As Dict\nSub A()\n    Dim d As Long\n    d = 2\nEnd Sub\nSub B(d)\n    d(1) = 2\nEnd Sub\n",
         "Dim d As Dict\nSub A()\n    Dim d As Long\n    d = 2\nEnd Sub\nSub B(d)\n    d(1) = 2\nEnd Sub\n"},
        {"Sub A(d As Dict)\n    s = \"d(1) = 2\" ' d(1) = 2\nEnd Sub\n",
         "Sub A(d As Dict)\n    s = \"d(1) = 2\" ' d(1) = 2\nEnd Sub\n"},
    };
    expectRewrites(std::begin(cases), std::end(cases));
}

TEST(ClassMembers, ReadsGoThroughTheDefaultMember)
{
    const RewriteCase cases[] = {
        {"Sub A(d As Dict)\n    x = d(\"a\") & d.Item(\"b\")\nEnd Sub\n",
         "Sub A(d As Dict)\n    x = d.Item(\"a\") & d.Item(\"b\")\nEnd Sub\n"},
        {"Sub A(d As Dict)\n    d(\"a\").Add \"k\", 1\n    Set o = d(\"a\")\nEnd Sub\n",
         "Sub A(d As Dict)\n    d.Item(\"a\").Add \"k\", 1\n    Set o = d.Item(\"a\")\nEnd Sub\n"},
        // an item's item, and an element of an array a member gives
        {"Sub A(d As Dict)\n    x = d(\"a\")(\"b\")(2)\n    y = d.Keys()(0)\nEnd Sub\n",
         "Sub A(d As Dict)\n    x = ZzItemOf(ZzItemOf(d.Item(\"a\"), \"b\"), 2)\n    y = ZzItemOf(d.Keys(), 0)\nEnd "
         "Sub\n"},
        // an assignment to an item's item is handed to the item
        {"Sub A(d As Dict)\n    d(\"a\")(\"b\") = 1\nEnd Sub\n",
         "Sub A(d As Dict)\n    Call d.Item(\"a\").Let_Item(\"b\", 1)\nEnd Sub\n"},
        // a member of another object named like the variable
        {"Sub A(d As Dict)\n    x = o.d(1)\nEnd Sub\n", "Sub A(d As Dict)\n    x = o.d(1)\nEnd Sub\n"},
    };
    expectRewrites(std::begin(cases), std::end(cases));
}

// A name declared As Object, As Variant or without a type may hold an object of the project's classes (or an array):
// its reads with one argument go through ZzItemOf, an assignment to its item's item is handed to the item.
TEST(ClassMembers, LateBoundNamesReadThroughTheItemReader)
{
    const RewriteCase cases[] = {
        {"Sub A(ByVal v As Variant)\n    Dim o As Object, u\n    x = v(1) & o(\"k\")(2) & u(\"z\").Count\nEnd Sub\n",
         "Sub A(ByVal v As Variant)\n    Dim o As Object, u\n    x = ZzItemOf(v, 1) & ZzItemOf(ZzItemOf(o, \"k\"), 2) "
         "& "
         "ZzItemOf(u, \"z\").Count\nEnd Sub\n"},
        {"Sub A()\n    Dim o As Object\n    o(\"c\")(\"e\") = 789\n    Set o(1)(2) = Nothing\nEnd Sub\n",
         "Sub A()\n    Dim o As Object\n    Call ZzItemOf(o, \"c\").Let_Item(\"e\", 789)\n    Call ZzItemOf(o, "
         "1).Let_Item(2, Nothing)\nEnd Sub\n"},
        // the result of a function typed as the class, assigned through a named member
        {"Function F() As Dict\n    Set F = New Dict\n    F.Item(\"k\") = 1\n    F(2) = 3\nEnd Function\n",
         "Function F() As Dict\n    Set F = New Dict\n    With F: Call .Let_Item(\"k\", 1): End With\n    F(2) = "
         "3\nEnd "
         "Function\n"},
        {"Function F() As Dict\n    If x Then F.Item(1) = 2\n    F.Item(1) = .Value\nEnd Function\n",
         "Function F() As Dict\n    If x Then F.Item(1) = 2\n    F.Item(1) = .Value\nEnd Function\n"},
        // left as written: an element assigned, several indexes, ReDim, typed names, members, a name undeclared
        {"Sub A()\n    Dim v As Variant, s$, n As Long\n    ReDim v(2)\n    v(1) = 2: Set v(2) = Nothing\n"
         "    x = v(1, 2) + s(1) + n(1) + y(1) + o.v(1)\nEnd Sub\n",
         "Sub A()\n    Dim v As Variant, s$, n As Long\n    ReDim v(2)\n    v(1) = 2: Set v(2) = Nothing\n"
         "    x = v(1, 2) + s(1) + n(1) + y(1) + o.v(1)\nEnd Sub\n"},
    };
    expectRewrites(std::begin(cases), std::end(cases));
    // a project whose classes have no default member keeps them as written
    ProjectConstants plain;
    plain.classes = {ProjectClass{"Plain", "", {}, {}, {}, {}}};
    EXPECT_EQ(AdaptToOfficeParser("Sub A(v)\n    x = v(1)\nEnd Sub\n", plain, "Caller").text,
              "Sub A(v)\n    x = v(1)\nEnd Sub\n");
}

TEST(ClassMembers, TheClassItselfDeclaresItsKeyedPropertiesAsSubs)
{
    const RewriteCase cases[] = {
        {"Public Property Let Item(Key As Variant, Value As Variant)\n"
         "    If IsEmpty(Key) Then Exit Property\n"
         "    Me(Key) = Value\n"
         "End Property\n"
         "Public Property Set Item(Key As Variant, Value As Object)\n"
         "End Property\n"
         "Public Property Let Mode(Value As Long)\n"
         "    Exit Property\n"
         "End Property\n",
         "Public Sub Let_Item(Key As Variant, Value As Variant)\n"
         "    If IsEmpty(Key) Then Exit Sub\n"
         "    Call Me.Let_Item(Key, Value)\n"
         "End Sub\n"
         "Public Sub Set_Item(Key As Variant, Value As Object)\n"
         "End Sub\n"
         "Public Property Let Mode(Value As Long)\n"
         "    Exit Property\n"
         "End Property\n"},
    };
    expectRewrites(std::begin(cases), std::end(cases), "Dict");
}

TEST(ClassMembers, AClassEnumOutsideTheClassIsWrittenAsItsValue)
{
    const RewriteCase cases[] = {
        {"Sub A(d As Dict)\n    d.CompareMode = CompareMethod.TextCompare\n    x = Array(TextCompare, Below)\nEnd "
         "Sub\n",
         "Sub A(d As Dict)\n    d.CompareMode = 1\n    x = Array(1, (-1))\nEnd Sub\n"},
        // a member of an object, a named argument, strings and comments stay
        {"Sub A()\n    x = o.TextCompare + F(TextCompare:=2) & \"TextCompare\" ' TextCompare\nEnd Sub\n",
         "Sub A()\n    x = o.TextCompare + F(TextCompare:=2) & \"TextCompare\" ' TextCompare\nEnd Sub\n"},
        // a module that declares the name means its own
        {"Sub A()\n    Dim TextCompare As Long\n    x = TextCompare + CompareMethod.TextCompare\nEnd Sub\n",
         "Sub A()\n    Dim TextCompare As Long\n    x = TextCompare + 1\nEnd Sub\n"},
    };
    expectRewrites(std::begin(cases), std::end(cases));
    // the class itself keeps the names alone and writes the qualified ones as values
    const RewriteCase own[] = {
        {"Public Enum CompareMethod\n    BinaryCompare = 0\n    TextCompare = 1\nEnd Enum\n"
         "Sub A()\n    x = TextCompare\n    If m = CompareMethod.BinaryCompare Then x = 2\nEnd Sub\n",
         "Public Enum CompareMethod\n    BinaryCompare = 0\n    TextCompare = 1\nEnd Enum\n"
         "Sub A()\n    x = TextCompare\n    If m = 0 Then x = 2\nEnd Sub\n"},
    };
    expectRewrites(std::begin(own), std::end(own), "Dict");
}

// An Enum whose members name VBA's constants qualified ("= VBA.vbTextCompare") gives its values to the project.
TEST(ClassMembers, EnumMembersNamingQualifiedVbaConstantsHaveTheirValues)
{
    const ProjectConstants project = PublicConstantsOf("Option Explicit\n"
                                                       "Public Enum CompareMethod\n"
                                                       "    BinaryCompare = VBA.vbBinaryCompare\n"
                                                       "    TextCompare = VBA.vbTextCompare\n"
                                                       "    Next1\n"
                                                       "End Enum\n");
    EXPECT_EQ(project.names, (std::vector<std::string>{"CompareMethod"}));
    EXPECT_EQ(project.members,
              (std::vector<std::pair<std::string, long long>>{{"BinaryCompare", 0}, {"TextCompare", 1}, {"Next1", 2}}));
}

} // namespace

namespace {

// A member of a function's result called inside the function: the office would call the function itself.
TEST(FunctionResultMembers, MemberCallsOfTheResultGoThroughWith)
{
    const RewriteCase cases[] = {
        {"Function F(a As Long) As Collection\n    Set F = New Collection\n    F.Add a: F.Add _\n        a + 1 ' two\n"
         "End Function\n",
         "Function F(a As Long) As Collection\n    Set F = New Collection\n    With F: .Add a: End With: With F: .Add "
         "_\n"
         "        a + 1: End With ' two\nEnd Function\n"},
        {"Function Specs() As Suite\n    Set Specs = New Suite\n    Set s = Specs.It(\"a\")\n"
         "    x = Specs.Count + o.Specs.x\nEnd Function\n",
         "Function Specs() As Suite\n    Set Specs = New Suite\n    Set s = IIf(True, Specs, Nothing).It(\"a\")\n"
         "    x = IIf(True, Specs, Nothing).Count + o.Specs.x\nEnd Function\n"},
        {"Private Property Get P() As Object\n    p.Items(1).Clear\nEnd Property\n",
         "Private Property Get P() As Object\n    With p: .Items(1).Clear: End With\nEnd Property\n"},
        // left as written: an assignment, a single-line If, an outer With's member, another procedure's name, a Sub
        {"Function F() As Object\n    F.Value = 1\n    If x Then F.Add 1\n    F.Add .Value\n    G.Add 1\nEnd Function\n"
         "Sub S()\n    S.Add 1\nEnd Sub\n",
         "Function F() As Object\n    F.Value = 1\n    If x Then F.Add 1\n    F.Add .Value\n    G.Add 1\nEnd Function\n"
         "Sub S()\n    S.Add 1\nEnd Sub\n"},
    };
    for (const RewriteCase& c : cases)
        EXPECT_EQ(AdaptToOfficeParser(c.source).text, c.expected) << c.source;
}

} // namespace

namespace {

TEST(ForEachMembers, MembersOfLateBoundNamesAreReachedThroughAFunction)
{
    const RewriteCase cases[] = {
        {"Function F(ByVal v As Variant, o As Object)\n    For Each k In v.Keys: Next\n    For Each x In "
         "o.Items(1).List\n"
         "    Next x\nEnd Function\n",
         "Function F(ByVal v As Variant, o As Object)\n    For Each k In IIf(True, v, Nothing).Keys: Next\n"
         "    For Each x In IIf(True, o, Nothing).Items(1).List\n    Next x\nEnd Function\n"},
        // left as written: a typed name, a name alone, an undeclared name, a name another procedure declares
        {"Sub A(c As Collection, v)\n    For Each x In c.Items: Next\n    For Each x In v: Next\n"
         "    For Each x In w.Keys: Next\nEnd Sub\nSub B()\n    For Each x In v.Keys: Next\nEnd Sub\n",
         "Sub A(c As Collection, v)\n    For Each x In c.Items: Next\n    For Each x In v: Next\n"
         "    For Each x In w.Keys: Next\nEnd Sub\nSub B()\n    For Each x In v.Keys: Next\nEnd Sub\n"},
    };
    for (const RewriteCase& c : cases)
        EXPECT_EQ(AdaptToOfficeParser(c.source).text, c.expected) << c.source;
}

} // namespace

namespace {

// An empty default of a String parameter fails the call that leaves the argument out (the office reads it as no
// default): written as none, which gives "" as well.
TEST(EmptyStringDefaults, AStringParametersEmptyDefaultIsWrittenAsNone)
{
    EXPECT_EQ(AdaptToOfficeParser("Public Function It(Description As String, Optional SpecId As String = \"\") As X\n"
                                  "    s = \"\": t = F(a:=\"\")\nEnd Function\n"
                                  "Sub G(Optional v As Variant = \"\", Optional w As String = \"x\", _\n"
                                  "    Optional ByVal u As String = \"\" )\nEnd Sub\n")
                  .text,
              "Public Function It(Description As String, Optional SpecId As String) As X\n"
              "    s = \"\": t = F(a:=\"\")\nEnd Function\n"
              "Sub G(Optional v As Variant = \"\", Optional w As String = \"x\", _\n"
              "    Optional ByVal u As String )\nEnd Sub\n");
}

} // namespace

namespace {

TEST(WithObjectsOnce, AnObjectMadeByACallIsMadeOnce)
{
    const RewriteCase cases[] = {
        {"Sub A()\n    With Suite.It(\"a\") ' spec\n        .Expect(1).ToEqual 1\n        With .Child(2)\n"
         "        End With\n    End With\nEnd Sub\n",
         "Sub A()\n    Dim ZzWith2 As Object: Set ZzWith2 = Suite.It(\"a\"): With ZzWith2 ' spec\n"
         "        .Expect(1).ToEqual 1\n        Dim ZzWith4 As Object: Set ZzWith4 = .Child(2): With ZzWith4\n"
         "        End With: Set ZzWith4 = Nothing\n    End With: Set ZzWith2 = Nothing\nEnd Sub\n"},
        {"Sub A()\n    x = 1: With CreateObject(\"Scripting.Dictionary\")\n        .Add 1, 2\n    End With: y = 2\nEnd "
         "Sub\n",
         "Sub A()\n    x = 1: Dim ZzWith2 As Object: Set ZzWith2 = CreateObject(\"Scripting.Dictionary\"): With "
         "ZzWith2\n"
         "        .Add 1, 2\n    End With: Set ZzWith2 = Nothing: y = 2\nEnd Sub\n"},
        // names, chains of names, elements and With statements over several lines stay
        {"Sub A()\n    With d\n    With a.b.c\n    With arr(1)\n    With x. _\n        Item(1)\n    End With\n"
         "    End With\n    End With\n    End With\nEnd Sub\n",
         "Sub A()\n    With d\n    With a.b.c\n    With arr(1)\n    With x. _\n        Item(1)\n    End With\n"
         "    End With\n    End With\n    End With\nEnd Sub\n"},
    };
    for (const RewriteCase& c : cases)
        EXPECT_EQ(AdaptToOfficeParser(c.source).text, c.expected) << c.source;
}

} // namespace
