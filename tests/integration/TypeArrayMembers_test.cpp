// A Type's dynamic array member grown by ReDim Preserve from never sized, its elements a Type of their own, held in a
// Type passed ByRef from another module and filled through nested With blocks, runs on the real office with the
// results Excel gives.
#include "integration/SharedOffice.h"

#include "core/Error.h"

#include <gtest/gtest.h>

#include <string>

namespace zarododi::test {
namespace {

const char* const StackModule =
    "Option Explicit\n"
    "Private Type Frame\n"
    "    pc As Long\n"
    "    sp As Long\n"
    "End Type\n"
    "Private Type FrameStack\n"
    "    Buffer() As Frame\n"
    "    Capacity As Long\n"
    "    Length As Long\n"
    "End Type\n"
    "Public Type Context\n"
    "    frames As FrameStack\n"
    "    marks() As Long\n"
    "    master As Long\n"
    "End Type\n"
    "Public Sub Push(ByRef c As Context, ByVal pc As Long)\n"
    "    With c.frames\n"
    "        If .Length = .Capacity Then\n"
    "            If .Capacity < 2 Then .Capacity = 2 Else .Capacity = .Capacity + "
    ".Capacity \\ 2\n"
    "            ReDim Preserve .Buffer(0 To .Capacity - 1) As Frame\n"
    "        End If\n"
    "        With .Buffer(.Length)\n"
    "            .pc = pc\n"
    "            .sp = c.master\n"
    "        End With\n"
    "        .Length = .Length + 1\n"
    "    End With\n"
    "    ReDim Preserve c.marks(0 To c.frames.Length - 1) As Long\n"
    "    c.marks(c.frames.Length - 1) = pc * 2\n"
    "End Sub\n"
    "Public Function Describe(ByRef c As Context) As String\n"
    "    Dim i As Long, s As String\n"
    "    For i = 0 To c.frames.Length - 1\n"
    "        s = s & \" \" & c.frames.Buffer(i).pc & \":\" & c.frames.Buffer(i).sp & \":\" & "
    "c.marks(i)\n"
    "    Next\n"
    "    Describe = c.frames.Length & \"|\" & UBound(c.frames.Buffer) & \"|\" & Trim(s)\n"
    "End Function\n"
    "Public Function Grown(ByVal n As Long) As String\n"
    "    Dim c As Context\n"
    "    If n > 0 Then ReDim Preserve c.frames.Buffer(0 To n) As Frame ' \"ReDim\" : kept\n"
    "    c.frames.Buffer(n).pc = n * 3\n"
    "    Grown = UBound(c.frames.Buffer) & \"|\" & c.frames.Buffer(n).pc & \"|\" & "
    "c.frames.Buffer(0).pc\n"
    "End Function\n";

// The same Type and procedures are named with and without the module name, so both forms must
// reach Stack. Only c gets a master; one keeps the default 0, which shows up as the sp of its
// frame.
const char* const CallerModule = "Option Explicit\n"
                                 "Sub Adapted()\n"
                                 "    Dim c As Stack.Context, one As Context, i As Long\n"
                                 "    c.master = 7\n"
                                 "    For i = 1 To 5\n"
                                 "        Stack.Push c, i * 10\n"
                                 "    Next\n"
                                 "    ActiveSheet.Range(\"A1\").Value = Stack.Describe(c)\n"
                                 "    Push one, 4\n"
                                 "    ActiveSheet.Range(\"A2\").Value = Describe(one)\n"
                                 "    ActiveSheet.Range(\"A3\").Value = Stack.Grown(3)\n"
                                 "End Sub\n";

TEST(TypeArrayMembers, GrowFromNeverSizedAsExcelGrowsThem)
{
    TestFolder folder;
    const std::string source = folder.path("source.xlsx");
    const std::string target = folder.path("target.xlsx");
    const std::string library = folder.path("stack.xlsm");
    CreateWorkbook(Office(), source, {{"Data", "C1", Variant("kept")}});
    // Two modules in one library, so each call and the Context passed ByRef cross a module
    // boundary.
    Office().createLibrary(library, {{"Stack", StackModule}, {"Language", CallerModule}}, LibraryFormat::Xlsm);
    try {
        RunMacroOnWorkbook(source, target, library, "Adapted", "");
    } catch (const Error& e) {
        // FAIL leaves the test at once, so the cells are not read after a run that failed.
        FAIL() << e.what();
    }
    // Length 5, then UBound 5 because the last growth made Capacity 6, then pc:sp:mark for each
    // frame. The third is 30, the master 7 and 30 * 2 = 60.
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "5|5|10:7:20 20:7:40 30:7:60 40:7:80 50:7:100");
    // One push gives Length 1 but UBound 1 as well, since the smallest Capacity is 2. The mark is
    // 4 * 2 = 8.
    EXPECT_EQ(CellText(Office(), target, "Data", "A2"), "1|1|4:0:8");
    // Grown(3) sizes 0 To 3 in a single ReDim Preserve and sets only the last element to 3 * 3 =
    // 9, so element 0 must read as 0.
    EXPECT_EQ(CellText(Office(), target, "Data", "A3"), "3|9|0");
    EXPECT_EQ(CellText(Office(), target, "Data", "C1"), "kept");
}

} // namespace
} // namespace zarododi::test
