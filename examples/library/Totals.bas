Attribute VB_Name = "Totals"
' Sums of the data on the first sheet of the workbook being processed.
Option Explicit

' Adds a row under the data of the first sheet with the sum of every column that holds numbers.
' The row's first cell gets the label (default "Total").
Sub AddTotals(Optional label As Variant)
    Dim ws As Object, lastRow As Long, lastCol As Long, r As Long, c As Long
    Dim total As Double, hasNumber As Boolean, v As Variant
    If IsMissing(label) Then label = "Total"
    Set ws = ActiveWorkbook.Worksheets(1)
    lastRow = ws.UsedRange.Row + ws.UsedRange.Rows.Count - 1
    lastCol = ws.UsedRange.Column + ws.UsedRange.Columns.Count - 1
    ws.Cells(lastRow + 1, 1).Value = label
    For c = 2 To lastCol
        total = 0
        hasNumber = False
        For r = 2 To lastRow
            v = ws.Cells(r, c).Value
            If Not IsEmpty(v) And IsNumeric(v) Then
                total = total + v
                hasNumber = True
            End If
        Next r
        If hasNumber Then ws.Cells(lastRow + 1, c).Value = total
    Next c
End Sub

' Multiplies the numbers of one column of the first sheet (1 = column A) by a factor, from row 2 down.
Sub ScaleColumn(column As Long, factor As Double)
    Dim ws As Object, lastRow As Long, r As Long, v As Variant
    Set ws = ActiveWorkbook.Worksheets(1)
    lastRow = ws.UsedRange.Row + ws.UsedRange.Rows.Count - 1
    For r = 2 To lastRow
        v = ws.Cells(r, column).Value
        If Not IsEmpty(v) And IsNumeric(v) Then ws.Cells(r, column).Value = v * factor
    Next r
End Sub
