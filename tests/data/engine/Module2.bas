Attribute VB_Name = "Module2"
' Macros that change which workbook or sheet is active.

Sub AddSheet()
    ActiveWorkbook.Worksheets.Add
    ActiveSheet.Name = "Added"
    ActiveSheet.Range("A1").Value = "on the added sheet"
End Sub

Sub OpenAnother(path)
    Workbooks.Open path
    ActiveWorkbook.Worksheets(1).Range("C1").Value = "written by the macro"
End Sub

Sub AddWorkbook(path)
    Dim book
    Set book = Workbooks.Add
    book.Worksheets(1).Range("A1").Value = "added by the macro"
    book.SaveAs path
    book.Close False
    Workbooks.Add
    ActiveSheet.Range("A1").Value = "left open"
End Sub

Sub ActivateLibrary()
    ThisWorkbook.Activate
    ThisWorkbook.Worksheets(1).Range("A1").Value = "written into the library"
End Sub

Sub Spin()
    Do
    Loop
End Sub

Sub Stamp()
    ActiveSheet.Range("A1").Value = "stamped by Module2"
End Sub
