Attribute VB_Name = "Windows"
' Compiles with the LibreOffice engine, but holds what it runs differently from Excel.
#If VBA7 Then
Private Declare PtrSafe Function GetTickCount Lib "kernel32" () As Long
#End If

Sub Stamp()
    Dim shell As Object
    Set shell = CreateObject("WScript.Shell")
    ActiveWorkbook.SaveCopyAs "copy.xlsx"
End Sub
