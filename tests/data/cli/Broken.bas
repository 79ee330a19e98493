Attribute VB_Name = "Broken"
Sub Fine()
End Sub

Sub NotFine()
    Dim i As Long
    x = (1 +
End Sub
