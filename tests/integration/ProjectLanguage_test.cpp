// Libraries whose modules share Types, bind VBA's logical operators, keep Static arrays, LSet Types, split a default
// after its = or call a procedure right before the Else of a single-line If, run on the real office with the results
// Excel gives.
#include "integration/SharedOffice.h"
#include "integration/SourceAndTarget.h"

#include "core/Error.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zarododi::test {
namespace {

// Writes VBA modules into a library workbook with the real office, runs the macro Adapted on a
// source workbook and reads the answers back from the target. The fixture adds nothing of its own:
// the test takes folder, source and target from SourceAndTarget. One table drives the work, each
// entry holding the modules and the three texts expected in A1 to A3. The loop after it creates
// the library, runs it and compares, in that order, since the cells have their values only after
// the run.
class ProjectLanguage : public SourceAndTarget<>
{
};

// The modules of a library (the last one's macro Adapted writes cells A1 to A3 of the source) and Excel's values.
struct LanguageCase
{
    // Reaches the failure output through SCOPED_TRACE, which tells the libraries apart although
    // one test runs them all.
    const char* name;
    // Pairs of module name and code, written in this order. The VBA text qualifies with these
    // names, as in Support.Insert or Buffer.Ty, so renaming a module means changing the code that
    // mentions it.
    std::vector<std::pair<std::string, std::string>> modules;
    // In the LSet case hex 1F600 less 10000 is F600: its part above the low ten bits, 3D, makes
    // D83D, and the low ten bits, 200, make DE00. The Long is DE00D83D, whose low half lies first
    // in memory, so the two-character string reads D83D, then DE00. The literal HDC00 has no
    // trailing ampersand and so is a negative Integer, which keeps the product with hex 10000
    // within the range of a Long.
    const char* a1;
    // In the Static arrays case Grow finds no elements at first, makes 0 To 2 and stores 1 at
    // index 2: 2*10 + 1 + 1 = 22. The next calls add one element each and keep index 2, giving 30
    // + 2 + 1 = 33 and 40 + 3 + 1 = 44. An array emptied between calls would give 22, 23 and so on
    // instead.
    const char* a2;
    // Count squares its call number into a kept array: 100 + 1 + 1 = 102, then 200 + 4 + 1 = 205.
    // In the last case both calls before Else belong to the Then branch, so with a false condition
    // neither c nor d is written and A3 gets just e.
    const char* a3;
};

// Insert enlarges nodes before writing, because the index count lies just past the old upper
// bound, and raises count last. Two inserts of lengths 3 and 4 leave count 2, upper bound 1,
// nodes(1).length 4 and root.length 7, which is the 2|1|4|7 of the first case. The tree comes
// ByRef, so the change must reach the caller's variable even when that is a field such as c.tree.
const std::string SupportModule = "Option Explicit\n"
                                  "Public Type Pair\n"
                                  "    start As Long\n"
                                  "    length As Long\n"
                                  "End Type\n"
                                  "Public Type Tree\n"
                                  "    count As Long\n"
                                  "    nodes() As Pair\n"
                                  "    root As Pair\n"
                                  "End Type\n"
                                  "Public Function Insert(ByRef t As Tree, ByRef p As Pair) As Long\n"
                                  "    ReDim Preserve t.nodes(0 To t.count) As Pair\n"
                                  "    t.nodes(t.count).start = p.start\n"
                                  "    t.nodes(t.count).length = p.length\n"
                                  "    t.root.length = t.root.length + p.length\n"
                                  "    t.count = t.count + 1\n"
                                  "    Insert = t.count\n"
                                  "End Function\n";

TEST_F(ProjectLanguage, ModulesShareTypesAndBindOperatorsAsExcelDoes)
{
    // Operands are picked so that a wrong reading changes the cell. With m = 0, 2 Or m And 512 is
    // 2 when And binds first, but 0 from left to right; 0 Imp 0 Eqv 5 is -1, but 5 from left to
    // right. In the first case Language and Buffer both declare a Type Ty, so Buffer.Ty must not
    // resolve to the module's own one, which has no items.
    const LanguageCase cases[] = {
        {"Types of another module, qualified or not, held in the module's own Type",
         {{"Support", SupportModule},
          {"Buffer", "Public Type Ty\n    items() As Long\nEnd Type\n"},
          {"Language", "Option Explicit\n"
                       "Private Type Ty\n"
                       "    text As String\n"
                       "    tree As Support.Tree\n"
                       "End Type\n"
                       "Sub Adapted()\n"
                       "    Dim c As Ty, p As Support.Pair, t As Tree, b As Buffer.Ty\n"
                       "    p.start = 2: p.length = 3\n"
                       "    Support.Insert c.tree, p\n"
                       "    p.length = 4\n"
                       "    Insert c.tree, p\n"
                       "    ActiveSheet.Range(\"A1\").Value = c.tree.count & \"|\" & UBound(c.tree.nodes) & \"|\" & "
                       "c.tree.nodes(1).length & \"|\" & c.tree.root.length\n"
                       "    ActiveSheet.Range(\"A2\").Value = Insert(t, p) & \"|\" & t.nodes(0).start\n"
                       "    ReDim b.items(0 To 2) As Long\n"
                       "    ActiveSheet.Range(\"A3\").Value = UBound(b.items)\n"
                       "End Sub\n"}},
         "2|1|4|7",
         "1|2",
         "2"},
        {"And binds more tightly than Or, Or than Xor, Xor than Eqv, Eqv than Imp",
         {{"Language", "Sub Adapted()\n"
                       "    Dim m As Long, x As Long\n"
                       "    m = 0: x = 3\n"
                       "    ActiveSheet.Range(\"A1\").Value = (2 Or m And 512) & \"|\" & (6 Xor 3 And 5) & \"|\" & "
                       "(1 Xor 2 Or 4)\n"
                       "    If x = 3 Or x = 1 And m = 5 Then ActiveSheet.Range(\"A2\").Value = \"taken\" Else "
                       "ActiveSheet.Range(\"A2\").Value = \"not taken\"\n"
                       "    ActiveSheet.Range(\"A3\").Value = (0 Imp 0 Eqv 5) & \"|\" & (3 Eqv 1 Xor 1)\n"
                       "End Sub\n"}},
         "2|7|7",
         "taken",
         "-1|-4"},
        {"Static arrays keep their elements and bounds between calls; Not Not tests an array for elements",
         {{"Language", "Option Explicit\n"
                       "Public Enum CP\n"
                       "    [_first] = 5\n"
                       "    cpA = 6\n"
                       "    [_last]\n"
                       "End Enum\n"
                       "\n"
                       "Private Static Function Flags(ByVal cpId As Long) As Boolean\n"
                       "    Dim arr(CP.[_first] To CP.[_last]) As Boolean, calls As Long\n"
                       "    calls = calls + 1\n"
                       "    If calls = 1 Then arr(cpA) = True\n"
                       "    Flags = arr(cpId)\n"
                       "End Function\n"
                       "Function Grow() As Long\n"
                       "    Static positions() As Long\n"
                       "    Static n As Long\n"
                       "    n = n + 1\n"
                       "    If (Not Not positions) = 0 Then\n"
                       "        ReDim positions(0 To 2)\n"
                       "    Else\n"
                       "        ReDim Preserve positions(0 To UBound(positions) + 1)\n"
                       "    End If\n"
                       "    positions(UBound(positions)) = n\n"
                       "    Grow = UBound(positions) * 10 + positions(UBound(positions)) + positions(2)\n"
                       "End Function\n"
                       "Static Function Count() As Long\n"
                       "    Dim seen() As Long, n As Long\n"
                       "    n = n + 1\n"
                       "    ReDim Preserve seen(1 To n)\n"
                       "    seen(n) = n * n\n"
                       "    Count = UBound(seen) * 100 + seen(n) + seen(1)\n"
                       "End Function\n"
                       "Sub Adapted()\n"
                       "    ActiveSheet.Range(\"A1\").Value = Flags(6) & \"|\" & Flags(7) & \"|\" & Flags(6)\n"
                       "    ActiveSheet.Range(\"A2\").Value = Grow() & \"|\" & Grow() & \"|\" & Grow()\n"
                       "    ActiveSheet.Range(\"A3\").Value = Count() & \"|\" & Count()\n"
                       "End Sub\n"}},
         "True|False|True",
         "22|33|44",
         "102|205"},
        {"bracketed Enum members of another module, also in a Static array's bounds",
         {{"Codes", "Option Explicit\n"
                    "Public Enum CP\n"
                    "    [_first] = 5\n"
                    "    cpA = 6\n"
                    "    [_last]\n"
                    "End Enum\n"},
          {"Language",
           "Option Explicit\n"
           "\n"
           "Function Mark(ByVal i As Long) As Long\n"
           "    Static seen(CP.[_first] To CP.[_last]) As Long\n"
           "    seen(i) = seen(i) + 1\n"
           "    Mark = seen(i)\n"
           "End Function\n"
           "Sub Adapted()\n"
           "    Dim i As Long, s As String\n"
           "    For i = CP.[_first] To CP.[_last]\n"
           "        s = s & i\n"
           "    Next\n"
           "    ActiveSheet.Range(\"A1\").Value = s & \"|\" & ([_last] - [_first])\n"
           "    ActiveSheet.Range(\"A2\").Value = Mark(cpA) & \"|\" & Mark(cpA) & \"|\" & Mark(CP.[_last])\n"
           "    ActiveSheet.Range(\"A3\").Value = LBound(Array(CP.[_first])) + CP.[_first]\n"
           "End Sub\n"}},
         "567|2",
         "1|2|1",
         "5"},
        {"LSet of a Type, and a default after its = on the next line",
         {{"Language",
           "Option Explicit\n"
           "Private Type TwoChar\n"
           "    s As String * 2\n"
           "End Type\n"
           "Private Type LongT\n"
           "    l As Long\n"
           "End Type\n"
           "Private Type Named\n"
           "    n As Long\n"
           "    t As String\n"
           "End Type\n"
           "Private Type Other\n"
           "    m As Long\n"
           "    u As String\n"
           "End Type\n"
           "Function Compare(ByVal a As String, ByVal b As String, Optional ByVal c As VbCompareMethod = _\n"
           "        vbTextCompare) As Long\n"
           "    Compare = StrComp(a, b, c)\n"
           "End Function\n"
           "Sub Adapted()\n"
           "    Dim st As TwoChar, lt As LongT, a As Named, b As Other, v As Long\n"
           "    v = &H1F600 - &H10000\n"
           "    lt.l = (&HD800& Or (v \\ &H400&)) Or (&HDC00 Or (v And &H3FF&)) * &H10000\n"
           "    LSet st = lt\n"
           "    ActiveSheet.Range(\"A1\").Value = Len(st.s) & \"|\" & Hex(AscW(Left$(st.s, 1))) & \"|\" & "
           "Hex(AscW(Right$(st.s, 1)))\n"
           "    b.m = 5: b.u = \"five\"\n"
           "    LSet a = b\n"
           "    b.m = 6\n"
           "    ActiveSheet.Range(\"A2\").Value = a.n & \"|\" & a.t & \"|\" & b.m\n"
           "    ActiveSheet.Range(\"A3\").Value = Compare(\"a\", \"A\") & \"|\" & Compare(\"a\", \"A\", "
           "vbBinaryCompare)\n"
           "End Sub\n"}},
         "2|D83D|DE00",
         "5|five|6",
         "0|1"},
        {"a call with arguments right before the Else of a single-line If",
         {{"Language",
           "Sub Note(ByVal cell As String, ByVal text As String)\n"
           "    ActiveSheet.Range(cell).Value = ActiveSheet.Range(cell).Value & text\n"
           "End Sub\n"
           "Function Kind(ByVal x As Long) As String\n"
           "    On Error GoTo Failed\n"
           "    If x < 0 Then Err.Raise 5 Else GoTo Positive\n"
           "Positive:\n"
           "    Kind = \"positive\"\n"
           "    Exit Function\n"
           "Failed:\n"
           "    Kind = \"error \" & Err.Number\n"
           "End Function\n"
           "Sub Adapted()\n"
           "    ActiveSheet.Range(\"A1\").Value = Kind(-1) & \"|\" & Kind(1)\n"
           "    If Len(Kind(1)) > 3 Then Note \"A2\", \"a\" Else Note \"A2\", \"b\"\n"
           "    If Len(Kind(1)) > 30 Then Note \"A2\", \"c\": Note \"A3\", \"d\" Else Note (\"A3\"), \"e\"\n"
           "End Sub\n"}},
         "error 5|positive",
         "a",
         "e"},
    };
    // Numbers the files from language1.xlsm on, so no case overwrites the library of an earlier
    // one.
    int index = 0;
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string library = folder.path("language" + std::to_string(++index) + ".xlsm");
        std::vector<VbaModuleSource> modules;
        for (const auto& [name, code] : c.modules)
            modules.push_back({name, code});
        // Stands outside the try block: an exception here ends the whole test, unlike a failing
        // macro run.
        Office().createLibrary(library, modules, LibraryFormat::Xlsm);
        try {
            // Each run starts from source, not from the previous case's target. The last case
            // depends on that, as Note appends to what the cell already holds and A2 has to be
            // empty before it.
            RunMacroOnWorkbook(source, target, library, "Adapted", "");
        } catch (const Error& e) {
            // Records the failure without leaving the test, then skips the comparisons, since the
            // target would say nothing about a macro that did not finish.
            ADD_FAILURE() << e.what();
            continue;
        }
        // Numbers are compared as text too, such as the upper bound 2 in the first case.
        EXPECT_EQ(CellText(Office(), target, "Data", "A1"), c.a1);
        EXPECT_EQ(CellText(Office(), target, "Data", "A2"), c.a2);
        EXPECT_EQ(CellText(Office(), target, "Data", "A3"), c.a3);
    }
}

} // namespace
} // namespace zarododi::test
