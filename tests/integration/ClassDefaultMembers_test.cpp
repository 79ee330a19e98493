// Objects of the project's class modules used as Excel uses them, run in the real office: the class's default member
// read and assigned with a key, keyed Property Let and Set, an item's item, and a class's Public Enum outside it.
#include "integration/SharedOffice.h"

#include "automation/RunMacroOnWorkbook.h"
#include "core/Error.h"

#include <gtest/gtest.h>

namespace zarododi::test {
namespace {

const char* const BagClass = R"(Option Explicit
Private pValues As Collection

Public Enum BagMode
    Strict = 1
    Loose = VBA.vbTextCompare + 1
End Enum

Public Property Get Item(Key As Variant) As Variant
Attribute Item.VB_UserMemId = 0
    If Not Exists(Key) Then Exit Property
    If IsObject(pValues.Item(CStr(Key))) Then
        Set Item = pValues.Item(CStr(Key))
    Else
        Item = pValues.Item(CStr(Key))
    End If
End Property

Public Property Let Item(Key As Variant, Value As Variant)
    If IsEmpty(Key) Then Exit Property
    If Exists(Key) Then pValues.Remove CStr(Key)
    pValues.Add Value, CStr(Key)
End Property

Public Property Set Item(Key As Variant, Value As Object)
    If Exists(Key) Then pValues.Remove CStr(Key)
    pValues.Add Value, CStr(Key)
End Property

Public Function Exists(Key As Variant) As Boolean
    Dim found As Boolean
    On Error Resume Next
    found = IsObject(pValues.Item(CStr(Key)))
    Exists = Err.Number = 0
End Function

Public Property Get Count() As Long
    Count = pValues.Count
End Property

Public Property Get Mode() As BagMode
    Mode = BagMode.Loose
End Property

Private Sub Class_Initialize()
    Set pValues = New Collection
End Sub
)";

const char* const Caller = R"(Option Explicit
Sub Fill()
    Dim b As Bag, inner As New Bag
    Set b = New Bag
    b("a") = 1
    b.Item("b") = 2: b("c") = 3 ' two on a line
    If b.Count = 3 Then b("a") = b("a") + 10 Else b("a") = 0
    b(Empty) = 99
    inner("x") = "deep"
    Set b("in") = inner
    With ActiveSheet
        .Range("A1").Value = b("a") & "," & b.Item("b") & "," & b("c") & "," & b.Count
        .Range("A2").Value = b("in")("x") & "," & TypeName(b("in")) & "," & b("in").Count
        .Range("A3").Value = b.Mode & "," & BagMode.Strict & "," & Loose
    End With
End Sub
)";

// Excel's results: the Let that leaves at once keeps the count, the item's item is read through the default
// member, and the class's Enum is seen by the whole project.
TEST(ClassDefaultMembers, DefaultMemberKeyedPropertiesAndEnumsGiveExcelsResults)
{
    TestFolder folder;
    const std::string source = folder.path("source.xlsx");
    const std::string target = folder.path("target.xlsx");
    const std::string library = folder.path("bag.xlsm");
    CreateWorkbook(Office(), source, {{"Data", "C1", Variant("kept")}});
    Office().createLibrary(library, {{"Bag", BagClass, VbaModuleSource::Kind::Class}, {"Caller", Caller}},
                           LibraryFormat::Xlsm);
    RunMacroOnWorkbook(source, target, library, "Fill", "");
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "11,2,3,4");
    EXPECT_EQ(CellText(Office(), target, "Data", "A2"), "deep,Bag,1");
    EXPECT_EQ(CellText(Office(), target, "Data", "A3"), "2,1,2");
}

} // namespace
} // namespace zarododi::test

