/*
 * Generates the Basic source that calls one library macro and decodes the string it returns. The
 * generated function takes a snapshot with ZzState, calls the macro under an error trap, takes a
 * second snapshot and puts the ZzSeen comparison in brackets before the report. ParseCallAnswer
 * splits that string again, so the bracket layout must stay the same in the Basic text and in the
 * parser.
 */
#include "engines/libreoffice/CallingModule.h"

namespace zarododi::lo {

namespace {

// ZzState(documents, watched): what the office holds, as an array - the number of its documents; "1" or "0" for
// each document given, whether the office holds it; and the text of each watched one's VBA modules (its project's
// library, else "Standard", as VbaLibraryOf finds it), "" for the others. Empty when any of it cannot be read.
// ZzSeen(before, after): "[" + "1" when the office held just the documents given both times, else "0", then for
// each document "1" when it was watched and its text is the same both times, else "0", + "]"; "[]" when either
// look failed.
constexpr const char* Helpers = R"bas(
Function ZzState(zzDocuments, zzWatched)
    On Error GoTo ZzUnknown
    Dim zzAll, zzOne, zzOpen As Long, zzHeld As String, zzTexts(), zzIndex As Long, zzFound As Boolean
    Set zzAll = StarDesktop.getComponents().createEnumeration()
    Do While zzAll.hasMoreElements()
        Set zzOne = zzAll.nextElement()
        zzOpen = zzOpen + 1
    Loop
    ReDim zzTexts(0 To UBound(zzDocuments))
    For zzIndex = 0 To UBound(zzDocuments)
        zzFound = False
        Set zzAll = StarDesktop.getComponents().createEnumeration()
        Do While zzAll.hasMoreElements()
            Set zzOne = zzAll.nextElement()
            If EqualUnoObjects(zzOne, zzDocuments(zzIndex)) Then zzFound = True
        Loop
        zzTexts(zzIndex) = ""
        If zzFound Then
            zzHeld = zzHeld & "1"
            If zzWatched(zzIndex) Then zzTexts(zzIndex) = ZzCode(zzDocuments(zzIndex))
        Else
            zzHeld = zzHeld & "0"
        End If
    Next
    ZzState = Array(zzOpen, zzHeld, zzTexts)
    Exit Function
ZzUnknown:
    ZzState = Empty
End Function

Function ZzCode(zzDocument) As String
    Dim zzLibraries, zzName As String, zzLibrary, zzNames, zzIndex As Long, zzText As String, zzModule As String
    Set zzLibraries = zzDocument.BasicLibraries
    zzName = zzLibraries.ProjectName
    If zzName = "" Then zzName = "Standard"
    If Not zzLibraries.hasByName(zzName) Then zzName = "Standard"
    If Not zzLibraries.hasByName(zzName) Then
        ZzCode = "-"
        Exit Function
    End If
    If Not zzLibraries.isLibraryLoaded(zzName) Then zzLibraries.loadLibrary(zzName)
    Set zzLibrary = zzLibraries.getByName(zzName)
    zzNames = zzLibrary.getElementNames()
    zzText = "+" & zzName
    For zzIndex = LBound(zzNames) To UBound(zzNames)
        zzModule = zzLibrary.getByName(zzNames(zzIndex))
        zzText = zzText & "|" & Len(zzNames(zzIndex)) & ":" & zzNames(zzIndex) & Len(zzModule) & ":" & zzModule
    Next
    ZzCode = zzText
End Function

Function ZzSeen(zzBefore, zzAfter) As String
    On Error GoTo ZzUnknown
    Dim zzFlags As String, zzIndex As Long, zzCount As Long, zzOld, zzNew
    If Not IsArray(zzBefore) Or Not IsArray(zzAfter) Then GoTo ZzUnknown
    zzOld = zzBefore(2)
    zzNew = zzAfter(2)
    zzCount = Len(zzAfter(1))
    If zzBefore(0) = zzCount And zzAfter(0) = zzCount And InStr(zzBefore(1) & zzAfter(1), "0") = 0 Then
        zzFlags = "1"
    Else
        zzFlags = "0"
    End If
    For zzIndex = 0 To zzCount - 1
        If zzNew(zzIndex) <> "" And zzOld(zzIndex) = zzNew(zzIndex) Then
            zzFlags = zzFlags & "1"
        Else
            zzFlags = zzFlags & "0"
        End If
    Next
    ZzSeen = "[" & zzFlags & "]"
    Exit Function
ZzUnknown:
    ZzSeen = "[]"
End Function

Function ZzProbe() As String
    ZzProbe = "ZzOK"
End Function
)bas";

} // namespace

// With module Tools, procedure Fill, parameters "a1, a3" and callList "a1, , a3" the source
// declares ZzRun(zzDocuments, zzWatched, a1, a3) and runs Call Tools.Fill(a1, , a3). Names go in
// unescaped, so the caller must pass valid identifiers.
std::string CallingModuleSource(const std::string& module, const std::string& procedure, const std::string& parameters,
                                const std::string& callList)
{
    const std::string call = CallFunction;
    // Success falls through to ZzDone; an error builds its report from Err before Resume clears it
    // and jumps there too, so the second snapshot is taken either way. ZzCode puts the length
    // before each module's name and text, so text moved from one module to the next cannot compare
    // equal.
    return std::string("Option VBASupport 1\n") + "Function " + call + "(zzDocuments, zzWatched" +
           (parameters.empty() ? "" : ", " + parameters) +
           ") As String\n"
           "    Dim zzBefore, zzReport As String\n"
           "    zzBefore = ZzState(zzDocuments, zzWatched)\n"
           "    On Error GoTo ZzFailed\n"
           "    Call " +
           module + "." + procedure + "(" + callList +
           ")\n"
           "    zzReport = \"" +
           SucceededReport +
           "\"\n"
           "ZzDone:\n"
           "    " +
           call +
           " = ZzSeen(zzBefore, ZzState(zzDocuments, zzWatched)) & zzReport\n"
           "    Exit Function\n"
           "ZzFailed:\n"
           "    zzReport = \"" +
           FailedReport +
           "\" & CStr(Err.Number) & \":\" & Err.Description\n"
           "    Resume ZzDone\n"
           "End Function\n" +
           Helpers;
}

// For two documents "[110]ZzOK" gives report "ZzOK", sameDocuments true and sameCode {true,
// false}: the first flag is for the set of documents, the others follow their order.
CallAnswer ParseCallAnswer(const std::string& answer, std::size_t documents)
{
    CallAnswer parsed;
    // An answer that does not open with a bracket, the empty one included, becomes the report as
    // it stands, and the other fields keep their defaults.
    if (answer.empty() || answer.front() != '[') {
        parsed.report = answer;
        return parsed;
    }
    // The flags hold only 0 and 1, so the first ']' closes them; one in an error description comes
    // later and stays in the report.
    const auto end = answer.find(']');
    if (end == std::string::npos) {
        parsed.report = answer;
        return parsed;
    }
    parsed.report = answer.substr(end + 1);
    const std::string flags = answer.substr(1, end - 1);
    // "[]" gives no flags, which never matches documents + 1, so a failed look keeps the report
    // and leaves sameCode empty, not a list of false.
    if (flags.size() != documents + 1)
        return parsed;
    parsed.sameDocuments = flags[0] == '1';
    for (std::size_t i = 1; i < flags.size(); ++i)
        parsed.sameCode.push_back(flags[i] == '1');
    return parsed;
}

} // namespace zarododi::lo
