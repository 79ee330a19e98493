Attribute VB_Name = "Module1"
' Macros the engine tests run against a source workbook.
Option Explicit

Sub Stamp()
    ActiveSheet.Range("A1").Value = "stamped"
    ActiveWorkbook.Worksheets(1).Range("B1").Value = ThisWorkbook.Name
End Sub

Sub Kinds(a, b, c, d)
    ActiveSheet.Range("A2").Value = TypeName(a) & "|" & TypeName(b) & "|" & TypeName(c) & "|" & TypeName(d)
End Sub

Sub Missing(cell, Optional b As Variant, Optional c As Variant)
    ActiveSheet.Range(cell).Value = IsMissing(b) & "|" & IsMissing(c)
End Sub

Sub Fail()
    ActiveSheet.Range("A5").Value = "before the failure"
    Err.Raise 1000, , "Deliberate failure.  "
End Sub

Sub FailBelow()
    Helper
End Sub

Private Sub Helper()
    Dim x As Long
    Dim divisor As Long
    x = 1 / divisor
End Sub

Sub FailWithoutText()
    Err.Raise 1001, , ""
End Sub

Function Twice(x)
    ActiveSheet.Range("A4").Value = x * 2
    Twice = x * 2
End Function
