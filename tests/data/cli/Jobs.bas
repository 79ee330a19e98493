Attribute VB_Name = "Jobs"
' Macros the command-line tests run.
Sub Mark(Optional text As Variant)
    If IsMissing(text) Then text = "none"
    ActiveSheet.Range("B1").Value = text
End Sub

Sub Fail()
    Err.Raise 1000, , "deliberate failure"
End Sub
