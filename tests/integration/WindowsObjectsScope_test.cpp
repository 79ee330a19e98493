// What a name may hold is decided in the procedure that uses it, run in the real office: a local array keeps its
// assignments where another procedure has a Variant parameter of its name, which may hold a Windows object.
#include "integration/SharedOffice.h"

#include "automation/RunMacroOnWorkbook.h"

#include <gtest/gtest.h>

namespace zarododi::test {
namespace {

const char SpreadModule[] = R"(Option Explicit

Private Function Joined(ByRef arr As Variant) As String
    arr(0) = UCase$(arr(0))
    Joined = Join(arr, ",")
End Function

Function Letters(ByVal s As String) As Variant
    Dim arr() As String: ReDim arr(0 To Len(s) - 1)
    Dim j As Long
    For j = 0 To Len(s) - 1
        arr(j) = Mid$(s, j + 1, 1)
    Next j
    Letters = arr
End Function

Private Function Counted(ByVal text As String) As String
    Dim arr As Object, j As Long
    Set arr = CreateObject("Scripting.Dictionary")
    For j = 1 To Len(text)
        If arr.Exists(Mid$(text, j, 1)) Then arr(Mid$(text, j, 1)) = arr(Mid$(text, j, 1)) + 1 Else arr(Mid$(text, j, 1)) = 1
    Next j
    Counted = Join(arr.Keys, "") & Join(arr.Items, "")
End Function

Sub Show()
    Dim v As Variant
    v = Letters("abc")
    ActiveSheet.Range("A1").Value = Joined(v)
    ActiveSheet.Range("A2").Value = v(0)
    ActiveSheet.Range("A3").Value = Counted("abca")
End Sub
)";

TEST(WindowsObjectsScope, ALocalArrayNamedLikeAnotherProceduresVariantCompilesAndRuns)
{
    TestFolder folder;
    const std::string source = folder.path("source.xlsx");
    const std::string target = folder.path("target.xlsx");
    const std::string library = folder.path("spread.xlsm");
    CreateWorkbook(Office(), source, {{"Data", "C1", Variant("kept")}});
    Office().createLibrary(library, {{"Spread", SpreadModule}}, LibraryFormat::Xlsm);
    RunMacroOnWorkbook(source, target, library, "Show", "");
    // Excel's results
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "A,b,c");
    EXPECT_EQ(CellText(Office(), target, "Data", "A2"), "A");
    EXPECT_EQ(CellText(Office(), target, "Data", "A3"), "abc211");
    EXPECT_EQ(CellText(Office(), target, "Data", "C1"), "kept");
}

} // namespace
} // namespace zarododi::test
