Attribute VB_Name = "FidelityMarker"
' The macro of the fidelity benchmark: writes one cell, far from usual data, on the first sheet.
Option Explicit

Sub MarkOneCell(Optional text As Variant)
    If IsMissing(text) Then text = "zarododi fidelity"
    ActiveWorkbook.Worksheets(1).Cells(60000, 200).Value = text
End Sub
