Attribute VB_Name = "Processes"
' Macros that show which office process ran them, for the command-line tests of the office options.

' The id of the office process that runs the macro.
Function OfficeProcessId() As Long
    Dim n As Integer, stat As String
    n = FreeFile
    Open "/proc/self/stat" For Input As #n
    Line Input #n, stat
    Close #n
    OfficeProcessId = CLng(Left(stat, InStr(stat, " ") - 1))
End Function

' Writes the id of its office process into B1.
Sub WriteProcessId()
    ActiveSheet.Range("B1").Value = OfficeProcessId()
End Sub

' A workbook whose A1 reads "nap" writes its office's process id into the file "napping.pid" of the folder and
' then keeps its office busy for the seconds given before it writes "woke"; any other gets its office's id in B1.
Sub NapOrWriteProcessId(folder, seconds)
    Dim n As Integer, id As Long, started As Double
    If ActiveSheet.Range("A1").Value <> "nap" Then
        WriteProcessId
        Exit Sub
    End If
    ' Read before the file is opened: a statement writing to one file may not read another meanwhile.
    id = OfficeProcessId()
    n = FreeFile
    Open folder & "/napping.pid" For Output As #n
    Print #n, id
    Close #n
    started = Timer
    Do While Timer < started + seconds
    Loop
    ActiveSheet.Range("B1").Value = "woke"
End Sub
