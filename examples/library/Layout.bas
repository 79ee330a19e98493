Attribute VB_Name = "Layout"
' Layout touches for the workbook being processed.
Option Explicit

' Writes the header row of the first sheet in capitals.
Sub UpperCaseHeaders()
    Dim ws As Object, c As Long, lastCol As Long
    Set ws = ActiveWorkbook.Worksheets(1)
    lastCol = ws.UsedRange.Column + ws.UsedRange.Columns.Count - 1
    For c = 1 To lastCol
        ws.Cells(1, c).Value = UCase(ws.Cells(1, c).Value)
    Next c
End Sub

' Puts a note into the cell right of the header row, e.g. who processed the workbook.
Sub StampNote(Optional note As Variant)
    Dim ws As Object, lastCol As Long
    If IsMissing(note) Then note = "Processed"
    Set ws = ActiveWorkbook.Worksheets(1)
    lastCol = ws.UsedRange.Column + ws.UsedRange.Columns.Count - 1
    ws.Cells(1, lastCol + 1).Value = note
End Sub