namespace zarododi::test {
namespace {

// A dictionary key that is a Collection or an object of a class module cannot be compared in the office: refused
// with Excel's error 438, handled as any error, and naming module and procedure when not handled.
TEST(ClassDefaultMembers, ADictionaryKeyThatIsAnObjectOfTheProjectIsRefusedNamingModuleAndProcedure)
{
    TestFolder folder;
    const std::string source = folder.path("source.xlsx");
    const std::string target = folder.path("target.xlsx");
    const std::string library = folder.path("keys.xlsm");
    CreateWorkbook(Office(), source, {{"Data", "C1", Variant("kept")}});
    Office().createLibrary(library,
                           {{"Bag", BagClass, VbaModuleSource::Kind::Class},
                            {"Keys", "Option Explicit\n"
                                     "Sub Handled()\n"
                                     "    Dim d As Object\n"
                                     "    Set d = CreateObject(\"Scripting.Dictionary\")\n"
                                     "    On Error Resume Next\n"
                                     "    d.Add New Collection, 1\n"
                                     "    ActiveSheet.Range(\"A1\").Value = Err.Number\n"
                                     "    ActiveSheet.Range(\"A2\").Value = d.Count\n"
                                     "End Sub\n"
                                     "Sub AddBag()\n"
                                     "    Dim d As Object\n"
                                     "    Set d = CreateObject(\"Scripting.Dictionary\")\n"
                                     "    d.Add New Bag, 1\n"
                                     "End Sub\n"}},
                           LibraryFormat::Xlsm);
    RunMacroOnWorkbook(source, target, library, "Handled", "");
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "438");
    EXPECT_EQ(CellText(Office(), target, "Data", "A2"), "0");
    try {
        RunMacroOnWorkbook(source, target, library, "AddBag", "");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Object doesn't support this property or method: A key that is a Collection or an object of a class "
                  "module is not available to the LibreOffice engine: the office gives the dictionary no way to tell "
                  "such objects apart (module Keys, procedure AddBag)");
    }
}

} // namespace
} // namespace zarododi::test

namespace zarododi::test {
namespace {

// Idioms around objects that the office runs otherwise than Excel without the prepared copy's rewrites: a With
// block on an object made by a call, members of a function's result inside the function, an empty String default
// of a class's method, For Each over a member of a Variant that may hold a number, and items of items of objects
// held As Object, each giving Excel's result.
const char* const Idioms = R"(Option Explicit
Function MakeList() As Collection
    Set MakeList = New Collection
    MakeList.Add "one"
    MakeList.Add "two"
End Function

Function KeysOf(ByVal v As Variant) As String
    Dim k As Variant
    If IsObject(v) Then
        For Each k In v.Keys
            KeysOf = KeysOf & k
        Next
    Else
        KeysOf = "none"
    End If
End Function

Sub Run()
    Dim o As Object, b As Bag, made As Long
    With CreateObject("Scripting.Dictionary")
        .Add "a", 1
        .Add "b", 2
        made = .Count
    End With
    Set o = CreateObject("Scripting.Dictionary")
    o.Add "x", 1: o.Add "y", 2
    Set o("in") = CreateObject("Scripting.Dictionary")
    o("in")("z") = 5
    Set b = New Bag
    With ActiveSheet
        .Range("A1").Value = made
        .Range("A2").Value = MakeList().Count & MakeList().Item(2)
        .Range("A3").Value = b.Greet("x") & b.Greet("y", "!")
        .Range("A4").Value = KeysOf(1) & "," & KeysOf(o)
        .Range("A5").Value = o("in")("z") & o("in").Count
    End With
End Sub
)";

// A module without Option Explicit: implicit variables holding dictionaries, and items three levels deep.
const char* const Loose = R"(Sub Loose()
    Set t = CreateObject("Scripting.Dictionary")
    Set t("a") = CreateObject("Scripting.Dictionary")
    Set t("a")("b") = CreateObject("Scripting.Dictionary")
    t("a")("b")("c") = 7
    Set u = t("a")
    u("n") = 3
    ActiveSheet.Range("B1").Value = t("a")("b")("c") & "," & u("n") & "," & t("a").Count
End Sub
)";

TEST(ClassDefaultMembers, ObjectIdiomsGiveExcelsResults)
{
    TestFolder folder;
    const std::string source = folder.path("source.xlsx");
    const std::string target = folder.path("target.xlsx");
    const std::string library = folder.path("idioms.xlsm");
    CreateWorkbook(Office(), source, {{"Data", "C1", Variant("kept")}});
    const std::string bag = std::string(BagClass) +
                            "Public Function Greet(Name As String, Optional Suffix As String = \"\") "
                            "As String\n    Greet = Name & Suffix\nEnd Function\n";
    Office().createLibrary(library,
                           {{"Bag", bag, VbaModuleSource::Kind::Class}, {"Idioms", Idioms}, {"Implicit", Loose}},
                           LibraryFormat::Xlsm);
    RunMacroOnWorkbook(source, target, library, "Run", "");
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "2");
    EXPECT_EQ(CellText(Office(), target, "Data", "A2"), "2two");
    EXPECT_EQ(CellText(Office(), target, "Data", "A3"), "xy!");
    EXPECT_EQ(CellText(Office(), target, "Data", "A4"), "none,xyin");
    EXPECT_EQ(CellText(Office(), target, "Data", "A5"), "51");
    RunMacroOnWorkbook(source, target, library, "Loose", "");
    EXPECT_EQ(CellText(Office(), target, "Data", "B1"), "7,3,2");
}

} // namespace
} // namespace zarododi::test
